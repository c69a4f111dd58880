/*
 * Keeps the register of biometric terminals: it creates a family's tables, checks an edited
 * terminal, saves the page's rows and reads back stored faces and fingerprints. The terminal
 * functions take a family descriptor that supplies table names, default port and login rules, and
 * the overloads without one pass the Hikvision family. A draft is checked against the page's rows
 * first, and the save then turns each row's state into a DELETE, INSERT or UPDATE. The terminal
 * table lies in the main database, the face and finger tables in the image database. Template
 * texts are hexadecimal throughout, two digits per byte.
 */
#include "biometrics/hikvisionterminals.h"

#include "platform/db/russianorder.h"
#include "biometrics/terminalfamily.h"
#include "integration/modulepages.h"
#include "platform/db/db.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"

#include <QRegularExpression>

namespace vessar::biometrics {

using vessar::db::Params;
using vessar::db::Result;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace {

// Each table of the family with the statements that make it; the index goes with its table.
struct TableDdl {
    QString name;
    bool image; // lies in the image database
    QStringList statements;
};

// The family's three tables, named after its descriptor (fixed texts of this program).
QVector<TableDdl> familyTables(const TerminalFamily& f)
{
    // Every %1 in a statement takes the table's name, so a table T gets the index T_IDX1. The
    // table statement stands before its index, and CreateMissingTerminalTables() runs them in that
    // order.
    const QString dvs = f.terminalTable, faces = f.facesTable, fingers = f.fingersTable;
    QVector<TableDdl> out{
        {dvs, false,
         {QStringLiteral("CREATE TABLE %1 (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, LOGIN VARCHAR(64), "
                         "PASS VARCHAR(64), MODEL VARCHAR(64), SN VARCHAR(64), FW VARCHAR(64), HW VARCHAR(64), DVS VARCHAR(12), "
                         "DIR SMALLINT, ADDDATE TIMESTAMP, EDITDATE TIMESTAMP, FLAG1 SMALLINT, FLAG2 SMALLINT, INFO VARCHAR(255))")
              .arg(dvs),
          QStringLiteral("CREATE INDEX %1_IDX1 ON %1 (IP)").arg(dvs)}},
        {faces, true,
         {QStringLiteral("CREATE TABLE %1 (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT)").arg(faces),
          QStringLiteral("CREATE UNIQUE INDEX %1_IDX1 ON %1 (USERID)").arg(faces)}},
    };
    // An empty fingersTable marks a family without a finger table, which then gets only the other
    // two. This index is not unique because a person has one row per finger, whereas the face
    // table allows one row per person.
    if (!fingers.isEmpty())
        out.push_back({fingers, true,
                       {QStringLiteral("CREATE TABLE %1 (USERID BIGINT, FINGER BLOB SUB_TYPE 0 SEGMENT SIZE 80, "
                                       "FINGERNUM SMALLINT, ACT SMALLINT)")
                            .arg(fingers),
                        QStringLiteral("CREATE INDEX %1_IDX1 ON %1 (USERID)").arg(fingers)}});
    return out;
}

// An empty text passes too, so callers that need digits test the length themselves.
bool isHex(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    return hex.match(text).hasMatch();
}

} // namespace

bool IsValidTerminalIp(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok)
            return false;
        const int low = (i == 0 || i == 3) ? 1 : 0;
        if (v < low || v > 255)
            return false;
    }
    return true;
}

int RowStatePicture(RowState state)
{
    switch (state) {
    case RowState::New: return kPictureNew;
    case RowState::Changed: return kPictureChanged;
    case RowState::Deleted: return kPictureDeleted;
    case RowState::Stored: break;
    }
    // A stored row has no picture, which -1 stands for; RowStateOfPicture() maps it back through
    // its default branch.
    return -1;
}

// The inverse of RowStatePicture(). Any number that is not one of the three pictures reads as
// Stored, and SaveTerminalPage() writes nothing for such a row.
RowState RowStateOfPicture(int picture)
{
    switch (picture) {
    case kPictureNew: return RowState::New;
    case kPictureChanged: return RowState::Changed;
    case kPictureDeleted: return RowState::Deleted;
    default: return RowState::Stored;
    }
}

// Takes the 17 characters after the opening bracket: "[00:11:22:33:44:55] Gate" gives
// "00:11:22:33:44:55" and, without colons, "001122334455", which fits the 12 characters of DVS. An
// empty text gives an empty identifier.
QString ControllerIdOfText(const QString& controllerText)
{
    return vessar::text::RemoveColons(controllerText.mid(1, 17));
}

// ControllerIdOfText() and CheckTerminalDraft() cut this text at fixed positions: the bracketed
// address fills the first 19 characters and the name follows. A change of the format here must be
// carried over to both.
QString ControllerText(const QString& id, const QString& name)
{
    return QStringLiteral("[") + vessar::text::FormatMac(id) + QStringLiteral("] ") + name;
}

// Surrounding blanks are ignored, so " 80 " gives 80, while an empty or non-numeric text gives
// def. Zero and negative numbers are valid results and do not fall back.
int NumberOr(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

bool RelationExists(vessar::db::Session& db, const QString& name)
{
    // Firebird stores unquoted identifiers in upper case, hence toUpper() on the name looked for.
    const Result r = DbQuery(db, QStringLiteral("select 1 from RDB$RELATIONS r WHERE r.RDB$RELATION_NAME=:t"),
                             Params{{QStringLiteral("t"), name.toUpper()}});
    return !r.isEmpty() && r.value(0, 0).toInt() == 1;
}

int CreateMissingHikvisionTables(vessar::db::Session& main, vessar::db::Session& image)
{
    return CreateMissingTerminalTables(TerminalFamily::hikvision(), main, image);
}

// Returns how many tables were made, 0 when all were there. An existing table is passed over
// whole: neither its columns nor its index are compared with the statements.
int CreateMissingTerminalTables(const TerminalFamily& family, vessar::db::Session& main, vessar::db::Session& image)
{
    int made = 0;
    for (const TableDdl& t : familyTables(family)) {
        // The lookup and the statements must use the same database, since a table is visible only
        // in the one it lies in.
        vessar::db::Session& db = t.image ? image : main;
        if (RelationExists(db, t.name))
            continue;
        for (const QString& sql : t.statements)
            DbExec(db, sql);
        ++made;
    }
    return made;
}

void SaveHikvisionPage(vessar::db::Session& main, vessar::db::Session& image, const HikvisionPageSave& save)
{
    SaveTerminalPage(TerminalFamily::hikvision(), main, image, save);
}

void SaveTerminalPage(const TerminalFamily& family, vessar::db::Session& main, vessar::db::Session& image,
                      const TerminalPageSave& save)
{
    // Needed only when this save switches the module on. It comes before the transaction below
    // because Firebird lets data statements use a new table only once the transaction that made it
    // is committed.
    if (save.moduleOn && !save.wasOn)
        CreateMissingTerminalTables(family, main, image);

    const QString table = family.terminalTable;
    const int defPort = family.defaultPort;
    // Additional columns for inserted rows only. One entry for LAST_UPD_ID gives ",LAST_UPD_ID" in
    // the column list and ",:x0" in the value list; with no entries both stay empty and the INSERT
    // keeps its basic form. The names become part of the SQL text, so they must be plain column
    // identifiers, while the values are bound.
    QString extraNames, extraValues;
    for (int i = 0; i < save.newRowColumns.size(); ++i) {
        const QString bind = QStringLiteral("x%1").arg(i);
        extraNames += QLatin1Char(',') + save.newRowColumns[i].first;
        extraValues += QStringLiteral(",:") + bind;
    }
    vessar::db::Transaction tx(main);
    vessar::integration::WriteModuleSwitch(main, family.moduleName, save.moduleOn);
    for (const TerminalRow& row : save.rows) {
        const QStringList& c = row.cells;
        // A row with fewer cells than columns reads as empty text for the rest; the numeric
        // columns then take the fallback of NumberOr().
        auto cell = [&c](int col) { return c.value(col); };
        switch (row.state) {
        case RowState::Stored:
            break;
        case RowState::Deleted:
            // A row added and then deleted before a save was never stored: nothing to delete.
            if (cell(TerminalColumn::StoredIp).isEmpty() && cell(TerminalColumn::StoredPort).isEmpty())
                break;
            // The record is found by the address it was stored under, as the visible address cells
            // may have been edited since. The port passes through the same default as on writing,
            // so both sides compare equal.
            DbExec(main, QStringLiteral("DELETE FROM %1 WHERE IP=:ip AND PORT=:port").arg(table),
                   Params{{QStringLiteral("ip"), cell(TerminalColumn::StoredIp)}, {QStringLiteral("port"), NumberOr(cell(TerminalColumn::StoredPort), defPort)}});
            break;
        // Both dates take save.now, so a new record starts with equal ADDDATE and EDITDATE; a
        // later update moves only EDITDATE.
        case RowState::New: {
            Params p{{QStringLiteral("name"), cell(TerminalColumn::Name)},
                          {QStringLiteral("ip"), cell(TerminalColumn::Ip)},
                          {QStringLiteral("port"), NumberOr(cell(TerminalColumn::Port), defPort)},
                          {QStringLiteral("login"), cell(TerminalColumn::Login)},
                          {QStringLiteral("pass"), cell(TerminalColumn::Password)},
                          {QStringLiteral("model"), cell(TerminalColumn::Model)},
                          {QStringLiteral("sn"), cell(TerminalColumn::Serial)},
                          {QStringLiteral("fw"), cell(TerminalColumn::Firmware)},
                          {QStringLiteral("hw"), cell(TerminalColumn::Hardware)},
                          {QStringLiteral("dvs"), ControllerIdOfText(cell(TerminalColumn::Controller))},
                          {QStringLiteral("dir"), NumberOr(cell(TerminalColumn::Direction), 0)},
                          {QStringLiteral("flag1"), NumberOr(cell(TerminalColumn::Kind), 0)},
                          {QStringLiteral("added"), save.now},
                          {QStringLiteral("edited"), save.now}};
            // The bind names must be counted exactly as in the loop that built extraValues, or the
            // statement would name parameters without a value.
            for (int i = 0; i < save.newRowColumns.size(); ++i)
                p.set(QStringLiteral("x%1").arg(i), save.newRowColumns[i].second);
            DbExec(main,
                   QStringLiteral("INSERT INTO %1 (NAME,IP,PORT,LOGIN,PASS,MODEL,SN,FW,HW,DVS,DIR,FLAG1,FLAG2,INFO,"
                                  "ADDDATE,EDITDATE%2) VALUES (:name,:ip,:port,:login,:pass,:model,:sn,:fw,:hw,:dvs,:dir,:flag1,0,'',"
                                  ":added,:edited%3)")
                       .arg(table, extraNames, extraValues),
                   p);
            break;
        }
        case RowState::Changed:
            // The identity read from the terminal (model, serial, versions, kind) stays as stored.
            DbExec(main,
                   QStringLiteral("UPDATE %1 SET NAME=:name, IP=:ip, PORT=:port, LOGIN=:login, PASS=:pass, "
                                  "DVS=:dvs, DIR=:dir, EDITDATE=:edited WHERE IP=:oldip AND PORT=:oldport")
                       .arg(table),
                   Params{{QStringLiteral("name"), cell(TerminalColumn::Name)},
                          {QStringLiteral("ip"), cell(TerminalColumn::Ip)},
                          {QStringLiteral("port"), NumberOr(cell(TerminalColumn::Port), defPort)},
                          {QStringLiteral("login"), cell(TerminalColumn::Login)},
                          {QStringLiteral("pass"), cell(TerminalColumn::Password)},
                          {QStringLiteral("dvs"), ControllerIdOfText(cell(TerminalColumn::Controller))},
                          {QStringLiteral("dir"), NumberOr(cell(TerminalColumn::Direction), 0)},
                          {QStringLiteral("edited"), save.now},
                          {QStringLiteral("oldip"), cell(TerminalColumn::StoredIp)},
                          {QStringLiteral("oldport"), NumberOr(cell(TerminalColumn::StoredPort), defPort)}});
            break;
        }
    }
    tx.commit();
}

QVector<ControllerChoice> ReadControllerChoices(vessar::db::Session& main)
{
    const Result r = DbQuery(main, QStringLiteral("SELECT id, name FROM fb_dvs ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name")));
    QVector<ControllerChoice> out;
    for (int i = 0; i < r.size(); ++i)
        out << ControllerChoice{r.value(i, 0).toString(), r.value(i, 1).toString()};
    return out;
}

std::optional<DraftRefusal> CheckTerminalDraft(const TerminalDraft& draft, const QVector<TerminalRow>& rows, int editedRow)
{
    return CheckTerminalDraft(TerminalFamily::hikvision(), draft, rows, editedRow);
}

// Refusals come one at a time, in the order of the tests, each with the field it concerns;
// std::nullopt means the draft can be taken. The edited row is left out of the comparison, as it
// would otherwise clash with itself, and an index outside the rows, such as -1, compares the draft
// with all of them.
std::optional<DraftRefusal> CheckTerminalDraft(const TerminalFamily& family, const TerminalDraft& draft,
                                               const QVector<TerminalRow>& rows, int editedRow)
{
    if (draft.name.isEmpty())
        return DraftRefusal{QStringLiteral("Укажите наименование терминала"), DraftField::Name};
    if (!IsValidTerminalIp(draft.ip))
        return DraftRefusal{QStringLiteral("Укажите IP-адрес для подключения к терминалу"), DraftField::Ip};
    if (draft.controller.isEmpty())
        return DraftRefusal{QStringLiteral("Укажите контроллер"), DraftField::Controller};
    const QString port = QString::number(draft.port);
    // The first 19 characters are the bracketed address, so rows match by controller even where
    // the name shown after it differs.
    const QString controllerHead = draft.controller.left(19);
    int sameController = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (i == editedRow)
            continue;
        const QStringList& c = rows[i].cells;
        if (c.value(TerminalColumn::Name) == draft.name)
            return DraftRefusal{QStringLiteral("Терминал с указанным наименованием уже был добавлен ранее"), DraftField::Name};
        if (!family.portInRequests) { // addressed by IP alone: the same IP on any port is the same terminal
            if (c.value(TerminalColumn::Ip) == draft.ip)
                return DraftRefusal{QStringLiteral("Терминал с указанным IP-адресом уже был добавлен ранее"), DraftField::Ip};
        } else if (c.value(TerminalColumn::Ip) == draft.ip && c.value(TerminalColumn::Port) == port)
            return DraftRefusal{QStringLiteral("Терминал с указанным IP-адресом и портом уже был добавлен ранее"), DraftField::Ip};
        if (c.value(TerminalColumn::Controller).left(19) == controllerHead)
            ++sameController;
    }
    // Counts the other rows only, so a controller takes two terminals: with one other row the
    // draft is the second and passes, with two it would be the third and is refused.
    if (sameController >= 2)
        return DraftRefusal{QStringLiteral("За выбранным контроллером закрепленно максимально доступное количество терминалов"),
                            DraftField::Controller};
    // A login is demanded only if the family uses one and the draft asks for it; the password
    // below is required in every case.
    if (family.loginUsed && draft.loginRequired && draft.login.isEmpty())
        return DraftRefusal{QStringLiteral("Укажите логин для подключения к терминалу"), DraftField::Login};
    if (draft.password.isEmpty())
        return DraftRefusal{QStringLiteral("Укажите пароль для подключения к терминалу"), DraftField::Password};
    return std::nullopt;
}

QString TerminalStatusRequest(const QString& ip, const QString& port, const QString& login, const QString& password,
                              const QString& accessKey)
{
    return TerminalStatusRequest(TerminalFamily::hikvision(), ip, port, login, password, accessKey);
}

QString TerminalStatusRequest(const TerminalFamily& family, const QString& ip, const QString& port, const QString& login,
                              const QString& password, const QString& accessKey)
{
    // Login and password are trimmed and sent as Base64 of their UTF-8 bytes, "user" becoming
    // "dXNlcg=="; address and port go as trimmed plain text and the access key unchanged. Base64
    // is an encoding, not encryption.
    auto b64 = [](const QString& s) { return QString::fromLatin1(s.trimmed().toUtf8().toBase64()); };
    return vessar::session::MakeJsonObjectText({{QStringLiteral("command"), family.command},
                                                {QStringLiteral("param1"), QStringLiteral("getdvsstatus")},
                                                {QStringLiteral("ip"), ip.trimmed()},
                                                {QStringLiteral("port"), port.trimmed()},
                                                {family.loginKey, b64(login)},
                                                {QStringLiteral("password"), b64(password)},
                                                {QStringLiteral("accesskey"), accessKey}});
}

std::optional<TerminalIdentity> ParseTerminalIdentity(const QString& text)
{
    QString t = text;
    // Both CR LF and a lone CR become LF, so the split sees one kind of line break. CR LF has to
    // go first, or each pair would turn into two breaks and add empty lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1); // a list's last line break ends the last line, it opens none
    const QStringList lines = t.split(QLatin1Char('\n'));
    // Exactly five lines make an identity. An empty line in between still counts and gives an
    // empty value, but a second break at the end makes a sixth line and the answer is refused.
    if (t.isEmpty() || lines.size() != 5)
        return std::nullopt;
    return TerminalIdentity{lines[0], lines[1], lines[2], lines[3], lines[4]};
}

// Kind 0 is listed for both uses, kind 2 only for faces and kind 1 only for the other use. Without
// the table the list is empty rather than an SQL error.
QVector<CaptureTerminal> ReadCaptureTerminals(vessar::db::Session& main, bool face)
{
    if (!RelationExists(main, QStringLiteral("HIKVISION_BIO_DVS")))
        return {};
    const Result r = DbQuery(main, face ? QStringLiteral("SELECT name, ip, port FROM HIKVISION_BIO_DVS WHERE flag1 IN (0,2) ORDER BY name")
                                        : QStringLiteral("SELECT name, ip, port FROM HIKVISION_BIO_DVS WHERE flag1 IN (0,1) ORDER BY name"));
    QVector<CaptureTerminal> out;
    for (int i = 0; i < r.size(); ++i)
        out << CaptureTerminal{r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString()};
    return out;
}

// The first eight characters after trimming are dropped unexamined and the rest must be whole
// hexadecimal bytes: eight characters followed by "FFD8" give the two bytes FF D8. A text of eight
// characters or fewer gives std::nullopt.
std::optional<QByteArray> DecodePhotoText(const QString& text)
{
    const QString body = text.trimmed().mid(8);
    // QByteArray::fromHex() skips characters that are not hexadecimal, so without this test a
    // damaged text would decode to wrong bytes instead of being refused.
    if (body.isEmpty() || body.size() % 2 != 0 || !isHex(body))
        return std::nullopt;
    return QByteArray::fromHex(body.toLatin1());
}

// Exactly one half of the result is filled: the template in upper case or the refusal text.
PastedTemplate CheckPastedTemplate(const QString& text)
{
    QString hex = text;
    // Line breaks and blanks from pasting go before the length is measured, so they neither count
    // as characters nor upset the even-length test.
    hex.remove(QRegularExpression(QStringLiteral("\\s")));
    // 61 characters pass here but fail the even-length test, so the shortest accepted template has
    // 62 digits, that is 31 bytes.
    if (hex.size() <= 60)
        return {{}, QStringLiteral("Отпечаток не загружен: текст шаблона короче 61 знака.")};
    if (hex.size() % 2 != 0)
        return {{}, QStringLiteral("Отпечаток не загружен: в тексте шаблона нечётное число знаков.")};
    if (!isHex(hex))
        return {{}, QStringLiteral("Отпечаток не загружен: шаблон должен состоять из шестнадцатеричных цифр (0-9, A-F).")};
    return {hex.toUpper(), {}};
}

// Stricter on form than CheckPastedTemplate(), as a blank inside the text fails, but it sets no
// minimum length beyond one byte.
bool IsTemplateText(const QString& text) { return !text.isEmpty() && text.size() % 2 == 0 && isHex(text); }

// The bytes 0A FF become "0AFF", in upper case like the result of CheckPastedTemplate(), so both
// sources give the same spelling.
QString TemplateText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

StoredBiometrics ReadHikvisionBiometrics(vessar::db::Session& image, const QString& personId)
{
    return ReadTerminalBiometrics(TerminalFamily::hikvision(), image, personId);
}

StoredBiometrics ReadTerminalBiometrics(const TerminalFamily& family, vessar::db::Session& image, const QString& personId)
{
    StoredBiometrics out;
    // Ten entries from the start, so a finger without a stored row stays an empty string at its
    // place.
    out.templates = QStringList(10);
    const Params who{{QStringLiteral("u"), personId}};
    // A missing table counts as nothing stored: the face stays empty and no error is raised.
    if (RelationExists(image, family.facesTable)) {
        const Result r = DbQuery(image, QStringLiteral("SELECT FACE, ACT FROM %1 WHERE USERID=:u").arg(family.facesTable), who);
        if (!r.isEmpty()) {
            out.face = r.value(0, 0).toByteArray();
            out.faceAccess = r.value(0, 1).toInt() == 1;
        }
    }
    // A family that does not write fingers keeps the ten empty entries and its finger table is not
    // queried.
    if (family.fingersWritten && RelationExists(image, family.fingersTable)) {
        const Result r = DbQuery(image, QStringLiteral("SELECT FINGER, FINGERNUM, ACT FROM %1 WHERE USERID=:u").arg(family.fingersTable), who);
        for (int i = 0; i < r.size(); ++i) {
            const int n = r.value(i, 1).toInt();
            // Finger numbers run from 1 to 10 and the list from 0, so finger 3 goes to entry 2.
            // Numbers outside the range are ignored, as they would index past the list.
            if (n >= 1 && n <= 10)
                out.templates[n - 1] = TemplateText(r.value(i, 0).toByteArray());
            // One row with ACT 1 is enough to set the access flag for the person as a whole.
            if (r.value(i, 2).toInt() == 1)
                out.fingerAccess = true;
        }
    }
    return out;
}

} // namespace vessar::biometrics
