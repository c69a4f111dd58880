#pragma once
// What the tests of the whole program and the program's screenshots share: eight further person
// columns for the demo databases, the login through the login window, and opening a section by
// its item of the left menu.
#include "mainwindow/section.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/ui/menubar.h"
#include "session/loginprocess.h"
#include "session/ui/logindialog.h"
#include "support/shellfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace testsupport {

// The further person properties DOP5 .. DOP12 (to run after the demo data).
inline constexpr char kFurtherPersonColumnsSql[] = R"SQL(
ALTER TABLE FB_USR ADD DOP5 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP6 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP7 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP8 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP9 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP10 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP11 VARCHAR(254);
ALTER TABLE FB_USR ADD DOP12 VARCHAR(254);
COMMIT;
)SQL";

// The operator logs in through the login window on the server 127.0.0.1 of the session state.
// True when the window ended with OK; else `status` says why.
inline bool LogInThroughTheWindow(const QString& login, const QString& password, QString* status = nullptr)
{
    vessar::session::LoginDialog w;
    w.process()->setTiming({10, 20, 1, 1});
    w.serverBox->setEditText(QStringLiteral("127.0.0.1"));
    w.loginEdit->setText(login);
    w.passwordEdit->setText(password);
    w.okButton->click();
    const bool ended = waitUntil([&] { return !w.process()->running(); });
    if (status)
        *status = ended ? w.statusText() : QStringLiteral("the login did not end");
    return ended && w.result() == QDialog::Accepted;
}

// Opens the section as the operator does, by its item of the left menu; false when the operator
// is not offered it.
inline bool OpenSectionByMenu(vessar::mainwindow::MainWindow* window, vessar::mainwindow::Section section)
{
    vessar::ui::MenuBar* menu = window->sectionMenu();
    for (int g = 0; g < menu->GroupCount(); ++g)
        for (int i = 0; i < menu->ItemCount(g); ++i)
            if (menu->ItemSection(g, i) == vessar::mainwindow::SectionNumber(section)) {
                if (!menu->IsGroupVisible(g) || !menu->IsItemVisible(g, i))
                    return false;
                menu->OpenGroup(g);
                window->onMenuItemClicked(menu->ItemSection(g, i), g, i);
                return window->visibleSection() == vessar::mainwindow::SectionNumber(section);
            }
    return false;
}

} // namespace testsupport
