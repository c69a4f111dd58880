/*
 * Converts a notification rule between the form being edited and its row in fb_ntf, and supplies
 * the lists and texts needed to edit and test one. KindHasHolder splits the event kinds in two:
 * for kinds without a holder, direction and frm carry no meaning, and CheckRule, StoredValues and
 * LoadRule each apply that split. StoredValues normalises a rule on its way into SaveRule, and
 * LoadRule undoes the encoding. SaveRule does not run CheckRule, so a caller has to check the rule
 * first. The only state kept between calls is the constant table of kinds; the database functions
 * work on the session passed in.
 */
#include "integration/notificationrules.h"

#include "platform/db/russianorder.h"
#include "platform/db/db.h"
#include "platform/text/cp1251.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/workstationstate.h"

namespace vessar::integration {

using vessar::db::Params;
using vessar::db::Result;
using vessar::session::DbExec;
using vessar::session::DbQuery;

// The order is that of the displayed list, not of the codes: code 29 stands at index 12, which
// pushes code 12 to index 13. Go from a code to a row with EventKindPosition, never by using the
// code as an index. The code is what fb_ntf.evn stores, so renumbering a kind would change the
// meaning of saved rules, while moving a row changes only the list.
const QVector<EventKind>& EventKinds()
{
    // Built on the first call and kept until the program ends, so references to it stay valid.
    static const QVector<EventKind> kinds{
        {QStringLiteral("доступ разрешен"), 0},
        {QStringLiteral("проход"), 1},
        {QStringLiteral("отказ в доступе (график)"), 2},
        {QStringLiteral("отказ в доступе (режим)"), 3},
        {QStringLiteral("отказ в доступе (повторный проход)"), 4},
        {QStringLiteral("отказ в доступе (ключ)"), 5},
        {QStringLiteral("отказ в доступе (лимит проходов)"), 6},
        {QStringLiteral("неизвестный ключ"), 7},
        {QStringLiteral("нажата кнопка"), 8},
        {QStringLiteral("нажата кнопка (программно)"), 9},
        {QStringLiteral("проход по кнопке"), 10},
        {QStringLiteral("контроллер включен"), 11},
        {QStringLiteral("потеря связи с контроллером"), 29},
        {QStringLiteral("контроллер переведен в режим \"контроль\""), 12},
        {QStringLiteral("контроллер переведен в режим \"открыт\""), 13},
        {QStringLiteral("контроллер переведен в режим \"закрыт\""), 14},
        {QStringLiteral("ВЗЛОМ"), 15},
        {QStringLiteral("геркон разомкнут"), 30},
        {QStringLiteral("геркон №2 разомкнут"), 31},
        {QStringLiteral("геркон замкнут"), 40},
        {QStringLiteral("геркон №2 замкнут"), 41},
        {QStringLiteral("открытие корпуса [тампер] (v2)"), 16},
        {QStringLiteral("закрытие корпуса [тампер] (v2)"), 17},
        {QStringLiteral("открытие с пульта"), 18},
        {QStringLiteral("пожарная тревога"), 19},
        {QStringLiteral("ТШ: постановка на контроль У"), 20},
        {QStringLiteral("ТШ: снятие с контроля У"), 21},
        {QStringLiteral("ТШ: постановка на контроль Л"), 22},
        {QStringLiteral("ТШ: снятие с контроля Л"), 23},
        {QStringLiteral("ТШ: тревога ВХ1"), 24},
        {QStringLiteral("ТШ: тревога ВХ2"), 25},
        {QStringLiteral("ТШ: тревога ВХ3"), 26},
        {QStringLiteral("ТШ: тревога ВХ4"), 27},
        {QStringLiteral("ТШ: тревога ВХ5"), 28},
        {QStringLiteral("замок 1: неисправность питания"), 32},
        {QStringLiteral("замок 1: питание восстановлено"), 36},
        {QStringLiteral("замок 2: неисправность питания"), 33},
        {QStringLiteral("замок 2: питание восстановлено"), 37},
        {QStringLiteral("сч. 1: неисправность питания"), 34},
        {QStringLiteral("сч. 1: питание восстановлено"), 38},
        {QStringLiteral("сч. 2: неисправность питания"), 35},
        {QStringLiteral("сч. 2: питание восстановлено"), 39},
    };
    return kinds;
}

int EventKindPosition(int code)
{
    const auto& kinds = EventKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].code == code)
            return i;
    // Codes 0 to 41 are all in the table, so 42 or a negative code ends up here.
    return -1;
}

QString EventKindText(int code)
{
    const int at = EventKindPosition(code);
    // The test has to come before the indexing, because -1 is not a valid index.
    return at < 0 ? QString() : EventKinds()[at].text;
}

QVector<Placeholder> Placeholders(const QStringList& props)
{
    // The caption repeats the tag in front of the description, as in "<%tn> Табельный номер", so
    // the menu entry shows what will be inserted.
    auto p = [](const char* tag, const QString& caption) {
        const QString t = QString::fromLatin1(tag);
        return Placeholder{t, t + QLatin1Char(' ') + caption};
    };
    QVector<Placeholder> out{
        p("<%tn>", QStringLiteral("Табельный номер")),
        p("<%dv>", QStringLiteral("Название контроллера")),
        p("<%ev>", QStringLiteral("Событие")),
        p("<%dr>", QStringLiteral("Направление события")),
        p("<%de>", QStringLiteral("Дата события")),
        p("<%te>", QStringLiteral("Время события")),
        p("<%th>", QStringLiteral("Время события (только часы)")),
        p("<%tm>", QStringLiteral("Время события (только минуты)")),
        p("<%ts>", QStringLiteral("Время события (только секунды)")),
        p("<%ut>", QStringLiteral("Время события (Unix-время)")),
        p("<%ky>", QStringLiteral("Ключ")),
        p("<%ln>", QStringLiteral("Фамилия пользователя")),
        p("<%fn>", QStringLiteral("Имя пользователя")),
        p("<%sn>", QStringLiteral("Отчество пользователя")),
    };
    // Index 0 gives "<%s1>": arg() replaces only the numbered marker %1 and leaves "%s" as it is.
    // A list shorter than four falls back to "Свойство #2" and the like, but an empty caption that
    // is present stays empty. The caption is appended after arg() has run, so a percent sign in it
    // is not taken for a marker.
    for (int i = 0; i < 4; ++i)
        out << Placeholder{QStringLiteral("<%s%1>").arg(i + 1),
                           QStringLiteral("<%s%1> ").arg(i + 1) + props.value(i, QStringLiteral("Свойство #%1").arg(i + 1))};
    out << p("<%sa>", QStringLiteral("Адрес рассылки")) << p("<%bl>", QStringLiteral("Баланс"));
    return out;
}

// Both ends of the selection are clamped to the text. With "abcdef", start 4, length 10 and a
// five-character tag, the length shrinks to 2, the result is "abcd" plus the tag, and the caret is
// 9. A negative start counts as 0, and a length of 0 is a plain insertion.
TextEdit InsertPlaceholder(const QString& text, int selectionStart, int selectionLength, const QString& tag)
{
    const int start = qBound(0, selectionStart, int(text.size()));
    const int length = qBound(0, selectionLength, int(text.size()) - start);
    QString out = text;
    out.replace(start, length, tag);
    return {out, start + int(tag.size())};
}

int RuleDirection(bool entry, bool exit)
{
    if (entry && exit)
        return 3;
    // With neither flag set the result is also 2, the same as exit only. CheckRule refuses that
    // case for kinds with a holder.
    return entry ? 1 : 2;
}

// Values that do not apply are reset instead of rejected, so leftovers from an earlier choice in
// the form do not reach the table. For example, evn 8 with entry set and frm 5 is stored as dir 2
// and frm 0.
StoredRule StoredValues(const NotificationRule& r)
{
    StoredRule s;
    const bool holder = KindHasHolder(r.evn);
    s.dir = holder ? RuleDirection(r.entry, r.exit) : 2;
    s.frm = holder ? r.frm : 0;
    // The condition covers both tests: a delay of 0 with ozp set still stores 0.
    s.ozp = r.dly > 0 && r.ozp ? 1 : 0;
    s.grf = r.rgm == 2 || r.rgm == 3 ? r.grf : QString();
    return s;
}

// A round trip through the code page: a character cp1251 lacks cannot come back as itself, so the
// comparison fails.
bool Cp1251Encodable(const QString& text)
{
    return vessar::text::fromCp1251(vessar::text::toCp1251(text)) == text;
}

// The checks run in a fixed order and stop at the first failure, so only one message is returned
// at a time.
QString CheckRule(const NotificationRule& r)
{
    if (r.dvs.isEmpty())
        return QStringLiteral("Не выбран контроллер");
    if (KindHasHolder(r.evn) && !r.entry && !r.exit)
        return QStringLiteral("Не выбрано направление события");
    // An empty mst is accepted only when frm names another source of recipients, and frm counts
    // only for kinds with a holder. Kind 8 with frm 5 and no mst is refused, because StoredValues
    // would turn that frm into 0.
    if ((!KindHasHolder(r.evn) || r.frm == 0) && r.mst.isEmpty())
        return QStringLiteral("Не указаны получатели уведомления");
    // One of the two texts is enough.
    if (r.emltxt.isEmpty() && r.smstxt.isEmpty())
        return QStringLiteral("Не указан текст уведомления");
    if ((r.rgm == 2 || r.rgm == 3) && r.grf.isEmpty())
        return QStringLiteral("Не указан график");
    // The table holds references to the rule's own strings, which outlive it, so nothing is
    // copied. The names are narrow literals and need fromUtf8 for the message.
    const struct {
        const QString& text;
        int max;
        const char* what;
    } texts[] = {{r.mst, kRecipientsMax, "Получатели уведомления"},
                 {r.smstxt, kTemplateMax, "Текст SMS уведомления"},
                 {r.emltxt, kTemplateMax, "Текст e-mail уведомления"}};
    for (const auto& t : texts) {
        // The limit itself is allowed: 250 characters of recipients pass, 251 do not.
        if (t.text.size() > t.max)
            return QStringLiteral("%1: не более %2 символов").arg(QString::fromUtf8(t.what)).arg(t.max);
        if (!Cp1251Encodable(t.text))
            return QStringLiteral("%1: текст содержит символы, которые нельзя сохранить").arg(QString::fromUtf8(t.what));
    }
    if (r.dly < 0 || r.dly > kDelayMax)
        return QStringLiteral("Задержка отправления: от 0 до %1 секунд").arg(kDelayMax);
    return {};
}

// Columns are read by name because of SELECT *, so their order in the table does not matter.
std::optional<NotificationRule> LoadRule(vessar::db::Session& db, const QString& id)
{
    const Result res = DbQuery(db, QStringLiteral("SELECT * FROM fb_ntf WHERE id=:id"), Params{{QStringLiteral("id"), id}});
    if (res.isEmpty())
        return std::nullopt;
    auto v = [&](const char* name) { return res.value(0, QString::fromLatin1(name)); };
    NotificationRule r;
    r.id = v("ID").toString();
    r.dvs = v("DVS").toString();
    r.evn = v("EVN").toInt();
    const int dir = v("DIR").toInt();
    r.frm = v("FRM").toInt();
    // Reverses RuleDirection: 3 sets both flags, 1 entry, 2 exit. Another stored value leaves both
    // false, which CheckRule then refuses. For kinds without a holder the flags stay false, since
    // their stored 2 does not mean exit.
    if (KindHasHolder(r.evn)) {
        r.entry = dir == 3 || dir == 1;
        r.exit = dir == 3 || dir == 2;
    } else {
        r.frm = 0;
    }
    r.mst = v("MST").toString();
    r.smstxt = v("SMSTXT").toString();
    r.emltxt = v("EMLTXT").toString();
    r.dly = v("DLY").toInt();
    // Follows the rule of StoredValues: without a delay ozp is off, whatever the column holds.
    r.ozp = r.dly > 0 && v("OZP").toString() == QLatin1String("1");
    r.rgm = v("RGM").toInt();
    r.grf = v("GRF").toString();
    return r;
}

QString SaveRule(vessar::db::Session& db, const NotificationRule& r, bool update)
{
    const StoredRule s = StoredValues(r);
    // An insert ignores r.id and makes a new id; an update needs r.id to be that of the stored
    // row.
    const QString id = update ? r.id : vessar::text::MakeTimeId();
    // Both statements share this set, so each has to use the same 13 names. Here dir, frm, grf and
    // ozp come from the normalised values, the rest straight from the rule.
    Params p{{QStringLiteral("id"), id},          {QStringLiteral("dvs"), r.dvs},       {QStringLiteral("evn"), r.evn},
             {QStringLiteral("dir"), s.dir},      {QStringLiteral("frm"), s.frm},       {QStringLiteral("mst"), r.mst},
             {QStringLiteral("smstxt"), r.smstxt}, {QStringLiteral("emltxt"), r.emltxt}, {QStringLiteral("dly"), r.dly},
             {QStringLiteral("rgm"), r.rgm},      {QStringLiteral("grf"), s.grf},       {QStringLiteral("srv"), 0},
             {QStringLiteral("ozp"), s.ozp}};
    if (update) {
        // The smtp_ columns, flag1 and flag2 are left out on purpose of the SET list: naming them
        // here would overwrite what the row already holds. An insert starts them as NULL.
        DbExec(db, QStringLiteral("UPDATE fb_ntf SET dvs=:dvs,evn=:evn,dir=:dir,frm=:frm,mst=:mst,smstxt=:smstxt,emltxt=:emltxt,"
                                  "dly=:dly,rgm=:rgm,grf=:grf,srv=:srv,ozp=:ozp WHERE id=:id"),
               p);
    } else {
        DbExec(db, QStringLiteral("INSERT INTO fb_ntf (id,dvs,evn,dir,frm,mst,smstxt,emltxt,dly,rgm,grf,srv,ozp,smtp_host,smtp_usr,"
                                  "smtp_pass,smtp_port,smtp_flag,flag1,flag2) VALUES (:id,:dvs,:evn,:dir,:frm,:mst,:smstxt,:emltxt,"
                                  ":dly,:rgm,:grf,:srv,:ozp,NULL,NULL,NULL,NULL,NULL,NULL,NULL)"),
               p);
    }
    return id;
}

void DeleteRule(vessar::db::Session& db, const QString& id)
{
    DbExec(db, QStringLiteral("DELETE FROM fb_ntf WHERE id=:id"), Params{{QStringLiteral("id"), id}});
}

QVector<RuleListRow> ListRules(vessar::db::Session& db)
{
    // The left join keeps rules whose controller row is gone; they get an empty name. There is no
    // ORDER BY, so callers cannot rely on the row order.
    const Result r = DbQuery(db, QStringLiteral("SELECT a.id,b.name,a.evn FROM fb_ntf a left join fb_dvs b on (b.id=a.dvs)"));
    QVector<RuleListRow> out;
    // NULL has to be tested first: toInt() would make it 0, and the row would be shown as "доступ
    // разрешен".
    for (int i = 0; i < r.size(); ++i)
        out << RuleListRow{r.value(i, 0).toString(), r.value(i, 1).toString(),
                           r.value(i, 2).isNull() ? QString() : EventKindText(r.value(i, 2).toInt())};
    return out;
}

QVector<Choice> RuleControllers(vessar::db::Session& db, const QString& allowedDevices)
{
    const Result r = DbQuery(db, QStringLiteral("SELECT id,name FROM fb_dvs ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name")));
    QVector<Choice> out;
    for (int i = 0; i < r.size(); ++i) {
        const QString id = r.value(i, 0).toString();
        // The third and fourth characters of the id mark the controllers to leave out, so an id
        // starting "00CA" is skipped. The comparison is case-sensitive.
        if (!vessar::session::DeviceAllowedIn(allowedDevices, id) || id.mid(2, 2) == QLatin1String("CA"))
            continue;
        out << Choice{id, r.value(i, 1).toString()};
    }
    return out;
}

QVector<Choice> RuleSchedules(vessar::db::Session& db)
{
    // The year is the leading sort key; the Russian name order only decides within one year.
    const Result r = DbQuery(db, QStringLiteral("SELECT * FROM fb_gra_r ORDER BY vyear DESC,") + vessar::db::RussianOrder(QStringLiteral("name")));
    QVector<Choice> out;
    for (int i = 0; i < r.size(); ++i)
        out << Choice{r.value(i, QStringLiteral("ID")).toString(),
                      QStringLiteral("[") + r.value(i, QStringLiteral("VYEAR")).toString() + QStringLiteral("] ") +
                          r.value(i, QStringLiteral("NAME")).toString()};
    return out;
}

// The bytes encoded are cp1251, not UTF-8, so the reader has to decode them the same way: "Да" is
// C4 E0 and becomes "xOA=". Characters outside cp1251 are not detected here; Cp1251Encodable tells
// beforehand.
QString Base64EncodeText(const QString& text)
{
    return QString::fromLatin1(vessar::text::toCp1251(text).toBase64());
}

// Only builds the text of the request; sending it is up to the caller. The access key goes in as
// given, without Base64.
QString TestSmsRequest(const QString& recipients, const QString& text, const QString& accessKey)
{
    return vessar::session::MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("testsms")},
                                                {QStringLiteral("param1"), Base64EncodeText(recipients)},
                                                {QStringLiteral("param2"), Base64EncodeText(text)},
                                                {QStringLiteral("accesskey"), accessKey}});
}

} // namespace vessar::integration
