#pragma once
// What the pages of the accounts section take from the section panel that composes them: the
// panel as the parent of the boxes and the people picker they open, the way a picker window is
// shown, and the login of the grid's selected row. The people picker itself is supplied from
// outside the module (by the people register).
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace vessar::db { class DbError; }

namespace vessar::accounts {

// The people picker in the modes "dops3_add" (add page) and "dops3_change" (edit page), supplied
// by the people register. It starts from the page's person ids (13-character ids one after
// another) and on "Применить" hands the chosen ids, in the same form, and their number to
// `apply`: the page keeps the ids and shows the number on its people button. Until a picker is
// set, the people buttons stay disabled.
using AccountsPeoplePicker =
    std::function<void(const QString& mode, QWidget* accountsPanel, const QString& personIds,
                       const std::function<void(const QString& chosenIds, int count)>& apply)>;
void SetAccountsPeoplePicker(AccountsPeoplePicker picker);
bool HasAccountsPeoplePicker();

class AccountsPageHost {
public:
    AccountsPageHost(QWidget* panel, std::function<QString()> selectedLogin);

    QWidget* panel() const { return m_panel; }
    // How the pickers are shown: by default dialog->exec().
    void SetDialogRunner(std::function<int(QDialog*)> runner);
    int RunDialog(QDialog* dialog) const;
    QString SelectedLogin() const;
    // The people picker in `mode` over the panel, started from `personIds`.
    void PickPeople(const QString& mode, const QString& personIds,
                    const std::function<void(const QString& chosenIds, int count)>& apply) const;

    void ShowRefusal(const QString& text, const QString& caption, bool information) const;
    // Logs a database error and shows it as an error refusal, after whatFailed.
    void ShowDatabaseError(const vessar::db::DbError& e, const QString& whatFailed) const;

private:
    QWidget* m_panel;
    std::function<QString()> m_selectedLogin;
    std::function<int(QDialog*)> m_runner;
};

} // namespace vessar::accounts
