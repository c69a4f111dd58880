/*
 * Reads operator accounts from fb_uzp and translates their packed columns to and from usable
 * values. What u_set, u_set2 and u_set3 mean depends on the account type, so each meaning has its
 * own decoder and encoder, and the two sides of a pair must change together. Decoders accept
 * damaged text and fall back to a default, while encoders drop or replace values outside the
 * format. The account rules at the end work on an already loaded list and do not query the
 * database.
 */
#include "accounts/operatoraccounts.h"

#include "session/dbconnections.h"

using namespace vessar::session;

namespace vessar::accounts {

namespace {

OperatorAccount accountFromRow(const vessar::db::Result& r, int i)
{
    // Columns are fetched by name because the queries use SELECT *, so the order of columns in the
    // table does not matter. U_DVSR is binary and is kept as bytes; the others are read as text or
    // a number.
    OperatorAccount a;
    a.u_login = r.value(i, QStringLiteral("U_LOGIN")).toString();
    a.u_pass = r.value(i, QStringLiteral("U_PASS")).toString();
    a.u_type = r.value(i, QStringLiteral("U_TYPE")).toInt();
    a.u_set = r.value(i, QStringLiteral("U_SET")).toString();
    a.u_set2 = r.value(i, QStringLiteral("U_SET2")).toString();
    a.u_set3 = r.value(i, QStringLiteral("U_SET3")).toString();
    a.u_key = r.value(i, QStringLiteral("U_KEY")).toString();
    a.u_dlist = r.value(i, QStringLiteral("U_DLIST")).toString();
    a.u_dvsr = r.value(i, QStringLiteral("U_DVSR")).toByteArray();
    a.u_fav = r.value(i, QStringLiteral("U_FAV")).toString();
    return a;
}

// The one comparison behind duplicate logins, duplicate keys and controller ids, so all three
// ignore letter case.
bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

bool isControllerId(const QString& id)
{
    // Twelve hexadecimal digits make exactly the 6 id bytes of a rights record. Any other length
    // would shift the records after it.
    if (id.size() != 12)
        return false;
    for (QChar c : id)
        if (!isHexDigit(c))
            return false;
    return true;
}

// The ids of a comma-separated list, trimmed, without empty parts.
QStringList splitIdList(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only parts without any character. A part of blanks becomes empty
        // through trimming, hence the second test below.
        const QString id = part.trimmed();
        if (!id.isEmpty())
            out << id;
    }
    return out;
}

} // namespace

QVector<OperatorAccount> LoadOperatorAccounts(vessar::db::Session& session)
{
    const vessar::db::Result r = DbQuery(session, QStringLiteral("SELECT * FROM fb_uzp ORDER by u_login"));
    QVector<OperatorAccount> out;
    out.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        out.push_back(accountFromRow(r, i));
    return out;
}

std::optional<OperatorAccount> FindOperatorAccount(vessar::db::Session& session, const QString& login)
{
    // Both sides are put in upper case, so letter case in the typed login does not matter. If
    // several rows match, the first one returned is used.
    const vessar::db::Result r = DbQuery(session, QStringLiteral("SELECT * FROM fb_uzp WHERE UPPER(u_login)=:v1"),
                                         {{QStringLiteral("v1"), login.toUpper()}});
    if (r.isEmpty())
        return std::nullopt;
    return accountFromRow(r, 0);
}

// ---- Operator types -------------------------------------------------------------------------

QString OperatorTypeName(int type)
{
    switch (type) {
    case OperatorAdministrator: return QStringLiteral("Администратор");
    case OperatorPersonnel: return QStringLiteral("Кадровик");
    case OperatorObserver: return QStringLiteral("Наблюдатель");
    case OperatorAnalyst: return QStringLiteral("Аналитик");
    case OperatorLibrarian: return QStringLiteral("Библиотекарь");
    case OperatorHeadTeacher: return QStringLiteral("Завуч");
    case OperatorRepeater: return QStringLiteral("VessarRepeater");
    default: return {};
    }
}

// A range test, which relies on the types from administrator to analyst having consecutive values.
bool OperatorTypeMayLogIn(int type) { return type >= OperatorAdministrator && type <= OperatorAnalyst; }

int OperatorTypeForChooserIndex(int index)
{
    // The first four items are types 1 to 4 in order, so index 2 gives type 3, the observer. The
    // fifth item breaks the pattern and is mapped by hand; any other index gives -1.
    if (index >= 0 && index <= 3)
        return index + 1;
    if (index == 4)
        return OperatorRepeater;
    return -1;
}

int ChooserIndexForOperatorType(int type)
{
    // The inverse of OperatorTypeForChooserIndex; the two must be changed together. A type without
    // a chooser item gives -1.
    if (type >= OperatorAdministrator && type <= OperatorAnalyst)
        return type - 1;
    if (type == OperatorRepeater)
        return 4;
    return -1;
}

QStringList OperatorTypeChooserItems()
{
    // Built through the index mapping instead of a second list of names, so an item's text and the
    // type it selects cannot drift apart. The bound 4 is the last index that mapping knows.
    QStringList items;
    for (int i = 0; i <= 4; ++i)
        items << OperatorTypeName(OperatorTypeForChooserIndex(i));
    return items;
}

// ---- Login text -----------------------------------------------------------------------------

bool IsValidLoginText(const QString& text)
{
    // An empty text passes because the loop has nothing to reject; callers that need content test
    // for it themselves. Characters outside the basic plane arrive as surrogate halves, which
    // match none of the ranges, and are refused.
    static const QString signs = QStringLiteral("!#$()?@^_~");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
            || (u >= u'\u0410' && u <= u'\u044F') // "А" .. "я", without "Ё" (U+0401) and "ё" (U+0451)
            || signs.contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// ---- Personnel officer and analyst ----------------------------------------------------------

bool DecodeLoadsForbidden(const QString& uSet) { return uSet.startsWith(QLatin1Char('1')); }
// Writes a single character, and DecodeLoadsForbidden looks only at the first one, so an empty
// text reads as not forbidden.
QString EncodeLoadsForbidden(bool forbidden) { return forbidden ? QStringLiteral("1") : QStringLiteral("0"); }

QStringList DecodeDepartmentList(const QString& uSet2) { return splitIdList(uSet2); }

QString EncodeDepartmentList(const QStringList& ids)
{
    // Repeated ids are dropped and the first occurrence keeps its place: " 1", "2", "1" becomes
    // "1,2". Trimming comes first, or " 1" and "1" would count as different.
    QStringList kept;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !kept.contains(id))
            kept << id;
    }
    return kept.join(QLatin1Char(','));
}

int DecodeDeleteArchiveMode(const QString& uSet3)
{
    // Only "1" and "2" carry a meaning; an empty, longer or unknown text falls back to 0.
    const QString t = uSet3.trimmed();
    if (t == QLatin1String("1"))
        return 1;
    if (t == QLatin1String("2"))
        return 2;
    return 0;
}

// Keeps to the values the decoder knows: 2 gives "2", while 7 or -1 gives "0".
QString EncodeDeleteArchiveMode(int mode) { return QString::number(mode == 1 || mode == 2 ? mode : 0); }

QStringList DecodeDeviceList(const QString& uDlist) { return splitIdList(uDlist); }

QString EncodeDeviceList(const QStringList& ids)
{
    // Each id gets a comma after it, the last one too, unlike the department list: "A1" and "B2"
    // give "A1,B2,". Repeated ids are kept.
    QString out;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (!id.isEmpty())
            out += id + QLatin1Char(',');
    }
    return out;
}

// ---- Observer -------------------------------------------------------------------------------

ObserverSettings DecodeObserverSettings(const QString& uSet)
{
    // The text is one status character, one digit for the mode and two digits for the extra item.
    // An empty text is replaced by "00", so at(0) below always has a character to read.
    const QString t = uSet.isEmpty() ? QStringLiteral("00") : uSet;
    ObserverSettings s;
    s.status = t.at(0);
    // A missing second character or a non-digit leaves the mode as initialised; a digit from 6 to
    // 9 becomes 0, because the modes run from 0 to 5.
    if (t.size() > 1 && t.at(1).isDigit()) {
        const int m = t.at(1).digitValue();
        s.confirmMode = m <= 5 ? m : 0;
    }
    // Read only when both digits are present. "0207" gives item 7, while "0213" gives 0 because 13
    // lies beyond the last item, 12.
    if (t.size() >= 4) {
        bool ok = false;
        const int e = t.mid(2, 2).toInt(&ok);
        s.extraItem = ok && e >= 0 && e <= 12 ? e : 0;
    }
    return s;
}

QString EncodeObserverSettings(const ObserverSettings& s)
{
    // The limits match those in DecodeObserverSettings. A larger mode would also take a second
    // digit and push the extra item out of its position.
    const int mode = s.confirmMode >= 0 && s.confirmMode <= 5 ? s.confirmMode : 0;
    const int extra = s.extraItem >= 0 && s.extraItem <= 12 ? s.extraItem : 0;
    // A null QChar would put a U+0000 character at the start of the stored text.
    const QChar status = s.status.isNull() ? QLatin1Char('0') : s.status;
    // Padding to two digits keeps the length at four: status "0", mode 2 and item 7 give "0207".
    // Without it the decoder would find three characters and ignore the item.
    return QString(status) + QString::number(mode) + QStringLiteral("%1").arg(extra, 2, 10, QLatin1Char('0'));
}

bool ConfirmModeUsesSchedule(int confirmMode)
{
    // These two modes need the schedule id that an observer's u_set2 holds; ComposeAccountRights
    // stores one only for them.
    return confirmMode == int(ConfirmMode::InScheduleWorkTime) || confirmMode == int(ConfirmMode::OutsideScheduleWorkTime);
}

int EffectiveConfirmMode(int confirmMode, const QString& scheduleId)
{
    // A schedule mode without a schedule has no working time to compare with, so it acts as
    // "always" and the confirmation is not silently lost.
    if (ConfirmModeUsesSchedule(confirmMode) && scheduleId.trimmed().isEmpty())
        return int(ConfirmMode::Always);
    return confirmMode;
}

QStringList ConfirmModeTexts()
{
    // The position in this list is the number stored as the mode. Reordering would change the
    // meaning of saved accounts, and a seventh entry needs the limit of 5 raised in the decoder
    // and the encoder.
    return {QStringLiteral("показывать всегда"), QStringLiteral("не показывать"),
            QStringLiteral("показывать только в рабочее время графика"),
            QStringLiteral("показывать только в НЕрабочее время графика"),
            QStringLiteral("показывать только в рабочее время графика пользователя"),
            QStringLiteral("показывать только в НЕрабочее время графика пользователя")};
}

QStringList ObserverExtraItemTexts()
{
    // Positions 0 to 12 are the stored item numbers, so new entries belong at the end, together
    // with a higher limit where the settings are decoded and encoded.
    return {QStringLiteral("ничего не выводить"), QStringLiteral("табельный номер"), QStringLiteral("ФИО"),
            QStringLiteral("должность"), QStringLiteral("подразделение"), QStringLiteral("св-во1"),
            QStringLiteral("св-во2"), QStringLiteral("св-во3"), QStringLiteral("св-во4"), QStringLiteral("баланс"),
            QStringLiteral("адрес рассылки"), QStringLiteral("срок действия рассылки"),
            QStringLiteral("время с момента последнего входа")};
}

ObserverScope DecodeObserverScope(const QString& uSet3)
{
    ObserverScope s;
    // The shortest readable text is a kind digit and the bar. Anything else, including an empty
    // column, returns the scope as initialised.
    if (uSet3.size() < 2 || uSet3.at(1) != QLatin1Char('|'))
        return s;
    if (uSet3.at(0) == QLatin1Char('1'))
        s.kind = ObserverScopeKind::AllExceptListed;
    else if (uSet3.at(0) == QLatin1Char('2'))
        s.kind = ObserverScopeKind::OnlyListed;
    else
        return s;
    const QString ids = uSet3.mid(2);
    // The ids have no separator and are cut by length alone. With 13-character ids, 30 characters
    // give two ids, and the remaining 4 are ignored.
    for (int i = 0; i + kPersonIdLength <= ids.size(); i += kPersonIdLength)
        s.persons << ids.mid(i, kPersonIdLength);
    return s;
}

QString EncodeObserverScope(const ObserverScope& scope)
{
    if (scope.kind == ObserverScopeKind::Everybody || scope.persons.isEmpty())
        return {};
    QString out = scope.kind == ObserverScopeKind::AllExceptListed ? QStringLiteral("1|") : QStringLiteral("2|");
    // An id of another length is left out, since the decoder cuts at fixed steps and one odd id
    // would shift all those after it.
    for (const QString& id : scope.persons)
        if (id.size() == kPersonIdLength)
            out += id;
    // If no id had the right length, only the two-character prefix is left, and an empty text is
    // returned instead.
    return out.size() > 2 ? out : QString();
}

bool ObserverScopeNamesPersons(int scope)
{
    return scope == int(ObserverScopeKind::AllExceptListed) || scope == int(ObserverScopeKind::OnlyListed);
}

// Subtracts the two prefix characters and divides, dropping any remainder: with 13-character ids,
// a text of 28 characters gives 26 / 13 = 2. The prefix itself is not examined.
int ObserverScopePersonCount(const QString& uSet3) { return uSet3.size() < 2 ? 0 : (uSet3.size() - 2) / kPersonIdLength; }

QStringList ObserverScopeTexts()
{
    return {QStringLiteral("для всех пользователей"), QStringLiteral("для всех, кроме выбранных"),
            QStringLiteral("только для выбранных")};
}

QStringList DeviceRightTexts()
{
    return {QStringLiteral("Видимый"), QStringLiteral("Мониторинг"), QStringLiteral("Изменить режим"),
            QStringLiteral("Охрана"), QStringLiteral("Нажать кнопку"), QStringLiteral("Отчет")};
}

// Two digits per byte, so a record of 8 bytes becomes the 16 digits per controller that the rights
// text uses.
QString DeviceRightsBlobToText(const QByteArray& blob) { return QString::fromLatin1(blob.toHex().toUpper()); }

QByteArray DeviceRightsTextToBlob(const QString& text)
{
    // Length and digits are tested first because QByteArray::fromHex skips characters it does not
    // know, which would shift the digits behind them into wrong bytes. Text that fails gives an
    // empty array.
    if (text.size() % 2 != 0)
        return {};
    for (QChar c : text)
        if (!isHexDigit(c))
            return {};
    return QByteArray::fromHex(text.toLatin1());
}

QVector<DeviceRights> DecodeDeviceRights(const QByteArray& blob)
{
    QVector<DeviceRights> out;
    // Steps over whole 8-byte records; a shorter rest at the end is ignored.
    for (qsizetype i = 0; i + 8 <= blob.size(); i += 8) {
        DeviceRights r;
        r.id = QString::fromLatin1(blob.mid(i, 6).toHex().toUpper());
        // The high byte comes first: 0x01 and 0x02 give 0x0102. The casts to quint8 are needed
        // because char may be signed, and a byte from 0x80 up would otherwise fill the upper bits
        // with ones.
        r.rights = static_cast<quint16>((static_cast<quint8>(blob[i + 6]) << 8) | static_cast<quint8>(blob[i + 7]));
        out.push_back(r);
    }
    return out;
}

QByteArray EncodeDeviceRights(const QVector<DeviceRights>& rights)
{
    QByteArray out;
    for (const DeviceRights& r : rights) {
        // Bits outside the known rights are cleared first, so that stray bits do not hide a full
        // set from the comparison below.
        const quint16 word = r.rights & kAllDeviceRights;
        // A controller with all rights gets no record, because DeviceRightsOf reads a missing one
        // as all rights. An empty result therefore means no restriction anywhere.
        if (word == kAllDeviceRights || !isControllerId(r.id))
            continue;
        out += QByteArray::fromHex(r.id.toLatin1());
        // High byte first, the order DecodeDeviceRights expects.
        out += static_cast<char>(word >> 8);
        out += static_cast<char>(word & 0xFF);
    }
    return out;
}

quint16 DeviceRightsOf(const QVector<DeviceRights>& rights, const QString& id)
{
    // The first matching record wins if an id occurs twice.
    for (const DeviceRights& r : rights)
        if (sameText(r.id, id))
            return r.rights;
    return kAllDeviceRights;
}

// ---- Account rules --------------------------------------------------------------------------

bool AccountLoginTaken(const QVector<OperatorAccount>& accounts, const QString& login, const QString& oldLogin)
{
    for (const OperatorAccount& a : accounts) {
        // Leaves out the row being edited, found by its exact old login. Changing "desk" to "Desk"
        // is therefore possible, although the comparison below ignores letter case. For a new
        // account oldLogin is empty and every row is compared.
        if (!oldLogin.isEmpty() && a.u_login == oldLogin)
            continue;
        if (sameText(a.u_login, login))
            return true;
    }
    return false;
}

// Refuses keys of 1 to 4 characters; an empty key means none is set and passes.
bool AccountKeyTooShort(const QString& key) { return !key.isEmpty() && key.size() < 5; }

bool AccountKeyTaken(const QVector<OperatorAccount>& accounts, const QString& key, const QString& oldLogin)
{
    // Accounts without a key store an empty text, so comparing an empty key would report the first
    // of them as a duplicate.
    if (key.isEmpty())
        return false;
    for (const OperatorAccount& a : accounts) {
        if (!oldLogin.isEmpty() && a.u_login == oldLogin)
            continue;
        if (sameText(a.u_key, key))
            return true;
    }
    return false;
}

bool LeavesNoAdministrator(const QVector<OperatorAccount>& accounts, const QString& login, int newType)
{
    // An account that is or becomes an administrator satisfies the rule by itself. Otherwise
    // another row must be one; the account's own stored type does not count, since it is about to
    // change or disappear.
    if (newType == OperatorAdministrator)
        return false;
    for (const OperatorAccount& a : accounts)
        if (a.u_type == OperatorAdministrator && a.u_login != login)
            return false;
    return true;
}

AccountRuleError CheckAccountRules(const AccountDraft& d, const QVector<OperatorAccount>& accounts)
{
    // An empty oldLogin is what marks a new account; it also makes the "taken" tests compare
    // against every row.
    const bool isNew = d.oldLogin.isEmpty();
    if (d.login.isEmpty())
        return AccountRuleError::EmptyLogin;
    if (AccountLoginTaken(accounts, d.login, d.oldLogin))
        return AccountRuleError::LoginTaken;
    if (!IsValidLoginText(d.login))
        return AccountRuleError::InvalidLogin;
    if (AccountKeyTooShort(d.key))
        return AccountRuleError::KeyTooShort;
    if (AccountKeyTaken(accounts, d.key, d.oldLogin))
        return AccountRuleError::KeyTaken;
    // For an existing account with an unchanged password the two fields are not compared.
    if ((isNew || d.passwordChanged) && d.password != d.confirmation)
        return AccountRuleError::PasswordMismatch;
    if (!isNew && d.passwordChanged && !IsValidLoginText(d.password))
        return AccountRuleError::InvalidPassword;
    if (!isNew && LeavesNoAdministrator(accounts, d.oldLogin, d.type))
        return AccountRuleError::NoAdministratorLeft;
    // Limited to these two types because u_set2 is a department list only for them; for an
    // observer it holds a schedule id.
    if ((d.type == OperatorPersonnel || d.type == OperatorAnalyst)
        && DecodeDepartmentList(d.u_set2).size() > kMaxAccountDepartments)
        return AccountRuleError::TooManyDepartments;
    return AccountRuleError::None;
}

} // namespace vessar::accounts
