/*
 * Checks, composes, writes and reads operator accounts for the accounts pages. A page's boxes
 * become rights texts, those travel inside an AccountEdit, and the add, save and delete actions
 * load the account list, run the matching check on it and only then write. Each action opens its
 * transaction before that load and commits after its journal row, so a return on the way commits
 * nothing. Saving also touches the session state shared with the rest of the program, and does so
 * after the commit. The read functions at the end turn query rows into list items and a department
 * tree.
 */
#include "accounts/accountactions.h"
#include "platform/db/russianorder.h"
#include "mainwindow/departmenttree.h"

#include "platform/crypto/digests.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/journal.h"

using namespace vessar::session;
using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;
using vessar::text::FormatMac;
#include <QHash>
#include <QSet>

#include <functional>

using vessar::db::Params;
using vessar::db::Session;

namespace vessar::accounts {

namespace {

// The refusal texts are narrow literals holding Cyrillic, so they have to be decoded as UTF-8; a
// Latin-1 conversion would garble them.
AccountRefusal errorRefusal(const char* text)
{
    return {QString::fromUtf8(text), QString::fromUtf8(texts::kCaptionError), false};
}

// Sets the information flag, so the message box shows the information icon. The checks use it for
// rules that protect the last administrator and the account in use, while plain input mistakes go
// through errorRefusal.
AccountRefusal attentionRefusal(const char* text)
{
    return {QString::fromUtf8(text), QString::fromUtf8(texts::kCaptionAttention), true};
}

// Compares letter case too, unlike the login-taken check. The result points into the caller's
// vector, so it stays valid only while that vector lives unchanged; nullptr means that no row has
// this login.
const OperatorAccount* findExact(const QVector<OperatorAccount>& accounts, const QString& login)
{
    for (const OperatorAccount& a : accounts)
        if (a.u_login == login)
            return &a;
    return nullptr;
}

// The same digest goes into u_pass on add and save and into the session's credentials. Changing
// its form in one place would make the stored and the held value differ.
QString passwordDigest(const QString& password) { return Md5DigestToHex(Md5OfText(password)); }

} // namespace

QString AccountNotFoundText(const QString& login)
{
    return QStringLiteral("Учетная запись \"%1\" не найдена. Возможно, она была удалена с другого рабочего места.")
        .arg(login);
}

// ---- Rights texts ----------------------------------------------------------------------------

QString ComposeDeviceList(bool allDevices, const QString& keptIds)
{
    // Decoding and encoding again normalises the kept text: "A1, ,B2" loses its blank part and
    // comes back as "A1,B2,".
    return allDevices ? QString() : EncodeDeviceList(DecodeDeviceList(keptIds));
}

QString ComposeObserverScope(int scope, const QString& personIds)
{
    // Without ids, or for a scope that names nobody, the text stays empty instead of becoming a
    // bare "1|" or "2|" prefix.
    if (personIds.isEmpty() || !ObserverScopeNamesPersons(scope))
        return {};
    return QString::number(scope) + QLatin1Char('|') + personIds;
}

bool ObserverScopeLacksPersons(const AccountRightsBoxes& b)
{
    // All three conditions must hold. "All except listed" with nobody listed passes, since leaving
    // nobody out means the same as everybody.
    return b.confirmMode != int(ConfirmMode::Never) && b.scope == int(ObserverScopeKind::OnlyListed)
        && b.personIds.isEmpty();
}

AccountRightsTexts ComposeAccountRights(int type, const AccountRightsBoxes& b, bool editPage)
{
    // Starts with four empty texts, and each case fills only what its type uses. The same column
    // changes meaning with the type: u_set2 holds department ids for a personnel officer or
    // analyst, but a schedule id for an observer.
    AccountRightsTexts t;
    switch (type) {
    case OperatorPersonnel:
        t.u_set = EncodeLoadsForbidden(b.loadProhibition == 1);
        t.u_set2 = EncodeDepartmentList(b.departmentIds);
        t.u_dlist = ComposeDeviceList(b.allDevices, b.deviceIds);
        // On the add page b.deleteMode is not read at all, so a value left in it cannot reach the
        // new account.
        if (editPage)
            t.u_set3 = EncodeDeleteArchiveMode(b.deleteMode);
        break;
    case OperatorAnalyst:
        t.u_set2 = EncodeDepartmentList(b.departmentIds);
        t.u_dlist = ComposeDeviceList(b.allDevices, b.deviceIds);
        break;
    case OperatorObserver: {
        ObserverSettings s;
        s.status = b.status;
        s.confirmMode = b.confirmMode;
        s.extraItem = b.extraItem;
        t.u_set = EncodeObserverSettings(s);
        // A schedule chosen earlier may still sit in the boxes after the mode was changed; it is
        // stored only for the two modes that use one.
        if (ConfirmModeUsesSchedule(b.confirmMode))
            t.u_set2 = b.scheduleId;
        t.u_set3 = ComposeObserverScope(b.scope, b.personIds);
        break;
    }
    default:
        break;
    }
    return t;
}

// ---- Checks ----------------------------------------------------------------------------------

bool IsAccountInUse(const QString& login, const QString& currentOperator)
{
    // The test for an empty login matters when currentOperator is empty as well: two empty texts
    // compare equal, and "no account" would then count as the account in use.
    return !login.isEmpty() && login.compare(currentOperator, Qt::CaseInsensitive) == 0;
}

std::optional<AccountRefusal> CheckNewAccount(const AccountEdit& e, const QVector<OperatorAccount>& accounts)
{
    using namespace texts;
    // The first rule that fails returns, so the order of these tests decides which message the
    // operator sees when several things are wrong.
    if (e.login.isEmpty())
        return errorRefusal(kEmptyLogin);
    if (AccountLoginTaken(accounts, e.login))
        return errorRefusal(kLoginTaken);
    // A key is optional. An empty one skips both tests, so many accounts can be without a key and
    // not collide.
    if (!e.key.isEmpty()) {
        if (AccountKeyTooShort(e.key))
            return errorRefusal(kKeyTooShort);
        if (AccountKeyTaken(accounts, e.key))
            return errorRefusal(kKeyTaken);
    }
    if (e.password != e.confirmation)
        return errorRefusal(kPasswordMismatch);
    if (!IsValidLoginText(e.login))
        return errorRefusal(kInvalidLogin);
    // The login has passed by now, so this failure comes from the password, although the message
    // names both.
    if (!IsValidLoginText(e.password))
        return errorRefusal(kInvalidLoginOrPassword);
    // Needs its own test because IsValidLoginText accepts an empty text.
    if (e.password.isEmpty())
        return errorRefusal(kEmptyPassword);
    if (e.scopeLacksPersons)
        return errorRefusal(kNoPersonsChosen);
    return std::nullopt;
}

std::optional<AccountRefusal> CheckChangedAccount(const AccountEdit& e, const QVector<OperatorAccount>& accounts,
                                                  const QString& currentOperator)
{
    using namespace texts;
    // An empty oldLogin also has to stop here because the "taken" tests below treat it as "leave
    // out no row".
    if (e.oldLogin.isEmpty())
        return errorRefusal(kNothingSelected);
    if (e.login.isEmpty())
        return errorRefusal(kEmptyLogin);
    // Passing oldLogin leaves the edited row out of the comparison; otherwise each save that keeps
    // the login would be refused as a duplicate of itself.
    if (AccountLoginTaken(accounts, e.login, e.oldLogin))
        return errorRefusal(kLoginTaken);
    if (!e.key.isEmpty()) {
        if (AccountKeyTooShort(e.key))
            return errorRefusal(kKeyTooShort);
        if (AccountKeyTaken(accounts, e.key, e.oldLogin))
            return errorRefusal(kKeyTaken);
    }
    // Both fields hold the placeholder while the password is untouched, so they match. Typing into
    // just one of them ends here as a mismatch.
    if (e.password != e.confirmation)
        return errorRefusal(kPasswordMismatch);
    // The placeholder contains square brackets, which IsValidLoginText rejects. Without this
    // exemption a save that keeps the password would be refused for invalid characters.
    const bool newPassword = e.password != QLatin1String(kOldPassPlaceholder);
    if (!IsValidLoginText(e.login) || (newPassword && !IsValidLoginText(e.password)))
        return errorRefusal(kInvalidLoginOrPassword);
    if (newPassword && e.password.isEmpty())
        return errorRefusal(kEmptyPassword);
    // Comes before the test of the own type, so a sole administrator changing their own type is
    // told about the missing administrator.
    if (LeavesNoAdministrator(accounts, e.oldLogin, e.type))
        return attentionRefusal(kNoAdministratorLeft);
    // Looks at the login the row has now, not the new one, since renaming the account in use is
    // allowed and only a change of its type is refused. The stored type comes from the freshly
    // loaded list.
    if (IsAccountInUse(e.oldLogin, currentOperator)) {
        const OperatorAccount* own = findExact(accounts, e.oldLogin);
        if (own && own->u_type != e.type)
            return attentionRefusal(kOwnTypeChange);
    }
    if (e.scopeLacksPersons)
        return errorRefusal(kNoPersonsChosen);
    return std::nullopt;
}

std::optional<AccountRefusal> CheckDeletedAccount(const QString& login, const QVector<OperatorAccount>& accounts,
                                                  const QString& currentOperator)
{
    using namespace texts;
    if (login.isEmpty())
        return errorRefusal(kNothingSelected);
    // Tested before the administrator rule, so a sole administrator deleting the own account gets
    // the message about the account in use.
    if (IsAccountInUse(login, currentOperator))
        return attentionRefusal(kOwnDelete);
    // Type 0 stands for "no longer an administrator", which lets the rule for a type change serve
    // for a deletion too.
    if (LeavesNoAdministrator(accounts, login, 0))
        return attentionRefusal(kNoAdministratorLeft);
    return std::nullopt;
}

// ---- Writes ----------------------------------------------------------------------------------

QString AccountAddedJournalText(const QString& login)
{
    return QStringLiteral("Добавлена новая учетная запись \"") + login + QLatin1Char('"');
}

QString AccountChangedJournalText(const QString& newLogin, const QString& oldLogin)
{
    // The new login comes first and the old one in brackets. A save without a rename names the
    // same login twice.
    return QStringLiteral("Изменена учетная запись \"") + newLogin + QStringLiteral("\" (старое имя \"") + oldLogin
        + QStringLiteral("\")");
}

QString AccountDeletedJournalText(const QString& login)
{
    return QStringLiteral("Удалена учетная запись \"") + login + QLatin1Char('"');
}

AccountWriteResult AddOperatorAccount(Session& session, const AccountEdit& e)
{
    // Opened before the accounts are read, so the list that is checked and the rows that are
    // written belong to one transaction.
    vessar::db::Transaction tr(session);
    const QVector<OperatorAccount> accounts = LoadOperatorAccounts(session);
    if (auto refusal = CheckNewAccount(e, accounts))
        return {refusal, false};

    DbExec(session,
           QStringLiteral("INSERT INTO fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_key, u_dlist)  "
                          "VALUES (:u_l,:u_p,:u_t,:set,:set2,:set3,:key,:u_dlist)"),
           {{QStringLiteral("u_l"), e.login},
            {QStringLiteral("u_p"), passwordDigest(e.password)},
            {QStringLiteral("u_t"), e.type},
            {QStringLiteral("set"), e.rights.u_set},
            {QStringLiteral("set2"), e.rights.u_set2},
            {QStringLiteral("set3"), e.rights.u_set3},
            {QStringLiteral("key"), e.key},
            {QStringLiteral("u_dlist"), e.rights.u_dlist}});
    // The INSERT does not name u_dvsr, so the rights follow in a second statement that finds the
    // new row by its login. An empty text means all rights and needs no record.
    if (e.type == OperatorObserver && e.rightsEdited && !e.rightsText.isEmpty()) {
        DbExec(session, QStringLiteral("UPDATE fb_uzp SET u_dvsr=:data WHERE u_login=:login"),
               {{QStringLiteral("data"), DeviceRightsTextToBlob(e.rightsText)}, {QStringLiteral("login"), e.login}});
    }
    // Written inside the transaction, so the account and its journal row are committed together or
    // not at all.
    WriteJournalRow(session, AccountAddedJournalText(e.login), 1);
    tr.commit();
    return {};
}

AccountWriteResult SaveOperatorAccount(Session& session, const AccountEdit& edit)
{
    vessar::db::Transaction tr(session);
    const QVector<OperatorAccount> accounts = LoadOperatorAccounts(session);
    // A working copy, because the edit is const and its type and rights may be replaced by the
    // stored ones below.
    AccountEdit e = edit;
    // Must run before the check: the administrator and own-type rules compare e.type, and a 0 left
    // in it would look like a change of type. Taking the four rights texts along keeps the UPDATE
    // below from blanking them. If the row is gone, the type stays 0 and the save is refused
    // further down.
    if (e.type <= 0) {
        if (const OperatorAccount* stored = findExact(accounts, e.oldLogin)) {
            e.type = stored->u_type;
            e.rights = {stored->u_set, stored->u_set2, stored->u_set3, stored->u_dlist};
        }
    }
    if (auto refusal = CheckChangedAccount(e, accounts, vessar::session::state().operatorLogin()))
        return {refusal, false};
    // Catches a row that vanished after the page was filled, before anything is written. It
    // follows the checks, so mistakes in the input are reported first.
    if (!findExact(accounts, e.oldLogin))
        return {AccountRefusal{AccountNotFoundText(e.oldLogin), QString::fromUtf8(texts::kCaptionError), false},
                false};

    // Has to precede the main UPDATE: that one may rename the row, and a WHERE on oldLogin would
    // then find nothing. When the rights window was not applied, u_dvsr keeps its stored value.
    if (e.type == OperatorObserver && e.rightsEdited) {
        if (e.rightsText.isEmpty()) {
            DbExec(session, QStringLiteral("UPDATE fb_uzp SET u_dvsr=null WHERE u_login=:login"),
                   {{QStringLiteral("login"), e.oldLogin}});
        } else {
            DbExec(session, QStringLiteral("UPDATE fb_uzp SET u_dvsr=:data WHERE u_login=:login"),
                   {{QStringLiteral("data"), DeviceRightsTextToBlob(e.rightsText)},
                    {QStringLiteral("login"), e.oldLogin}});
        }
    }

    // Both logins are bound under separate names: u_l is the value to store and u_lo finds the
    // row. For an unchanged login they hold the same text.
    Params p{{QStringLiteral("u_l"), e.login},
             {QStringLiteral("u_t"), e.type},
             {QStringLiteral("set"), e.rights.u_set},
             {QStringLiteral("set2"), e.rights.u_set2},
             {QStringLiteral("set3"), e.rights.u_set3},
             {QStringLiteral("key"), e.key},
             {QStringLiteral("u_dlist"), e.rights.u_dlist},
             {QStringLiteral("u_lo"), e.oldLogin}};
    QString sql;
    const bool newPassword = e.password != QLatin1String(kOldPassPlaceholder);
    // Two statements instead of one, so that an untouched password leaves u_pass out of the UPDATE
    // entirely. The parameter u_p is added only in the branch whose SQL names it.
    if (newPassword) {
        sql = QStringLiteral("UPDATE fb_uzp SET u_login=:u_l,u_pass=:u_p,u_type=:u_t,u_set=:set,u_set2=:set2,"
                             "u_set3=:set3,u_key=:key,u_dlist=:u_dlist WHERE u_login=:u_lo");
        p.set(QStringLiteral("u_p"), passwordDigest(e.password));
    } else {
        sql = QStringLiteral("UPDATE fb_uzp SET u_login=:u_l,u_type=:u_t,u_set=:set,u_set2=:set2,u_set3=:set3,"
                             "u_key=:key,u_dlist=:u_dlist WHERE u_login=:u_lo");
    }
    // Any row count but 1 leaves before the commit, so the u_dvsr change made above is not
    // committed either.
    if (DbExec(session, sql, p) != 1)
        return {AccountRefusal{AccountNotFoundText(e.oldLogin), QString::fromUtf8(texts::kCaptionError), false},
                false};
    WriteJournalRow(session, AccountChangedJournalText(e.login, e.oldLogin), 1);
    tr.commit();

    // The session logs in again (keep-alive, event link, a forgotten access key) with what it holds,
    // so the account in use takes its new login and new password digest together; an old digest
    // would leave the station offline until the program is restarted.
    AccountWriteResult result;
    SessionState& current = vessar::session::state();
    const auto [login, passHash] = current.operatorCredentials();
    if (IsAccountInUse(e.oldLogin, login)) {
        // This comparison respects letter case while IsAccountInUse does not, so a change from
        // "desk" to "Desk" also counts as a rename.
        result.operatorRenamed = e.login != login;
        // Login and digest are set in one call; without a new password the digest read just above
        // is handed back unchanged.
        current.setOperatorCredentials(e.login, newPassword ? passwordDigest(e.password) : passHash);
    }
    return result;
}

AccountWriteResult DeleteOperatorAccount(Session& session, const QString& login)
{
    vessar::db::Transaction tr(session);
    const QVector<OperatorAccount> accounts = LoadOperatorAccounts(session);
    if (auto refusal = CheckDeletedAccount(login, accounts, vessar::session::state().operatorLogin()))
        return {refusal, false};
    // The check does not test whether the row exists. The number of deleted rows does: 0 means the
    // account was already gone, and neither the journal row nor the commit is reached.
    if (DbExec(session, QStringLiteral("DELETE FROM fb_uzp WHERE u_login=:u_l"), {{QStringLiteral("u_l"), login}})
        != 1)
        return {AccountRefusal{AccountNotFoundText(login), QString::fromUtf8(texts::kCaptionError), false},
                false};
    WriteJournalRow(session, AccountDeletedJournalText(login), 1);
    tr.commit();
    return {};
}

// ---- Reads -----------------------------------------------------------------------------------

QString DeviceItemText(const QString& id, const QString& name)
{
    return QLatin1Char('[') + FormatMac(id) + QStringLiteral("] ") + name;
}

QVector<ControllerItem> LoadControllerItems(Session& session)
{
    const vessar::db::Result r = DbQuery(session, QStringLiteral("SELECT id,name FROM fb_dvs ORDER BY ") + vessar::db::RussianOrder(QStringLiteral("name")));
    QVector<ControllerItem> out;
    out.reserve(r.size());
    for (int i = 0; i < r.size(); ++i) {
        ControllerItem c;
        // Trimmed because DeviceListItems compares it with ids that DecodeDeviceList has trimmed
        // as well; padding on one side would prevent a match.
        c.id = r.value(i, 0).toString().trimmed();
        c.name = r.value(i, 1).toString();
        c.text = DeviceItemText(c.id, c.name);
        out.push_back(c);
    }
    return out;
}

QVector<ControllerItem> DeviceListItems(const QVector<ControllerItem>& all, const QString& uDlist)
{
    const QStringList ids = DecodeDeviceList(uDlist);
    QVector<ControllerItem> out;
    // Walks the controllers rather than the ids, so the result keeps the order of `all`, an id
    // repeated in the text yields no second item, and an id without a controller yields none.
    for (const ControllerItem& c : all)
        if (!c.id.isEmpty() && ids.contains(c.id, Qt::CaseInsensitive))
            out.push_back(c);
    return out;
}

QString LoadAccountDeviceList(Session& session, const QString& login)
{
    return DbScalar(session, QStringLiteral("SELECT u_dlist FROM FB_UZP where u_login=:login"),
                    {{QStringLiteral("login"), login}})
        .toString();
}

QVector<DeviceRights> LoadAccountDeviceRights(Session& session, const QString& login)
{
    const QVariant blob = DbScalar(session, QStringLiteral("SELECT u_dvsr FROM fb_uzp WHERE u_login=:login"),
                                   {{QStringLiteral("login"), login}});
    // Records are read whole (8 bytes each), so an id is never matched across two records.
    return DecodeDeviceRights(blob.toByteArray());
}

QVector<DepartmentNode> LoadDepartmentTree(Session& session)
{
    // One query; the children of each department in the order the server returns them.
    const vessar::db::Result r = DbQuery(session, QStringLiteral("SELECT id,parent,name FROM fb_pod"));
    // Parallel to the result rows: position i in both lists is row i, and the placements refer to
    // departments by that row number.
    QVector<QString> ids, parents;
    for (int i = 0; i < r.size(); ++i) {
        ids.push_back(r.value(i, 0).toString());
        parents.push_back(r.value(i, 1).toString());
    }
    // Nodes are built bottom-up: a placement's parent always comes before it, so walking the
    // placements backwards finishes every child list before its parent is attached.
    const QVector<vessar::mainwindow::TreePlacement> placed =
        vessar::mainwindow::PlaceUnderRoot(ids, parents, QStringLiteral("1001"));
    // Keyed by row number. An entry is a parent still waiting for its turn, with only its children
    // filled in; id and name are added when the walk reaches the parent's own placement.
    QHash<int, DepartmentNode> nodes;
    QVector<DepartmentNode> top;
    for (auto it = placed.crbegin(); it != placed.crend(); ++it) {
        // take() removes the waiting entry and yields an empty node for a department without
        // children. With A in row 0 and B and C in rows 1 and 2 under it, the walk puts C and then
        // B into entry 0, and A finally takes both.
        DepartmentNode node{ids.at(it->row), r.value(it->row, 2).toString(), nodes.take(it->row).children};
        // A negative parentRow marks a department directly under the root. Both branches prepend
        // because the walk runs backwards; appending would reverse the order of siblings.
        if (it->parentRow < 0)
            top.prepend(std::move(node));
        else
            nodes[it->parentRow].children.prepend(std::move(node));
    }
    return top;
}

QVector<DepartmentItem> LoadAccountDepartments(Session& session, const QString& uSet2)
{
    QVector<DepartmentItem> out;
    // The parts are not trimmed, so an id with a space beside it has 14 characters and is skipped
    // by the length test.
    for (const QString& id : uSet2.split(QLatin1Char(','))) {
        if (id.size() != 13)
            continue;
        // Thirteen characters need not be a number, so the conversion is checked before the value
        // is bound as a numeric id.
        bool ok = false;
        const qlonglong number = id.toLongLong(&ok);
        if (!ok || number <= 0)
            continue;
        const QString name = DbScalar(session, QStringLiteral("SELECT name FROM FB_POD WHERE id=:id"),
                                      {{QStringLiteral("id"), number}})
                                 .toString();
        // An empty name covers both a department that no longer exists and one without a name;
        // neither gets an item.
        if (!name.isEmpty())
            out.push_back({id, name});
    }
    return out;
}

QVector<ScheduleItem> LoadReportSchedules(Session& session)
{
    // Newest year first, then by name within a year. The year is read as the third column and put
    // in front of the name in the item text.
    const vessar::db::Result r =
        DbQuery(session, QStringLiteral("SELECT id,name,vyear FROM FB_GRA_R ORDER BY vyear desc, ") + vessar::db::RussianOrder(QStringLiteral("name")));
    QVector<ScheduleItem> out;
    out.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        out.push_back({r.value(i, 0).toString(),
                       QLatin1Char('[') + r.value(i, 2).toString() + QStringLiteral("] ") + r.value(i, 1).toString()});
    return out;
}

// Equals the number of ids when each is followed by a comma: "a,b," gives 2, while "a,b" gives 1.
int CountCommas(const QString& text) { return int(text.count(QLatin1Char(','))); }

} // namespace vessar::accounts
