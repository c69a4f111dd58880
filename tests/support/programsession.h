#pragma once
// What the tests of the whole program and the program's screenshots share: eight further person
// columns for the demo databases, the login through the login window (alone, or as the program's
// start-up shows it), and opening a section by a click on its item of the left menu.
#include "app/programstart.h"
#include "mainwindow/section.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/ui/menubar.h"
#include "session/loginprocess.h"
#include "session/sessionstate.h"
#include "session/ui/logindialog.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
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

// The folders a program started by its own start-up (vessar::app::StartProgram) keeps to itself,
// under `root`: the per-user configuration folder, where start-up finds the settings folder, and
// the runtime folder, where its single-instance lock lies. Programs started by tests at the same
// time, and the operator's own copy, then neither share settings nor stop each other as a second
// copy. Returns the settings folder that start-up settles on (and puts it in the session state).
inline QString UsePrivateProgramFolders(const QString& root)
{
    const QString config = root + QStringLiteral("/config");
    const QString runtime = root + QStringLiteral("/runtime");
    const QString settings = config + QStringLiteral("/Vessar/Client");
    QDir().mkpath(settings);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    vessar::session::state().setSettingsDir(settings);
    return settings;
}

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

// The program's start-up (vessar::app::StartProgram, as main() runs it: locale, settings folder,
// single instance, login, windows) with the operator logging in through the login window it shows
// (see UsePrivateProgramFolders). `status` gets the login window's last status line; a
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

// Clicks a button of the program as the operator does: with the mouse, in its middle. False (and
// no click) when the operator could not: the button is hidden, covered or disabled.
inline bool ClickAsOperator(QAbstractButton* button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    const QPoint middle = button->rect().center();
    if (!button->visibleRegion().contains(middle))
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, middle);
    return true;
}

// Opens the section as the operator does: a click on its group's caption in the left menu when
// that group is closed, then on its item. False when the operator is not offered it.
inline bool OpenSectionByMenu(vessar::mainwindow::MainWindow* window, vessar::mainwindow::Section section)
{
    vessar::ui::MenuBar* menu = window->sectionMenu();
    for (int g = 0; g < menu->GroupCount(); ++g)
        for (int i = 0; i < menu->ItemCount(g); ++i)
            if (menu->ItemSection(g, i) == vessar::mainwindow::SectionNumber(section)) {
                if (!menu->IsGroupVisible(g) || !menu->IsItemVisible(g, i))
                    return false;
                if (menu->OpenedGroup() != g && !ClickAsOperator(menu->GroupButton(g)))
                    return false;
                // The group's items show once its caption is clicked.
                QApplication::processEvents();
                if (!ClickAsOperator(menu->ItemButton(g, i)))
                    return false;
                return window->visibleSection() == vessar::mainwindow::SectionNumber(section);
            }
    return false;
}

} // namespace testsupport
