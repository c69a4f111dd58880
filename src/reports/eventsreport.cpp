/*
 * Reads the journal into the events grid and puts the codes into words. EventsStatement sorts by
 * person and time, BuildEvents opens a person row whenever the person changes and adds the event
 * rows below it, and ReportEventWords and ReportDateTimeText make the cell texts. The grid feeds
 * both the printed layout registered here and the CSV report, which differ in how strictly
 * controllers are joined. Both recognise person rows by kPersonRowMark in column 2, where event
 * rows hold the direction.
 */
#include "reports/eventsreport.h"

#include "reports/eventslayout.h"

#include <QHash>

#include <iterator>

namespace vessar::reports {

namespace {

// vor tells which reader is the entrance: with 1 it is reader 1, with 2 it is reader 2. With any
// other value the direction is unknown and the reader's number is given instead.
QString direction(int reader, int vor)
{
    if (vor == 1)
        return reader == 1 ? QStringLiteral("вход") : QStringLiteral("выход");
    if (vor == 2)
        return reader == 1 ? QStringLiteral("выход") : QStringLiteral("вход");
    return reader == 1 ? QStringLiteral("счит. 1") : QStringLiteral("счит. 2");
}

QString temperature(int evn)
{
    // Tenths of a degree above 25, with a decimal comma: evn 116 gives 11.6 + 25 = "36,6".
    return QString::number(evn / 10.0 + 25, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Looks for the exact pair first, then for qualifiers where evn carries a number. An unknown code
// gives empty words, and BuildEvents still adds its row with the time and controller.
EventWords ReportEventWords(int evnh, int evn, int vor)
{
    // Pairs of reader codes: evn 2/3 name reader 1, evn 4/5 reader 2.
    struct Pair { int evnh; int evn; const char* text; int reader; };
    // A reader of 0 means the event belongs to no reader, and its direction stays empty.
    static const Pair pairs[] = {
        {0, 2, "доступ разрешен", 1}, {0, 3, "проход", 1}, {0, 4, "доступ разрешен", 2}, {0, 5, "проход", 2},
        {1, 2, "отказ в доступе (ключ)", 1}, {1, 4, "отказ в доступе (ключ)", 2},
        {2, 2, "неизвестный ключ", 1}, {2, 4, "неизвестный ключ", 2},
        {3, 8, "подтвержден программно", 1}, {3, 9, "не подтвержден программно", 1},
        {4, 0, "доступ окончен", 0}, {4, 1, "доступ одобрен", 0},
        {5, 2, "отказ в доступе (график)", 1}, {5, 4, "отказ в доступе (график)", 2},
        {6, 2, "отказ в доступе (режим)", 1}, {6, 4, "отказ в доступе (режим)", 2},
        {7, 2, "отказ в доступе (повторный проход)", 1}, {7, 4, "отказ в доступе (повторный проход)", 2},
        {8, 2, "отказ в доступе (лимит проходов)", 1}, {8, 4, "отказ в доступе (лимит проходов)", 2},
        {47, 2, "подтвержден аппаратно", 1}, {47, 4, "подтвержден аппаратно", 2},
        {79, 2, "не подтвержден аппаратно", 1}, {79, 4, "не подтвержден аппаратно", 2},
        {111, 2, "подтвержден по таймауту", 1}, {111, 4, "подтвержден по таймауту", 2},
        {111, 111, "отказ в доступе (лимит мест)", 0},
        {131, 8, "подтвержден программно", 2}, {131, 9, "не подтвержден программно", 2},
        {143, 2, "не подтвержден по таймауту", 1}, {143, 4, "не подтвержден по таймауту", 2},
        {207, 2, "ожидание подтверждения доступа", 1}, {207, 4, "ожидание подтверждения доступа", 2},
        {209, 2, "ожидание контрольного ключа", 1}, {209, 4, "ожидание контрольного ключа", 2},
    };
    // The texts made once: a long journal asks for them on every row.
    static const QList<QString> texts = [] {
        // Built in the order of pairs, so one index serves both.
        QList<QString> out;
        for (const Pair& p : pairs)
            out << QString::fromUtf8(p.text);
        return out;
    }();
    for (qsizetype i = 0; i < qsizetype(std::size(pairs)); ++i)
        if (pairs[i].evnh == evnh && pairs[i].evn == evn)
            return {texts.at(i), pairs[i].reader ? direction(pairs[i].reader, vor) : QString()};
    // Qualifiers whose code is a value.
    switch (evnh) {
    case 102: return {QStringLiteral("осталось проходов: %1").arg(evn), direction(2, vor)};
    case 119: return {QStringLiteral("осталось проходов: %1").arg(evn), direction(1, vor)};
    case 159: return {QStringLiteral("подтвержден T=%1 °C").arg(temperature(evn)), direction(1, vor)};
    case 175: return {QStringLiteral("подтвержден T=%1 °C").arg(temperature(evn)), direction(2, vor)};
    case 191: return {QStringLiteral("не подтвержден T=%1 °C").arg(temperature(evn)), direction(1, vor)};
    case 223: return {QStringLiteral("не подтвержден T=%1 °C").arg(temperature(evn)), direction(2, vor)};
    default: return {};
    }
}

QString ReportDateTimeText(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    // The buffer below has room for a four-digit year only; other years and invalid values take
    // the slower toString().
    if (!d.isValid() || !tm.isValid() || d.year() < 1000 || d.year() > 9999)
        return tm == QTime(0, 0) ? t.toString(QStringLiteral("dd.MM.yyyy")) : t.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    // Written by hand: the format parser of toString() is slow for every row of a long journal.
    char16_t buf[19];
    // Counts the characters written; the longest text, "dd.MM.yyyy HH:mm:ss", fills all 19.
    int n = 0;
    auto two = [&](int v) {
        buf[n++] = char16_t(u'0' + v / 10);
        buf[n++] = char16_t(u'0' + v % 10);
    };
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    two(day);
    buf[n++] = u'.';
    two(month);
    buf[n++] = u'.';
    // The year goes out in two halves: 2024 as 20 and 24.
    two(year / 100);
    two(year % 100);
    // Midnight is written as the date alone, the same as in the toString() branch; timeOf in the
    // layout relies on it.
    if (tm != QTime(0, 0)) {
        buf[n++] = u' ';
        // Hours below 10 get no leading zero: "9:05:03", matching the H of the format above.
        if (tm.hour() >= 10)
            buf[n++] = char16_t(u'0' + tm.hour() / 10);
        buf[n++] = char16_t(u'0' + tm.hour() % 10);
        buf[n++] = u':';
        two(tm.minute());
        buf[n++] = u':';
        two(tm.second());
    }
    return QString(reinterpret_cast<const QChar*>(buf), n);
}

PassStatement EventsStatement(const ReportSelection& selection, const QStringList& archiveTables, bool strictControllers)
{
    PassQuery q;
    q.columns = QStringLiteral("a.dt,a.evn,a.evnh,a.usr,a.dvs,c.name,c.vor");
    // The text starts with the alias "a" of the pass table, which the columns use. The left join
    // keeps events whose controller has no fb_dvs row, with c.name and c.vor null; the plain join
    // on fb_usr drops events of unknown people in both forms.
    q.joins = strictControllers ? QStringLiteral(" a join fb_dvs c on (c.id=a.dvs) join fb_usr d on (d.id=a.usr)")
                                : QStringLiteral(" a left join fb_dvs c on (c.id=a.dvs) join fb_usr d on (d.id=a.usr)");
    q.person = PersonScope::Any;
    q.events.clear();
    // BuildEvents needs the person first, or one person would get several person rows. The numbers
    // are positions in q.columns: 4 is a.usr, 1 is a.dt, 2 is a.evn.
    q.orderBy = QStringLiteral("4, 1, 2"); // person, time; at the same instant reader 1 first
    return BuildPassStatement(q, selection, archiveTables);
}

ReportResult BuildEvents(ReportWork& work, bool strictControllers)
{
    const PassStatement st = EventsStatement(work.selection, work.archiveTables, strictControllers);
    // Holds pointers into work.selection.people, so that list must not change while the journal is
    // read.
    QHash<qint64, const ReportPerson*> ticked;
    for (const ReportPerson& p : work.selection.people)
        ticked.insert(p.id(), &p);
    ReportResult out;
    qint64 current = -1;
    const ReportPerson* person = nullptr;
    ReadJournalRows(work.db, st, [&](const vessar::db::Row& row) {
        const qint64 usr = row.value(3).toLongLong();
        // The person row is added with the first event, so a ticked person without events does not
        // appear in the grid at all.
        if (usr != current) {
            current = usr;
            // Null for a person who is not ticked; the rows are then skipped until the person
            // changes.
            person = ticked.value(usr);
            if (person)
                out.list.addRow({person->tabNumber(), person->fullName(), QString::fromLatin1(kPersonRowMark), QString()});
        }
        if (!person)
            return true;
        // Null when the left join found no controller; 0 makes direction() name the reader.
        const int vor = row.value(6).isNull() ? 0 : row.value(6).toInt();
        const EventWords w = ReportEventWords(row.value(2).toInt(), row.value(1).toInt(), vor);
        QString controller = row.value(5).toString();
        // Without a controller name the raw a.dvs value is shown, so the row still tells where the
        // event came from.
        if (controller.isEmpty())
            controller = row.value(4).toString().trimmed();
        out.list.addRow({ReportDateTimeText(row.value(0).toDateTime()), w.event, w.direction, controller});
        return true;
    });
    return out;
}

void RegisterEventsReport()
{
    ReportBuilder b;
    // false keeps events of controllers that have no fb_dvs row, unlike the CSV report.
    b.build = [](ReportWork& w) { return BuildEvents(w, false); };
    b.layout = [](const ReportResult& r, const ReportSelection& s) {
        // The passes-only setting is read each time the layout is made, so a change applies to the
        // next report without registering again.
        return EventsLayout::make(r.list, s, EventsLayout::passesOnlySetting());
    };
    b.previewTitle = QStringLiteral("Отчет \"события\"");
    RegisterReportBuilder(4, std::move(b));
}

} // namespace vessar::reports
