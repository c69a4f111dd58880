/*
 * Collects the data for new or changed Trassir cameras in one dialog with three stacked panels.
 * Adding goes from openAdd through onNext, which asks the server for its channels, to showChannels
 * and onAdd; editing goes from openEdit straight to onChange. Nothing is stored here: the results
 * leave through the callbacks added and edited, which the owner must set before the window is
 * used. m_busy allows one channel request at a time, and m_known and m_row hold what the caller
 * passed in for the current mode.
 */
#include "video/ui/trassircamerawindow.h"

#include "platform/dialogs/messages.h"
#include "platform/text/timeidsource.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vessar::video {

namespace {

// The range keeps the value within 16 bits, which the cast to quint16 in onNext relies on.
QSpinBox* portBox(QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(1, 65535);
    s->setValue(8080);
    return s;
}

// Read-only for the operator, though code may still set the text, as openEdit does.
QLineEdit* adminLogin(QWidget* parent)
{
    auto* e = new QLineEdit(QStringLiteral("Admin"), parent);
    e->setReadOnly(true);
    return e;
}

} // namespace

// The order in which the panels are added fixes their indexes, which the other methods use as
// plain numbers: 0 for server access, 1 for the channel list, 2 for editing.
TrassirCameraWindow::TrassirCameraWindow(QWidget* parent) : QDialog(parent), m_client(new TrassirClient(this))
{
    setObjectName(QStringLiteral("TForm62"));
    auto* lay = new QVBoxLayout(this);
    panels = new QStackedWidget(this);
    lay->addWidget(panels);

    auto* p1 = new QWidget(panels);
    auto* f1 = new QFormLayout(p1);
    serverEdit = new QLineEdit(QStringLiteral("localhost"), p1);
    portSpin = portBox(p1);
    loginEdit = adminLogin(p1);
    passEdit = new QLineEdit(p1);
    passEdit->setEchoMode(QLineEdit::Password);
    f1->addRow(QStringLiteral("Сервер СВН Trassir:"), serverEdit);
    f1->addRow(QStringLiteral("Порт:"), portSpin);
    f1->addRow(QStringLiteral("Логин:"), loginEdit);
    f1->addRow(QStringLiteral("Пароль:"), passEdit);
    nextButton = new QPushButton(QStringLiteral("Далее"), p1);
    auto* r1 = new QHBoxLayout;
    r1->addStretch(1);
    r1->addWidget(nextButton);
    f1->addRow(r1);
    panels->addWidget(p1);

    auto* p2 = new QWidget(panels);
    auto* v2 = new QVBoxLayout(p2);
    v2->addWidget(new QLabel(QStringLiteral("Список камер доступных для добавления:"), p2));
    channelList = new QListWidget(p2);
    v2->addWidget(channelList, 1);
    addButton = new QPushButton(QStringLiteral("Добавить"), p2);
    auto* cancel2 = new QPushButton(QStringLiteral("Отмена"), p2);
    auto* r2 = new QHBoxLayout;
    r2->addStretch(1);
    r2->addWidget(addButton);
    r2->addWidget(cancel2);
    v2->addLayout(r2);
    panels->addWidget(p2);

    auto* p3 = new QWidget(panels);
    auto* f3 = new QFormLayout(p3);
    editName = new QLineEdit(p3);
    editServer = new QLineEdit(p3);
    editPort = portBox(p3);
    editLogin = adminLogin(p3);
    editPass = new QLineEdit(p3);
    editPass->setEchoMode(QLineEdit::Password);
    editGuid = new QLineEdit(p3);
    editGuid->setReadOnly(true);
    f3->addRow(QStringLiteral("Наименование:"), editName);
    f3->addRow(QStringLiteral("Сервер СВН Trassir:"), editServer);
    f3->addRow(QStringLiteral("Порт:"), editPort);
    f3->addRow(QStringLiteral("Логин:"), editLogin);
    f3->addRow(QStringLiteral("Пароль:"), editPass);
    f3->addRow(QStringLiteral("GUID:"), editGuid);
    changeButton = new QPushButton(QStringLiteral("Изменить"), p3);
    auto* cancel3 = new QPushButton(QStringLiteral("Отмена"), p3);
    auto* r3 = new QHBoxLayout;
    r3->addStretch(1);
    r3->addWidget(changeButton);
    r3->addWidget(cancel3);
    f3->addRow(r3);
    panels->addWidget(p3);

    connect(nextButton, &QPushButton::clicked, this, &TrassirCameraWindow::onNext);
    connect(addButton, &QPushButton::clicked, this, &TrassirCameraWindow::onAdd);
    connect(changeButton, &QPushButton::clicked, this, &TrassirCameraWindow::onChange);
    // Both cancel buttons only reject the dialog, so neither callback runs.
    connect(cancel2, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel3, &QPushButton::clicked, this, &QDialog::reject);
    setWindowModality(Qt::ApplicationModal);
    resize(420, 320);
}

// The server, port and password stay as they were last entered, which helps when several cameras
// are added from one server. The channel list is cleared, so ticks from an earlier round cannot
// come back.
void TrassirCameraWindow::openAdd(const QSet<QString>& known)
{
    setWindowTitle(QStringLiteral("Добавить камеру"));
    m_known = known;
    channelList->clear();
    panels->setCurrentIndex(0);
    nextButton->setEnabled(true);
    show();
    raise();
}

// The whole row is kept in m_row, because the form shows only some of its fields and onChange
// builds its result on that copy.
void TrassirCameraWindow::openEdit(const TrassirRegisterRow& row)
{
    setWindowTitle(QStringLiteral("Редактировать камеру"));
    m_row = row;
    editName->setText(row.name);
    editServer->setText(row.server);
    editPort->setValue(TrassirPortOrDefault(row.port));
    // An empty stored login is shown as "Admin", and onChange reads it back from the field, so
    // pressing the button writes "Admin" into the row.
    editLogin->setText(row.login.isEmpty() ? QStringLiteral("Admin") : row.login);
    editPass->setText(row.pass);
    editGuid->setText(row.guid);
    panels->setCurrentIndex(2);
    show();
    raise();
}

// An empty server or a request still under way ends the call at once. The answer arrives through
// the callback, which puts m_busy and the button back before it looks at the result, so after an
// error the operator is still on the first panel and can try again.
void TrassirCameraWindow::onNext()
{
    if (serverEdit->text().trimmed().isEmpty() || m_busy)
        return;
    const TrassirServer s{serverEdit->text().trimmed(), static_cast<quint16>(portSpin->value()), loginEdit->text(),
                          passEdit->text()};
    m_busy = true;
    nextButton->setEnabled(false);
    // The answer may come after the dialog has been destroyed; the guarded pointer is null then
    // and the callback leaves without touching it.
    QPointer<TrassirCameraWindow> self(this);
    m_client->channels(s, [self](const TrassirChannelList& list) {
        if (!self)
            return;
        self->m_busy = false;
        self->nextButton->setEnabled(true);
        if (!list.error.isEmpty()) {
            vessar::ui::message(list.error, {}, vessar::ui::Icon::Warning, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok,
                                self);
            return;
        }
        self->showChannels(list.body);
    });
}

// Lists the server's channels after filtering them against m_known, each one unticked. The guid
// travels in the item's user data, as the visible text is only the name and onAdd needs both.
void TrassirCameraWindow::showChannels(const QString& body)
{
    panels->setCurrentIndex(1);
    channelList->clear();
    for (const TrassirChannel& c : NewTrassirChannels(ParseTrassirObjects(body), m_known)) {
        auto* item = new QListWidgetItem(c.name, channelList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, c.guid);
    }
}

// Turns each ticked channel into a row with the server access from the first panel. With nothing
// ticked the callback is not called, but the window closes all the same.
void TrassirCameraWindow::onAdd()
{
    QVector<TrassirRegisterRow> rows;
    const qint64 base = vessar::text::MakeTimeId().toLongLong();
    for (int i = 0; i < channelList->count(); ++i) {
        const QListWidgetItem* item = channelList->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        TrassirRegisterRow r;
        r.name = item->text();
        r.guid = item->data(Qt::UserRole).toString();
        r.state = QStringLiteral("n");
        // The list index keeps the ids of one batch apart, since they share one time-based number:
        // with base 1000 and items 0 and 2 ticked, the ids are 1000 and 1002.
        r.id = QString::number(base + i);
        r.server = serverEdit->text().trimmed();
        r.port = QString::number(portSpin->value());
        r.login = loginEdit->text();
        r.pass = passEdit->text();
        rows << r;
    }
    if (added && !rows.isEmpty())
        added(rows);
    accept();
}

// A blank name or server leaves the window open without a message. The server is stored trimmed,
// the name as typed.
void TrassirCameraWindow::onChange()
{
    if (editName->text().trimmed().isEmpty() || editServer->text().trimmed().isEmpty())
        return;
    // Starting from the original row keeps its id, by which the receiver finds the row to replace,
    // and its guid.
    TrassirRegisterRow r = m_row;
    r.name = editName->text();
    r.server = editServer->text().trimmed();
    r.port = QString::number(editPort->value());
    r.login = editLogin->text();
    r.pass = editPass->text();
    // Marks the row as edited; onAdd uses "n" for new rows.
    r.state = QStringLiteral("e");
    if (edited)
        edited(r);
    accept();
}

} // namespace vessar::video
