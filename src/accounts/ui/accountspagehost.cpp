/*
 * Gives the account pages their shared services: running dialogs, picking people, the selected
 * login and error boxes. The page host forwards to functions supplied by others, and the people
 * picker is a single one shared by all hosts.
 */
#include "accounts/ui/accountspagehost.h"

#include "platform/db/db.h"
#include "platform/db/operatorerror.h"
#include "platform/dialogs/messages.h"
#include "accounts/accountactions.h"
#include "accounts/log.h"

#include <QDialog>

using vessar::db::DbError;
using namespace vessar::ui;

namespace vessar::accounts {

namespace {

// A function-local static is built on first use, so a picker can be set during start-up whatever
// the order of static initialisation.
AccountsPeoplePicker& peoplePicker()
{
    static AccountsPeoplePicker picker;
    return picker;
}

} // namespace

void SetAccountsPeoplePicker(AccountsPeoplePicker picker) { peoplePicker() = std::move(picker); }

bool HasAccountsPeoplePicker() { return bool(peoplePicker()); }

AccountsPageHost::AccountsPageHost(QWidget* panel, std::function<QString()> selectedLogin)
    : m_panel(panel), m_selectedLogin(std::move(selectedLogin))
{
}

void AccountsPageHost::SetDialogRunner(std::function<int(QDialog*)> runner) { m_runner = std::move(runner); }

int AccountsPageHost::RunDialog(QDialog* dialog) const { return m_runner ? m_runner(dialog) : dialog->exec(); }

QString AccountsPageHost::SelectedLogin() const { return m_selectedLogin(); }

void AccountsPageHost::PickPeople(const QString& mode, const QString& personIds,
                                  const std::function<void(const QString& chosenIds, int count)>& apply) const
{
    // Calling an empty std::function throws std::bad_function_call, so HasAccountsPeoplePicker has
    // to be true before this is reached.
    peoplePicker()(mode, m_panel, personIds, apply);
}

void AccountsPageHost::ShowRefusal(const QString& text, const QString& caption, bool information) const
{
    message(text, caption, information ? Icon::Information : Icon::Critical, {Button::Ok}, Button::Ok, m_panel);
}

void AccountsPageHost::ShowDatabaseError(const DbError& e, const QString& whatFailed) const
{
    // The log gets the database's own message, the operator the text built from it and whatFailed.
    qCWarning(lcAccounts) << "accounts section:" << e.message();
    ShowRefusal(vessar::db::OperatorDbErrorText(e, whatFailed), QString::fromUtf8(texts::kCaptionError), false);
}

} // namespace vessar::accounts
