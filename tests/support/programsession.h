#pragma once
// What the tests of the whole program and the program's screenshots share: eight further person
// columns for the demo databases, the login through the login window (alone, or as the program's
// start-up shows it), and opening a section by its item of the left menu.
#include "app/programstart.h"
#include "mainwindow/section.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/ui/menubar.h"
#include "session/loginprocess.h"
#include "session/ui/logindialog.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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

// Types the server, login and password into the login window and presses "ОК" (the login's pauses
// shortened).
inline void TypeLogin(vessar::session::LoginDialog& w, const QString& login, const QString& password)
{
    w.process()->setTiming({10, 20, 1, 1});
    w.serverBox->setEditText(QStringLiteral("127.0.0.1"));
    w.loginEdit->setText(login);
    w.passwordEdit->setText(password);
    w.okButton->click();
}

// The operator logs in through a login window of its own on the server 127.0.0.1 of the session
// state (without the rest of the start-up). True when the window ended with OK; else `status`
// says why.
inline bool LogInThroughTheWindow(const QString& login, const QString& password, QString* status = nullptr)
{
    vessar::session::LoginDialog w;
    TypeLogin(w, login, password);
    const bool ended = waitUntil([&] { return !w.process()->running(); });
    if (status)
        *status = ended ? w.statusText() : QStringLiteral("the login did not end");
    return ended && w.result() == QDialog::Accepted;
}

// The program's start-up (vessar::app::StartProgram, as main() runs it) with the operator logging
// in through the login window it shows. `status` gets the login window's last status line; a
// refused login ends the start-up (LoginEnded).
inline vessar::app::StartupEnd StartThroughTheLoginWindow(vessar::app::StartedWindows& windows, const QString& login,
                                                          const QString& password, QString* status = nullptr)
{
    QPointer<vessar::session::LoginDialog> typedInto;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<vessar::session::LoginDialog*>(QApplication::activeModalWidget());
        if (w && w == typedInto && !w->process()->running()) {
            // A refused login leaves the window open for another try: the start-up ends here.
            if (status)
                *status = w->statusText();
            w->reject();
            return;
        }
        if (!w || w == typedInto || w->objectName() != QLatin1String("TForm2"))
            return;
        typedInto = w;
        QObject::connect(w, &QDialog::finished, w, [w, status] {
            if (status)
                *status = w->statusText();
        });
        TypeLogin(*w, login, password);
    });
    poll.start();
    return vessar::app::StartProgram(windows);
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
