/*
 * Describes the ten integration pages and reads and writes their database data. Fixed tables and
 * switches keyed by ModulePage give each page its texts, layout, state flag and query.
 * ReadPageRows must fill the columns in the order PageLayout describes, so a change to one needs
 * the same change to the other. SetModuleSwitch changes only the state in memory and
 * SaveModuleSwitch only the fb_min row; neither calls the other. The Unitronik page has no table
 * rows: ReadUnitronikText gives its objects as one text, and BuildUnitronikTree turns such a text
 * into nodes.
 */
#include "integration/modulepages.h"

#include "platform/db/db.h"
#include "platform/text/network.h"
#include "session/camerapass.h"
#include "session/dbconnections.h"
#include "session/workstationstate.h"

#include <QDateTime>

namespace vessar::integration {

using vessar::db::Params;
using vessar::db::Result;
using vessar::session::DbQuery;

namespace {

// Must stay above kPages: objects at namespace scope in one source file are initialised in the
// order of definition, and the terminal entries fill in this text.
const QString kTerminalText = QStringLiteral("Использовать интеграцию с биометрическими терминалами %1");

// Indexed by the numeric value of ModulePage, so the entries must keep the order of the enum. A
// new page needs its entry at the matching position and a larger kModulePageCount.
const ModulePageInfo kPages[kModulePageCount] = {
    {QStringLiteral(" СВН Линия "), QStringLiteral("linia"), QStringLiteral("CheckBox32"),
     QStringLiteral("Использовать интеграцию с системой Линия"), QStringLiteral("AdvStringGrid25")},
    {QStringLiteral(" Smartec "), QStringLiteral("smartec"), QStringLiteral("CheckBox35"),
     QStringLiteral("Использовать интеграцию с биометрическими считывателями Smartec"), QStringLiteral("AdvStringGrid26")},
    {QStringLiteral(" Abbyy "), QStringLiteral("abbyy"), QStringLiteral("CheckBox41"),
     QStringLiteral("Использовать интеграцию с ABBYY PassportReader"), QStringLiteral("AdvStringGrid27")},
    {QStringLiteral(" СВН Trassir"), QStringLiteral("trassir"), QStringLiteral("CheckBox49"),
     QStringLiteral("Использовать интеграцию с системой Trassir"), QStringLiteral("AdvStringGrid21")},
    {QStringLiteral(" PassportVision "), QStringLiteral("passvis"), QStringLiteral("CheckBox56"),
     QStringLiteral("Использовать интеграцию с PassportVision"), QStringLiteral("AdvStringGrid30")},
    {QStringLiteral(" Юнитроник 496М "), QStringLiteral("unitronik496"), QStringLiteral("CheckBox59"),
     QStringLiteral("Использовать интеграцию с Юнитроник 496М "), QString()},
    {QStringLiteral(" Hikvision "), QStringLiteral("hikvision"), QStringLiteral("CheckBox24"),
     kTerminalText.arg(QStringLiteral("Hikvision")), QStringLiteral("AdvStringGrid31")},
    {QStringLiteral(" Dahua "), QStringLiteral("dahua"), QStringLiteral("CheckBox75"),
     kTerminalText.arg(QStringLiteral("Dahua")), QStringLiteral("AdvStringGrid32")},
    {QStringLiteral(" Uface "), QStringLiteral("uface"), QStringLiteral("CheckBox77"),
     kTerminalText.arg(QStringLiteral("Uface")), QStringLiteral("AdvStringGrid38")},
    {QStringLiteral(" Tank "), QStringLiteral("tank"), QStringLiteral("CheckBox6"),
     kTerminalText.arg(QStringLiteral("Tank")), QStringLiteral("AdvStringGrid39")},
};

// The one mapping from page to flag, shared by reading and writing. The pointer leads into ws and
// is valid only while ws lives.
bool* switchOf(vessar::session::WorkstationState& ws, ModulePage page)
{
    switch (page) {
    case ModulePage::Linia: return &ws.ModuleLinia;
    case ModulePage::Smartec: return &ws.ModuleSmartec;
    case ModulePage::Abbyy: return &ws.ModuleAbbyy;
    case ModulePage::Trassir: return &ws.ModuleTrassir;
    case ModulePage::PassVis: return &ws.ModulePassVis;
    case ModulePage::Unitronik: return &ws.ModuleUnitronik;
    case ModulePage::Hikvision: return &ws.ModuleHikvision;
    case ModulePage::Dahua: return &ws.ModuleDahua;
    case ModulePage::Uface: return &ws.ModuleUface;
    case ModulePage::Tank: return &ws.ModuleTank;
    }
    // Reached only by a value that is no enumerator, since each of the ten has its own case.
    return &ws.ModuleLinia;
}

QString text(const Result& r, int row, int col) { return r.value(row, col).toString(); }

// A null or unreadable date gives empty text.
QString dateTimeText(const QVariant& v)
{
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

// Only 1 counts as yes; a null field converts to 0 and reads "нет".
QString yesNo(const QVariant& v) { return v.toInt() == 1 ? QStringLiteral("да") : QStringLiteral("нет"); }

// Gives 17 cells per terminal, 0 to 5 shown and 6 to 16 hidden. Address and port appear twice, in
// the shown cells 3 and 4 and again in the hidden cells 14 and 16. The LEFT JOIN keeps a terminal
// whose controller is not in fb_dvs; the name after the brackets is then empty.
QVector<QStringList> terminalRows(vessar::db::Session& db, const QString& table)
{
    // The terminal table is made by the first save of the page: until then the page is empty.
    const Result exists = DbQuery(db, QStringLiteral("select 1 from RDB$RELATIONS r WHERE r.RDB$RELATION_NAME=:t"),
                                  Params{{QStringLiteral("t"), table.toUpper()}});
    // Firebird keeps unquoted names in upper case, hence toUpper in the lookup. Without this
    // return the select below would fail on a missing table.
    if (exists.isEmpty() || exists.value(0, 0).toInt() != 1)
        return {};
    // The table name comes from the fixed page table above, never from outside.
    const Result r = DbQuery(db, QStringLiteral("SELECT a.name, a.ip, a.port, a.login, a.pass, a.model, a.sn, a.fw, a.hw, "
                                                "a.dvs, b.name, a.dir, a.adddate, a.editdate, a.flag1 FROM %1 a LEFT JOIN "
                                                "fb_dvs b ON (b.id=a.dvs) ORDER BY a.adddate")
                                     .arg(table));
    QVector<QStringList> rows;
    for (int i = 0; i < r.size(); ++i) {
        rows << QStringList{QString(), text(r, i, 0), text(r, i, 5), text(r, i, 1), text(r, i, 2),
                            QStringLiteral("[") + vessar::text::FormatMac(text(r, i, 9)) + QStringLiteral("] ") + text(r, i, 10),
                            text(r, i, 3), text(r, i, 4), text(r, i, 11), text(r, i, 6), text(r, i, 7), text(r, i, 8),
                            dateTimeText(r.value(i, 12)), dateTimeText(r.value(i, 13)), text(r, i, 1), text(r, i, 14),
                            text(r, i, 2)};
    }
    return rows;
}

// Empty for the six pages that are not terminals; ReadPageRows handles those in cases of their own
// and never asks for their table.
QString terminalTable(ModulePage page)
{
    switch (page) {
    case ModulePage::Hikvision: return QStringLiteral("hikvision_bio_dvs");
    case ModulePage::Dahua: return QStringLiteral("dahua_bio_dvs");
    case ModulePage::Uface: return QStringLiteral("uface_bio_dvs");
    case ModulePage::Tank: return QStringLiteral("tank_bio_dvs");
    default: return {};
    }
}

// " 12 " gives 12, while "", "12a" and numbers too large for int give 0.
int numberOr0(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// The index is not checked, so page must be one of the enumerators.
const ModulePageInfo& PageInfo(ModulePage page) { return kPages[static_cast<int>(page)]; }

bool ModuleSwitch(const vessar::session::WorkstationState& ws, ModulePage page)
{
    // The const_cast only lets the read share switchOf; the flag is not changed.
    return *switchOf(const_cast<vessar::session::WorkstationState&>(ws), page);
}

void SetModuleSwitch(vessar::session::WorkstationState& ws, ModulePage page, bool on) { *switchOf(ws, page) = on; }

// Relies on the four terminal pages standing last in the enum: a page of another kind added after
// Hikvision would count as a terminal.
bool IsTerminalPage(ModulePage page) { return static_cast<int>(page) >= static_cast<int>(ModulePage::Hikvision); }

// The number of titles equals the number of cells ReadPageRows puts in a row: 12 for Linia, 8 for
// Smartec, 9 for the template pages and Trassir, 17 for terminals.
PageColumns PageLayout(ModulePage page)
{
    switch (page) {
    case ModulePage::Linia:
        return {{QStringLiteral("Наименование"), QStringLiteral("Сервер"), QStringLiteral("Порт НП"), QStringLiteral("Порт Web"),
                 QStringLiteral("Индекс"), QStringLiteral("Описание"), {}, {}, {}, {}, {}, {}},
                {6, 7, 8, 9, 10, 11}};
    // Column 4 has no title but is not hidden either; its cells are empty.
    case ModulePage::Smartec:
        return {{{}, QStringLiteral("Наименование"), QStringLiteral("IP-адрес"), QStringLiteral("Порт"), {}, {}, {}, {}},
                {0, 5, 6, 7}};
    case ModulePage::Abbyy:
    case ModulePage::PassVis:
        return {{QStringLiteral("Шаблон"), QStringLiteral("Свойство #1"), QStringLiteral("Свойство #2"),
                 QStringLiteral("Свойство #3"), QStringLiteral("Свойство #4"), QStringLiteral("Фото"),
                 QStringLiteral("Изображение"), {}, {}},
                {7, 8}};
    case ModulePage::Trassir:
        return {{QStringLiteral("Наименование"), QStringLiteral("GUID"), QStringLiteral("Описание"), {}, {},
                 QStringLiteral("Сервер"), {}, {}, {}},
                {3, 4, 6, 7, 8}};
    case ModulePage::Unitronik:
        return {};
    default:
        return {{{}, QStringLiteral("Наименование"), QStringLiteral("Модель"), QStringLiteral("IP-адрес"), QStringLiteral("Порт"),
                 QStringLiteral("Контроллер"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
                {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    }
}

QVector<QStringList> ReadPageRows(vessar::db::Session& db, ModulePage page)
{
    QVector<QStringList> rows;
    switch (page) {
    case ModulePage::Linia: {
        const Result r = DbQuery(db, QStringLiteral("SELECT id,idx,name,server,port,port2,descr,login,pass,imageuri,videouri FROM linia_cams"));
        for (int i = 0; i < r.size(); ++i) {
            // An empty second port is shown as 9786; the database row is left as it is.
            const QString port2 = text(r, i, 5);
            rows << QStringList{text(r, i, 2), text(r, i, 3), text(r, i, 4),
                                port2.isEmpty() ? QStringLiteral("9786") : port2, text(r, i, 1), text(r, i, 6),
                                text(r, i, 0), text(r, i, 7), vessar::session::DecryptCameraPass(text(r, i, 8)), QString(),
                                text(r, i, 9), text(r, i, 10)};
        }
        break;
    }
    case ModulePage::Smartec: {
        const Result r = DbQuery(db, QStringLiteral("SELECT id,name,server,port,flag,ov9 FROM smartec_rds order by name"));
        // The last cell is normalised: exactly "1" stays "1", and anything else, null included,
        // becomes "0". The flag cell before it is passed on as stored.
        for (int i = 0; i < r.size(); ++i)
            rows << QStringList{text(r, i, 0), text(r, i, 1), text(r, i, 2), text(r, i, 3), QString(), QString(),
                                text(r, i, 4), text(r, i, 5) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0")};
        break;
    }
    case ModulePage::Abbyy:
    case ModulePage::PassVis: {
        const Result r = DbQuery(db, page == ModulePage::Abbyy
                                         ? QStringLiteral("SELECT tmpl_id,tmpl_name,dop1,dop2,dop3,dop4,svph,svim FROM abbyy_tmpls ORDER BY tmpl_name")
                                         : QStringLiteral("SELECT tmpl_id,tmpl_name,dop1,dop2,dop3,dop4,svph,svim FROM passvis_tmpls ORDER BY tmpl_name"));
        // Both template tables share one column order, so one loop serves both pages. The template
        // id goes to the hidden column 7.
        for (int i = 0; i < r.size(); ++i)
            rows << QStringList{text(r, i, 1), text(r, i, 2), text(r, i, 3), text(r, i, 4), text(r, i, 5),
                                yesNo(r.value(i, 6)), yesNo(r.value(i, 7)), text(r, i, 0), QString()};
        break;
    }
    case ModulePage::Trassir: {
        const Result r = DbQuery(db, QStringLiteral("SELECT id,name,guid,descr,server,port,login,pass FROM trassir_cams ORDER BY name"));
        // The cells do not follow the query's order: the id moves to the hidden column 4, an empty
        // cell fills column 3, and the server lands in the shown column 5.
        for (int i = 0; i < r.size(); ++i)
            rows << QStringList{text(r, i, 1), text(r, i, 2), text(r, i, 3), QString(), text(r, i, 0), text(r, i, 4),
                                text(r, i, 5), text(r, i, 6), vessar::session::DecryptCameraPass(text(r, i, 7))};
        break;
    }
    case ModulePage::Unitronik:
        break;
    default:
        rows = terminalRows(db, terminalTable(page));
        break;
    }
    return rows;
}

QString ReadUnitronikText(vessar::db::Session& db)
{
    const Result r = DbQuery(db, QStringLiteral("SELECT id,name,parent_id,tip FROM unitronik order by id"));
    QString out;
    // Parent goes before name, unlike in the query: id 5, name "A", parent 2, tip 25 becomes
    // "5&&2&&A&&25||". ParseUnitronikText expects this order.
    for (int i = 0; i < r.size(); ++i)
        out += text(r, i, 0) + QStringLiteral("&&") + text(r, i, 2) + QStringLiteral("&&") + text(r, i, 1) +
               QStringLiteral("&&") + text(r, i, 3) + QStringLiteral("||");
    return out;
}

// The transaction matters because the old row is deleted first: if the insert throws, commit is
// not reached.
void SaveModuleSwitch(vessar::db::Session& db, const QString& key, bool on, std::optional<QString> dop1)
{
    vessar::db::Transaction tx(db);
    SaveModuleSwitchRows(db, key, on, dop1);
    tx.commit();
}

void SaveModuleSwitchRows(vessar::db::Session& db, const QString& key, bool on, std::optional<QString> dop1)
{
    // Deleting by name makes the insert work whether the key had no row, one or several.
    vessar::session::DbExec(db, QStringLiteral("DELETE FROM fb_min WHERE name=:name"), Params{{QStringLiteral("name"), key}});
    // A given but empty dop1 is still written; only an absent one leaves the column out of the
    // insert.
    if (dop1)
        vessar::session::DbExec(db, QStringLiteral("INSERT INTO fb_min (name,act,dop1)  VALUES (:name,:act,:dop)"),
                                Params{{QStringLiteral("name"), key}, {QStringLiteral("act"), on ? 1 : 0},
                                       {QStringLiteral("dop"), *dop1}});
    else
        vessar::session::DbExec(db, QStringLiteral("INSERT INTO fb_min (name,act)  VALUES (:name,:act)"),
                                Params{{QStringLiteral("name"), key}, {QStringLiteral("act"), on ? 1 : 0}});
}

QVector<UnitronikRecord> ParseUnitronikText(const QString& text)
{
    QVector<UnitronikRecord> out;
    // The closing "||" leaves an empty last piece, which SkipEmptyParts drops. The inner split
    // keeps empty parts, so a record with an empty name still has four fields.
    for (const QString& rec : text.split(QStringLiteral("||"), Qt::SkipEmptyParts)) {
        const QStringList f = rec.split(QStringLiteral("&&"));
        if (f.size() != 4)
            continue;
        out << UnitronikRecord{numberOr0(f[0]), numberOr0(f[1]), f[2], numberOr0(f[3])};
    }
    return out;
}

// For records 1 (parent 0), 3 (parent 2, tip 25) and 2 (parent 1, tip 2), the first pass places 1
// and moves 2 into its slot. The next puts 2 under node 0 with picture 46, and the last puts 3
// under node 1 with picture 0. Empty text gives a complete tree without nodes.
UnitronikTree BuildUnitronikTree(const QString& text)
{
    QVector<UnitronikRecord> pending = ParseUnitronikText(text);
    UnitronikTree tree;
    // Returns a position in tree.nodes, not a record id; when ids repeat, the first node placed
    // gets the children.
    auto nodeOf = [&](int id) {
        for (int n = 0; n < tree.nodes.size(); ++n)
            if (tree.nodes[n].record.id == id)
                return n;
        return -1;
    };
    // Each pass places one record; a pass that places none ends the build (an orphan would never
    // find its parent however long it waits).
    while (!pending.isEmpty()) {
        int placed = -1;
        for (int i = 0; i < pending.size() && placed < 0; ++i) {
            const UnitronikRecord& r = pending[i];
            // Tested before the parent lookup, so parent 0 is never searched for as an id. A
            // parent field that is not a number was parsed as 0 and also lands here.
            if (r.parent == 0) {
                tree.nodes << UnitronikNode{r, -1, 76};
                placed = i;
            } else if (const int parent = nodeOf(r.parent); parent >= 0) {
                const int picture = r.tip == 2 ? 46 : r.tip == 25 ? 0 : r.tip == 26 ? 1 : -1;
                tree.nodes << UnitronikNode{r, parent, picture};
                placed = i;
            }
        }
        // Records that name themselves or each other as parent end here too, as neither can be
        // placed first.
        if (placed < 0)
            break;
        // Filling the gap from the end changes the order of siblings: children 4, 5 and 6 listed
        // after their parent 1 are placed as 6, 5, 4.
        pending[placed] = pending.last();
        pending.removeLast();
    }
    tree.complete = pending.isEmpty();
    return tree;
}

} // namespace vessar::integration
