/*
 * Reads what the person card shows and saves the card over two database sessions, main and image.
 * The readers are independent queries that return empty or default values when no row is found.
 * SavePerson cleans the texts and refuses bad input, then savePersonChecked runs the checks that
 * need the database, commits the main data, commits pictures, documents and terminal data, and
 * last sets the picture flag and queues the Dahua entry. The two sessions commit separately, so
 * the order of these steps keeps flag and picture in agreement. An error after the first commit is
 * reported although the main data stays saved.
 */
#include "people/personcard.h"
#include "platform/db/russianorder.h"

#include "mainwindow/mainwindowcreation.h"
#include "people/dahuaautosync.h"
#include "people/log.h"
#include "platform/crypto/digests.h"
#include "platform/db/operatorerror.h"
#include "platform/text/keynumbers.h"
#include "platform/text/network.h"
#include "platform/text/storabletext.h"
#include "platform/text/texts.h"
#include "platform/text/timeidsource.h"
#include "session/journal.h"

#include <QTime>

#include <cmath>

namespace vessar::people {

using vessar::db::Params;
using vessar::db::Session;

namespace {

// NULL and an empty text both come out empty; callers that need the difference ask isNull() on the
// cell itself.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Ids are bound as text, as the card has always done; Firebird converts them to BIGINT.
Params userParam(const QString& personId)
{
    return Params{{QStringLiteral("user"), personId}};
}

} // namespace

QVector<Position> ReadPositions(Session& main)
{
    const auto r = main.query(QStringLiteral("SELECT * FROM fb_dol ORDER by ") + vessar::db::RussianOrder(QStringLiteral("name")));
    QVector<Position> out;
    // SELECT * leaves the column order to the table, so the cells are fetched by name.
    for (int i = 0; i < r.size(); ++i)
        out.push_back({text(r.value(i, QStringLiteral("ID"))), text(r.value(i, QStringLiteral("NAME")))});
    return out;
}

QHash<int, QString> ReadDopValues(Session& main, const QString& personId, const QVector<int>& numbers)
{
    QHash<int, QString> out;
    // An empty column list would make the SELECT invalid.
    if (numbers.isEmpty())
        return out;
    QStringList columns;
    for (int n : numbers)
        columns << QStringLiteral("DOP%1").arg(n);
    const auto r = main.query(QStringLiteral("SELECT %1 FROM fb_usr WHERE id=:user").arg(columns.join(QLatin1Char(','))),
                              userParam(personId));
    if (r.isEmpty())
        return out;
    // Cell i belongs to numbers[i]: for {5, 7} the query reads DOP5,DOP7 and cell 1 is stored
    // under 7. A NULL gives an entry with empty text, while an unknown person gives no entries at
    // all.
    for (int i = 0; i < numbers.size(); ++i)
        out.insert(numbers[i], text(r.value(0, i)));
    return out;
}

PhotoState ReadPhoto(Session& image, const QString& personId)
{
    const auto own = image.query(QStringLiteral("SELECT photo FROM uph WHERE userid=:user"), userParam(personId));
    // The second member says whether the picture is the person's own. A row counts as own whatever
    // its bytes are.
    if (!own.isEmpty())
        return {own.value(0, 0).toByteArray(), true};
    // The row of user 0 holds the picture shown for people without one. It is returned with false,
    // so a save does not store it as the person's own.
    const auto def = image.query(QStringLiteral("SELECT photo FROM uph WHERE userid=0"));
    return {def.isEmpty() ? QByteArray() : def.value(0, 0).toByteArray(), false};
}

QByteArray ReadDocument(Session& image, const QString& personId)
{
    const auto r = image.query(QStringLiteral("SELECT docs FROM udc WHERE userid=:user"), userParam(personId));
    return r.isEmpty() ? QByteArray() : r.value(0, 0).toByteArray();
}

Mailing ReadMailing(Session& main, const QString& personId, const QDate& today)
{
    Mailing m;
    // Today stays in place when the person is not found or the stored date is NULL or invalid.
    m.until = today;
    const auto r = main.query(QStringLiteral("SELECT DIST_ACT,DIST_DES,DIST_DAT FROM fb_usr WHERE id=:user"),
                              userParam(personId));
    if (r.isEmpty())
        return m;
    m.excluded = r.value(0, 0).toInt() == 1;
    m.addresses = text(r.value(0, 1));
    const QVariant date = r.value(0, 2);
    if (!date.isNull()) {
        // The column may arrive as a timestamp or as a date. The save writes the last moment of
        // the day, so only the date part is taken back.
        const QDate d = date.typeId() == QMetaType::QDateTime ? date.toDateTime().date() : date.toDate();
        if (d.isValid())
            m.until = d;
    }
    return m;
}

QVector<ReportSchedule> ReadReportSchedules(Session& main)
{
    // The first entry stands for no schedule; the save writes no row for id "0".
    QVector<ReportSchedule> out{{QStringLiteral("0"), QStringLiteral("не выбран"), 0}};
    const auto r = main.query(QStringLiteral("SELECT id,name,vyear FROM fb_gra_r ORDER by vyear DESC, ") + vessar::db::RussianOrder(QStringLiteral("name")));
    for (int i = 0; i < r.size(); ++i) {
        const int year = r.value(i, 2).toInt();
        // The year is filled in first and the name last, so a "%1" inside a name is not taken for
        // a place to fill.
        out.push_back({text(r.value(i, 0)), QStringLiteral("[%1] %2").arg(year).arg(text(r.value(i, 1))), year});
    }
    return out;
}

std::optional<QString> ReadPersonReportSchedule(Session& main, const QString& personId)
{
    const auto r = main.query(QStringLiteral("SELECT * FROM fb_tdg_r WHERE userid=:user"), userParam(personId));
    // No row gives nullopt, whereas a row with a NULL schedule gives an empty text.
    if (r.isEmpty())
        return std::nullopt;
    return text(r.value(0, QStringLiteral("GRAPH1")));
}

std::optional<QString> ReadDefaultReportSchedule(Session& main)
{
    // The default schedule is the one with flag1=1; if several carry it, the first row returned is
    // used.
    const auto r = main.query(QStringLiteral("SELECT * FROM fb_gra_r WHERE flag1=1"));
    if (r.isEmpty())
        return std::nullopt;
    return text(r.value(0, QStringLiteral("ID")));
}

QVector<SmartecFinger> ReadSmartecFingers(Session& main, const QString& personId)
{
    QVector<SmartecFinger> out;
    // The limit of two applies before rows without a template are dropped, so fewer than two can
    // come back even when further rows exist.
    const auto r = main.query(QStringLiteral("SELECT first 2 fpr,fdx FROM smartec_usr WHERE usr=:user"), userParam(personId));
    for (int i = 0; i < r.size(); ++i) {
        const QString t = text(r.value(i, 0));
        if (!t.isEmpty())
            out.push_back({t, r.value(i, 1).toInt()});
    }
    return out;
}

QVector<VehicleRow> ReadPersonVehicles(Session& main, const QString& personId)
{
    const auto r = main.query(QStringLiteral("SELECT b.id,b.rn,b.mmt,b.color,b.ttc,b.descr FROM fb_cars_usr a LEFT JOIN "
                                             "fb_cars b ON (b.id=a.car) WHERE a.usr=:user ORDER by ")
                                  + vessar::db::RussianOrder(QStringLiteral("b.rn"), 32),
                              userParam(personId));
    QVector<VehicleRow> out;
    for (int i = 0; i < r.size(); ++i) {
        if (r.value(i, 0).isNull())
            continue; // a link to a vehicle that no longer exists
        // The vehicle id is selected first, for the check above, but goes last in VehicleRow.
        out.push_back({text(r.value(i, 1)), text(r.value(i, 2)), text(r.value(i, 3)), text(r.value(i, 4)),
                       text(r.value(i, 5)), text(r.value(i, 0))});
    }
    return out;
}

// ---- The last events ------------------------------------------------------------------------

EventKind EventKindOf(int evnh, int evn)
{
    struct Entry {
        int evnh, evn; // evn -1: any code
        const char* text;
        EventReader reader;
        bool withCount; // the code is the number of passages left
    };
    using R = EventReader;
    // The first matching entry is used. No pair is covered twice, so the order of the entries does
    // not matter; a new entry with evn -1 must keep it that way.
    static const Entry table[] = {
        {0, 2, "доступ разрешен", R::Reader1, false},
        {0, 3, "проход", R::Reader1, false},
        {0, 4, "доступ разрешен", R::Reader2, false},
        {0, 5, "проход", R::Reader2, false},
        {1, 2, "отказ в доступе (ключ)", R::Reader1, false},
        {1, 4, "отказ в доступе (ключ)", R::Reader2, false},
        {4, 0, "доступ окончен", R::None, false},
        {4, 1, "доступ одобрен", R::None, false},
        {5, 2, "отказ в доступе (график)", R::Reader1, false},
        {5, 4, "отказ в доступе (график)", R::Reader2, false},
        {6, 2, "отказ в доступе (режим)", R::Reader1, false},
        {6, 4, "отказ в доступе (режим)", R::Reader2, false},
        {7, 2, "отказ в доступе (повторный проход)", R::Reader1, false},
        {7, 4, "отказ в доступе (повторный проход)", R::Reader2, false},
        {8, 2, "отказ в доступе (лимит проходов)", R::Reader1, false},
        {8, 4, "отказ в доступе (лимит проходов)", R::Reader2, false},
        {102, -1, "осталось проходов: ", R::Reader2, true},
        {111, 111, "отказ в доступе (лимит мест)", R::None, false},
        {119, -1, "осталось проходов: ", R::Reader1, true},
    };
    for (const auto& e : table) {
        // Code -1 in the table accepts any evn: evnh 119 with evn 5 matches the last entry and
        // gives "осталось проходов: 5" at reader 1.
        if (e.evnh != evnh || (e.evn >= 0 && e.evn != evn))
            continue;
        QString t = QString::fromUtf8(e.text);
        if (e.withCount)
            t += QString::number(evn);
        return {t, e.reader};
    }
    return {};
}

QString ReaderText(EventReader reader, int vor)
{
    // With vor 1 reader 1 is the entrance and reader 2 the exit; vor 2 swaps them. Any other
    // value, including the 0 read from a NULL, leaves the reader's number as its name.
    switch (reader) {
    case EventReader::None:
        return {};
    case EventReader::Reader1:
        return vor == 1 ? QStringLiteral("вход") : vor == 2 ? QStringLiteral("выход") : QStringLiteral("считыватель 1");
    case EventReader::Reader2:
        return vor == 1 ? QStringLiteral("выход") : vor == 2 ? QStringLiteral("вход") : QStringLiteral("считыватель 2");
    }
    return {};
}

QVector<EventRow> ReadLastEvents(Session& main, qint64 personId, bool wiegandView)
{
    // Events of the same time are ordered by code, highest first. The left join keeps events whose
    // controller has no fb_dvs row.
    const auto r = main.query(QStringLiteral("SELECT first 10 a.dt,a.evn,a.evnh,a.ekey,a.dvs,c.name,c.vor FROM fb_evn a "
                                             "left join fb_dvs c  on (a.dvs=c.id) WHERE a.usr=:usr ORDER by a.dt DESC, "
                                             "a.evn DESC"),
                              Params{{QStringLiteral("usr"), personId}});
    QVector<EventRow> out;
    for (int i = 0; i < r.size(); ++i) {
        EventRow row;
        row.time = r.value(i, 0).toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        const QString name = text(r.value(i, 5));
        // A controller without a name is shown by the address stored in the event. The test is for
        // NULL, so a name that is stored but empty is shown empty.
        row.controller = r.value(i, 5).isNull() ? QStringLiteral("[MAC=") + vessar::text::FormatMac(text(r.value(i, 4)))
                                                      + QStringLiteral("]")
                                                : name;
        const EventKind kind = EventKindOf(r.value(i, 2).toInt(), r.value(i, 1).toInt());
        row.event = kind.text;
        row.reader = ReaderText(kind.reader, r.value(i, 6).toInt());
        row.key = vessar::text::SignedTextToUid(text(r.value(i, 3)));
        if (wiegandView) {
            try {
                row.key = vessar::text::KeyToWiegandText(row.key);
            } catch (const std::exception& e) {
                // A key that is no decimal number stays as stored: the list is for reading only.
                qCWarning(lcPeople) << "event key not shown as Wiegand:" << row.key << e.what();
            }
        }
        out.push_back(row);
    }
    return out;
}

// ---- Save -----------------------------------------------------------------------------------

QString WebPasswordDigest(const QString& password)
{
    return vessar::crypto::Md5DigestToHex(vessar::crypto::Md5OfText(password));
}

namespace {

QString storedDepartment(const QString& id)
{
    const QString t = id.trimmed();
    // An empty id and "1001" are both stored as "0". The checks and the write use this same
    // function, so what is checked is what is stored.
    return (t.isEmpty() || t == QLatin1String("1001")) ? QStringLiteral("0") : t;
}

QString qualified(const QString& typed, bool trim)
{
    return trim ? typed.trimmed() : typed;
}

// The save once the texts are known to be storable: the checks that read, then the writes.
SaveOutcome savePersonChecked(Session& main, Session& image, PersonSave& save, const SaveEnvironment& env);

} // namespace

SaveOutcome SavePerson(Session& main, Session& image, PersonSave save, const SaveEnvironment& env)
{
    using vessar::text::StripControlChars;
    SaveOutcome out;
    PersonFields& f = save.fields;
    // Cleaned in place through pointers, so later checks and writes see the same texts. The
    // password is not in the list and is used as typed; save is a copy, so the caller's card does
    // not change.
    for (QString* s : {&f.tabNumber, &f.surname, &f.firstName, &f.patronymic, &f.props[0], &f.props[1], &f.props[2],
                       &f.props[3], &f.phone, &f.email, &f.webLogin})
        *s = StripControlChars(*s);

    // Returns a copy of the outcome with the message and the field it concerns; saved is not set.
    auto refuse = [&](const QString& message, CardField field = CardField::None) {
        out.error = message;
        out.refusedField = field;
        return out;
    };
    // Spaces are removed from a copy for the test only, so a surname of nothing but spaces is
    // refused while inner spaces of a real one are kept.
    if (QString(f.surname).remove(QLatin1Char(' ')).isEmpty())
        return refuse(QStringLiteral("Укажите, пожалуйста, фамилию."), CardField::Surname);
    const QString department = storedDepartment(f.departmentId);
    if (env.departmentRequired && department == QLatin1String("0"))
        return refuse(QStringLiteral("Укажите, пожалуйста, подразделение."), CardField::Department);
    // Under a department limit the id must be a number, not 0 and among the allowed ones. A person
    // without a department is therefore refused here even when departmentRequired is off.
    if (!env.departmentFilter.trimmed().isEmpty()) {
        const auto allowed = vessar::mainwindow::DepartmentIdsOf(env.departmentFilter);
        bool ok = false;
        const qint64 id = department.toLongLong(&ok);
        if (!ok || id == 0 || !allowed.contains(id))
            return refuse(QStringLiteral("Укажите, пожалуйста, подразделение."), CardField::Department);
    }
    // savePersonChecked reads *f.positionId without asking again, so this check must come before
    // it.
    if (!f.positionId || f.positionId->isEmpty())
        return refuse(QStringLiteral("Укажите, пожалуйста, должность."), CardField::Position);
    // Texts the database cannot store are refused before anything is read or written, naming the
    // field. A new person's names are checked as they will be stored, with capital first letters.
    const bool adding = save.adding;
    auto named = [adding](const QString& typed) { return adding ? vessar::text::CapitalizeFirst(typed) : typed.trimmed(); };
    // Each text is listed in the form in which it will be bound: login and mailing addresses
    // untrimmed, names by the rule above. The password is an exception, as only its digest is
    // stored, so no column length applies to it.
    const struct {
        QString text;
        QString caption;
        int limit;
        CardField field;
    } texts[] = {
        {f.tabNumber.trimmed(), QStringLiteral("Табельный номер"), 50, CardField::TabNumber},
        {named(f.surname), QStringLiteral("Фамилия"), 250, CardField::Surname},
        {named(f.firstName), QStringLiteral("Имя"), 250, CardField::FirstName},
        {named(f.patronymic), QStringLiteral("Отчество"), 250, CardField::Patronymic},
        {f.props[0].trimmed(), QStringLiteral("Свойство #1"), 254, CardField::Property1},
        {f.props[1].trimmed(), QStringLiteral("Свойство #2"), 254, CardField::Property2},
        {f.props[2].trimmed(), QStringLiteral("Свойство #3"), 254, CardField::Property3},
        {f.props[3].trimmed(), QStringLiteral("Свойство #4"), 254, CardField::Property4},
        {f.webLogin, QStringLiteral("Логин для веб-интерфейса"), 100, CardField::WebLogin},
        {f.webPassword, QStringLiteral("Пароль для веб-интерфейса"), 0, CardField::None},
        {f.phone.trimmed(), QStringLiteral("Телефон"), 20, CardField::Phone},
        {f.email.trimmed(), QStringLiteral("E-mail"), 50, CardField::Email},
        {save.mailing ? save.mailing->addresses : QString(), QStringLiteral("Адреса рассылки"), 250, CardField::None},
    };
    // The first text that fails, in the order of the list, decides the message and the field
    // returned.
    for (const auto& t : texts) {
        const QString textError = vessar::text::StorableTextError(t.text, t.caption, t.limit);
        if (!textError.isEmpty())
            return refuse(textError, t.field);
    }
    // The balance is bound unchanged, so infinity and NaN must be stopped before the statement.
    if (!std::isfinite(f.balance))
        return refuse(QStringLiteral("Баланс должен быть числом."));

    // The write steps in savePersonChecked catch their own database errors, so one that arrives
    // here comes from the reads before the first transaction.
    try {
        return savePersonChecked(main, image, save, env);
    } catch (const vessar::db::DbError& e) {
        // A check's read failed: nothing was written.
        qCWarning(lcPeople) << "person not saved, a check failed:" << e.message();
        return refuse(vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь не сохранен")));
    }
}

namespace {

SaveOutcome savePersonChecked(Session& main, Session& image, PersonSave& save, const SaveEnvironment& env)
{
    SaveOutcome out;
    PersonFields& f = save.fields;
    auto refuse = [&](const QString& message, CardField field = CardField::None) {
        out.error = message;
        out.refusedField = field;
        return out;
    };
    const QString department = storedDepartment(f.departmentId);
    const bool edit = !save.adding;
    // Editing stores trimmed texts, adding the texts as typed with capital first letters.
    const QString tabNumber = qualified(f.tabNumber, edit);
    const QString surname = edit ? f.surname.trimmed() : vessar::text::CapitalizeFirst(f.surname);
    const QString firstName = edit ? f.firstName.trimmed() : vessar::text::CapitalizeFirst(f.firstName);
    const QString patronymic = edit ? f.patronymic.trimmed() : vessar::text::CapitalizeFirst(f.patronymic);

    // The person's own row is excluded, or an unchanged number would be refused as taken. An empty
    // number is not checked, so several people may have none.
    if (edit && !tabNumber.isEmpty()) {
        // The number checked is the number stored.
        const auto r = main.query(QStringLiteral("SELECT fio FROM fb_usr WHERE tabnum=:tabnum AND id<>:id"),
                                  Params{{QStringLiteral("tabnum"), tabNumber}, {QStringLiteral("id"), save.personId}});
        if (!r.isEmpty())
            return refuse(QStringLiteral("Пользователь с таким табельным номером уже существует: ") + text(r.value(0, 0)), CardField::TabNumber);
    }
    if (edit) {
        // The edit deletes the picture when own is false, so a photo the caller did not supply
        // must be read first to learn whether there is one to keep.
        if (!save.photo)
            save.photo = ReadPhoto(image, save.personId);
        // The UPDATE sets the mailing columns in every case; reading the stored values first makes
        // it write them back when the caller supplied none.
        if (!save.mailing)
            save.mailing = ReadMailing(main, save.personId, env.today);
    }
    // Whether the person has a picture stored now: the flag is set only once a picture is there,
    // and cleared before the picture goes, so that a failure in between never leaves it promising
    // a picture that is not stored.
    const bool hadPicture
        = edit && image.scalar(QStringLiteral("SELECT COUNT(*) FROM uph WHERE userid=:user"), userParam(save.personId), 0).toInt() > 0;
    if (!f.webLogin.isEmpty()) {
        // An edit leaves out the person's own row; a new person has none yet.
        const QString sql = edit ? QStringLiteral("select id from fb_usr where web_login=:wl and id<>:id")
                                 : QStringLiteral("select * from fb_usr where web_login=:wl");
        Params p{{QStringLiteral("wl"), f.webLogin}};
        if (edit)
            p.set(QStringLiteral("id"), save.personId);
        if (!main.query(sql, p).isEmpty())
            return refuse(QStringLiteral("Пользователь с таким логином для веб-интерфейса уже существует."), CardField::WebLogin);
    }
    if (save.adding) {
        if (!tabNumber.isEmpty()
            && !main.query(QStringLiteral("SELECT * FROM fb_usr WHERE tabnum=:tabnum"), Params{{QStringLiteral("tabnum"), tabNumber}})
                    .isEmpty())
            return refuse(QStringLiteral("Пользователь с таким табельным номером уже существует."), CardField::TabNumber);
        // All three name parts must match regardless of case. A part stored as NULL equals nothing
        // in SQL, so such a row is not reported.
        const auto same = main.query(QStringLiteral("SELECT * FROM fb_usr WHERE UPPER(lname)=:lname AND UPPER(fname)=:fname AND "
                                                    "UPPER(sname)=:sname"),
                                     Params{{QStringLiteral("lname"), vessar::text::UpperWithinCp1251(surname)},
                                            {QStringLiteral("fname"), vessar::text::UpperWithinCp1251(firstName)},
                                            {QStringLiteral("sname"), vessar::text::UpperWithinCp1251(patronymic)}});
        // Without a confirmSameName callback the answer counts as no, and the namesake is not
        // added.
        if (!same.isEmpty() && !(env.confirmSameName && env.confirmSameName()))
            return out; // the operator chose not to add: no message
    }

    // Eight asterisks stand for an unchanged password, provided that a digest is stored and a
    // login is given. Login and digest then both stay out of the UPDATE.
    const bool keepPassword = edit && f.webPassword == QLatin1String("********") && !f.storedDigest.isEmpty()
                              && !f.webLogin.isEmpty();
    // Login and password count only as a pair: if either is empty, the login is stored empty and
    // the digest is taken from an empty text.
    const bool withPassword = !f.webPassword.isEmpty() && !f.webLogin.isEmpty();
    const QString login = withPassword ? f.webLogin : QString();
    const QString digest = WebPasswordDigest(withPassword ? f.webPassword : QString());

    Mailing mailing = save.mailing.value_or(Mailing{false, {}, {}});
    // With no valid end date the mailing runs for a year from today. This concerns mainly new
    // people, as an edit without mailing data has already read a valid date.
    if (!mailing.until.isValid())
        mailing.until = env.today.addYears(1);
    // The end is the last millisecond of the day, so the chosen day itself is still included.
    const QDateTime mailingUntil(mailing.until, QTime(23, 59, 59, 999));

    const PhotoState photo = save.photo.value_or(PhotoState{});
    try {
        vessar::db::Transaction tx(main);
        QString tab = tabNumber;
        // The guest number replaces the typed one. It is requested inside the transaction, on the
        // same session that writes the person.
        if (save.adding && env.tarvelprom && f.guest == 1 && env.nextGuestNumber)
            tab = env.nextGuestNumber(main);
        // The id is made only after the checks and the question about namesakes. It is kept in
        // save because the access, picture and Dahua steps below all use it.
        if (save.adding)
            save.personId = env.newId ? env.newId() : vessar::text::MakeTimeId();
        Params p{{QStringLiteral("v0"), save.personId},
                 {QStringLiteral("v1"), tab},
                 {QStringLiteral("v2"), surname},
                 {QStringLiteral("v3"), firstName},
                 {QStringLiteral("v4"), patronymic},
                 {QStringLiteral("v5"), *f.positionId},
                 {QStringLiteral("v6"), department}};
        // Property i goes to parameter v(7+i): the first to v7, the fourth to v10.
        for (int i = 0; i < 4; ++i)
            p.set(QStringLiteral("v%1").arg(7 + i), qualified(f.props[i], edit));
        p.set(QStringLiteral("v11"), f.guest);
        if (!keepPassword) {
            p.set(QStringLiteral("v12"), login);
            p.set(QStringLiteral("v13"), digest);
        }
        p.set(QStringLiteral("v20"), qualified(f.phone, edit));
        p.set(QStringLiteral("v21"), qualified(f.email, edit));
        // The numbers v14 to v17 mean different columns in the two statements: v14 is dist_act in
        // the UPDATE but pht in the INSERT, which shifts the others by one. Change parameters and
        // statement together.
        if (edit) {
            p.set(QStringLiteral("v14"), mailing.excluded ? 1 : 0);
            p.set(QStringLiteral("v15"), mailing.addresses);
            p.set(QStringLiteral("v16"), mailingUntil);
            p.set(QStringLiteral("v17"), f.balance);
            // When the password is kept, v12 and v13 are neither bound nor named; the two
            // conditions must stay the same.
            main.exec(QStringLiteral("UPDATE fb_usr SET tabnum=:v1,lname=:v2,fname=:v3,sname=:v4,dolz=:v5,podr=:v6,dop1=:v7,"
                                     "dop2=:v8,dop3=:v9,dop4=:v10,guest=:v11,")
                          + (keepPassword ? QString() : QStringLiteral("web_login=:v12,web_pass=:v13,"))
                          + QStringLiteral("dist_act=:v14,dist_des=:v15,dist_dat=:v16,balance=:v17,phone=:v20,email=:v21 WHERE id=:v0"),
                      p);
        } else {
            p.set(QStringLiteral("v14"), 0); // set once the picture is stored
            p.set(QStringLiteral("v15"), mailing.excluded ? 1 : 0);
            p.set(QStringLiteral("v16"), mailing.addresses);
            p.set(QStringLiteral("v17"), mailingUntil);
            p.set(QStringLiteral("v18"), f.balance);
            main.exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,lname,fname,sname,dolz,podr,dop1,dop2,dop3,dop4,guest,web_login,"
                                     "web_pass,pht,dist_act,dist_des,dist_dat,balance,phone,email) VALUES (:v0,:v1,:v2,:v3,:v4,"
                                     ":v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v20,:v21)"),
                      p);
        }
        // An absent value leaves the stored schedule alone. On an edit, "0" or an empty id removes
        // it without writing a new one.
        if (save.reportSchedule) {
            const Params user = userParam(save.personId);
            if (edit)
                main.exec(QStringLiteral("DELETE FROM fb_tdg_r WHERE userid=:user"), user);
            if (*save.reportSchedule != QLatin1String("0") && !save.reportSchedule->isEmpty())
                main.exec(QStringLiteral("INSERT INTO fb_tdg_r (userid,gyear1,graph1) VALUES (:user,:v2,:v3)"),
                          Params{{QStringLiteral("user"), save.personId},
                                 {QStringLiteral("v2"), save.reportScheduleYear},
                                 {QStringLiteral("v3"), *save.reportSchedule}});
        }
        if (save.accesses) {
            // One time is taken for the whole step, so the history rows of all keys issued or
            // returned by this save agree.
            const QDateTime now = env.now.isValid() ? env.now : QDateTime::currentDateTime();
            // An edit passes the name as it was before this change, an addition the new name with
            // capital first letters.
            if (edit)
                WriteAccessesOfEditedPerson(main, save.personId, save.oldSurname + QLatin1Char(' ') + save.oldFirstName, now,
                                            *save.accesses);
            else
                WriteAccessesOfNewPerson(main, save.personId,
                                         vessar::text::CapitalizeFirst(f.surname) + QLatin1Char(' ')
                                             + vessar::text::CapitalizeFirst(f.firstName),
                                         now, *save.accesses);
        }
        // The given fingers replace all stored ones. Entries without a template or with a negative
        // finger index are dropped, so an empty list just clears the person's rows.
        if (save.smartecFingers) {
            main.exec(QStringLiteral("DELETE FROM smartec_usr WHERE usr=:user"), userParam(save.personId));
            for (const SmartecFinger& fp : *save.smartecFingers)
                if (!fp.templ.isEmpty() && fp.finger >= 0)
                    main.exec(QStringLiteral("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (:user,:v1,:v2)"),
                              Params{{QStringLiteral("user"), save.personId}, {QStringLiteral("v1"), fp.templ},
                                     {QStringLiteral("v2"), fp.finger}});
        }
        if (edit && save.vehicleIds)
            WriteVehicleLinks(main, save.personId, *save.vehicleIds);
        // The flag becomes 1 only for an own picture that is already stored. A first picture keeps
        // 0 until it is written below, and a removed one gets 0 here, before its row is deleted.
        if (edit)
            main.exec(QStringLiteral("UPDATE fb_usr SET pht=:v1 WHERE id=:user"),
                      Params{{QStringLiteral("v1"), photo.own && hadPicture ? 1 : 0}, {QStringLiteral("user"), save.personId}});
        const QString journal = edit ? QStringLiteral("Изменен пользователь \"%1 %2\" (старое имя \"%3 %4\")")
                                           .arg(surname, firstName, save.oldSurname, save.oldFirstName)
                                     : QStringLiteral("Добавлен пользователь \"%1 %2\"").arg(f.surname, f.firstName);
        // The journal row is written on the same session before the commit, so a save that is
        // rolled back leaves no entry.
        vessar::session::WriteJournalRow(main, journal, 1);
        tx.commit();
        // Reported only after the commit, since for a guest it may differ from the number typed.
        out.storedTabNumber = tab;
    } catch (const KeyHeldByOther& e) {
        // The exception leaves the block before the commit, so a key held by someone else undoes
        // the whole save, the person's fields included.
        return refuse(e.text);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "person not saved:" << e.message();
        return refuse(vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь не сохранен")));
    }

    // Set as soon as the main data is committed, so a refusal from a later step still carries the
    // person's id.
    out.personId = save.personId;
    // At most one entry per save (accesses or a Dahua face changed), after the commits.
    bool dahuaDue = edit && save.accesses.has_value();
    try {
        vessar::db::Transaction tx(image);
        const Params user = userParam(save.personId);
        // An edit that ends without an own picture removes the row; the default picture is never
        // written under the person's id.
        if (edit && !photo.own)
            image.exec(QStringLiteral("DELETE FROM uph WHERE userid=:user"), user);
        // Deleting first leaves one row per person, whether the picture is new or a replacement.
        // An own picture that an edit did not change is not touched.
        if (photo.own && (save.adding || save.photoChanged)) {
            image.exec(QStringLiteral("DELETE FROM uph WHERE userid=:user"), user);
            image.exec(QStringLiteral("INSERT INTO uph (userid,photo) VALUES (:user,:photo)"),
                       Params{{QStringLiteral("user"), save.personId}, {QStringLiteral("photo"), photo.bytes}});
        }
        // On an edit, an absent document means no change and an empty one means removal. For a new
        // person the delete runs in either case, so no earlier row under that id remains.
        if (save.document || save.adding) {
            image.exec(QStringLiteral("DELETE FROM udc WHERE userid=:user"), user);
            if (save.document && !save.document->isEmpty())
                image.exec(QStringLiteral("INSERT INTO udc (userid,docs) VALUES (:user,:photo)"),
                           Params{{QStringLiteral("user"), save.personId}, {QStringLiteral("photo"), *save.document}});
        }
        if (edit) {
            // WriteFace stands on the left of || so that it runs for each face; the other way
            // round, a dahuaDue already true would skip the write.
            for (const FaceWrite& face : save.faces)
                dahuaDue = WriteFace(image, save.personId, face) || dahuaDue;
            if (save.hikvisionFingers)
                WriteHikvisionFingers(image, save.personId, *save.hikvisionFingers);
        }
        tx.commit();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "photo or document not saved:" << e.message();
        if (edit && !photo.own && hadPicture) {
            // The picture is still there: the flag, cleared first, says so again.
            try {
                main.exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:user"), userParam(save.personId));
            } catch (const vessar::db::DbError& e2) {
                qCWarning(lcPeople) << "photo flag not restored:" << e2.message();
            }
        }
        return refuse(vessar::db::OperatorDbErrorText(
            e, QStringLiteral("Данные пользователя сохранены, но фотография, документ или лица и отпечатки для терминалов не "
                              "сохранены")));
    }
    // Only a first picture needs this step. When one was stored before, the main transaction has
    // already written the flag as 1, and replacing the bytes does not change it.
    if (photo.own && !hadPicture && (save.adding || save.photoChanged)) {
        // The picture is stored: now the flag. A person gone meanwhile, or a failure, takes the
        // picture back, so no picture is left that no flag names.
        QString why;
        try {
            // exec returns the number of rows changed; anything but 1 means that the person's row
            // is no longer there.
            if (main.exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:user"), userParam(save.personId)) != 1)
                why = QStringLiteral("пользователь удален на другом рабочем месте");
        } catch (const vessar::db::DbError& e) {
            why = vessar::db::OperatorDbErrorText(e, QString());
        }
        if (!why.isEmpty()) {
            qCWarning(lcPeople) << "photo flag not set, the photo is taken back:" << why;
            try {
                image.exec(QStringLiteral("DELETE FROM uph WHERE userid=:user"), userParam(save.personId));
            } catch (const vessar::db::DbError& e2) {
                qCWarning(lcPeople) << "photo not taken back:" << e2.message();
            }
            return refuse(QStringLiteral("Данные пользователя сохранены, но фотография не сохранена: ") + why);
        }
    }
    // Queued only once both transactions are through, so the entry does not announce data that was
    // rolled back. A failure here is reported, but person and pictures stay saved.
    if (dahuaDue) {
        try {
            QueueDahuaAutosync(main, env.dahuaAutosyncExists, DahuaPersonChanged, 0, save.personId.toLongLong());
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcPeople) << "Dahua sync entry not written:" << e.message();
            return refuse(vessar::db::OperatorDbErrorText(
                e, QStringLiteral("Данные пользователя сохранены, но терминалы Dahua о них не извещены")));
        }
    }
    // Reached only when every step has succeeded; earlier returns leave saved unset, even those
    // after the first commit.
    out.saved = true;
    return out;
}

} // namespace

} // namespace vessar::people
