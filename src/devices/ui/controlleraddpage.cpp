/*
 * Runs the page that adds controllers. A network controller is searched for at a typed address and
 * port, the two other types are picked in a list dialog, and a broadcast search lists controllers
 * whose network settings can be edited or whose address can be copied into the search fields. The
 * broadcast search and the settings change are started by their handlers and completed by slots
 * connected in the constructor. Both put up a wait cursor and disable the section meanwhile, so
 * each start needs exactly one matching release. A controller that was added is shown by refilling
 * the section's device table.
 */
#include "devices/ui/controlleraddpage.h"

#include "devices/controlleradd.h"
#include "devices/devicetable.h"
#include "devices/log.h"
#include "devices/ui/controllersearchdialog.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "devices/ui/ipoctetedit.h"
#include "devices/ui/listedcontrollerdialog.h"
#include "devices/ui/networksettingsdialog.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/dialogs/messages.h"
#include "platform/text/network.h"
#include "platform/ui/grid.h"
#include "platform/ui/menubar.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ui = vessar::ui;

namespace vessar::devices {

namespace {

const QString kError = QStringLiteral("Ошибка");
const QString kSearch = QStringLiteral("Поиск");

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

ControllerAddPage::ControllerAddPage(DevicesSectionPanel* section, QWidget* parent) : QWidget(parent), m_section(section)
{
    setObjectName(QStringLiteral("controllerAddPage"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    auto* typeRow = new QHBoxLayout;
    typeList = new QComboBox(this);
    typeList->setObjectName(QStringLiteral("ComboBox90"));
    typeList->addItems({QStringLiteral("Велмо v.2"), QStringLiteral("Велмо GSM"), QStringLiteral("Велмо CAN")});
    typeRow->addWidget(new QLabel(QStringLiteral("Тип контроллера:"), this));
    typeRow->addWidget(typeList);
    // An empty holder beside the type list; onTypeChosen() moves the search button into it for the
    // types that have no address row.
    m_searchSlot = new QWidget(this);
    auto* slotLayout = new QHBoxLayout(m_searchSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    typeRow->addWidget(m_searchSlot);
    typeRow->addStretch(1);
    l->addLayout(typeRow);

    addressRow = new QWidget(this);
    addressRow->setObjectName(QStringLiteral("pan_ip"));
    auto* ar = new QVBoxLayout(addressRow);
    ar->setContentsMargins(0, 0, 0, 0);
    ar->addWidget(new QLabel(QStringLiteral("Укажите IP-адрес и порт нового контроллера:"), addressRow));
    auto* ipLine = new QHBoxLayout;
    address = new IpOctetEdit({QStringLiteral("Edit110"), QStringLiteral("Edit111"), QStringLiteral("Edit112"), QStringLiteral("Edit113")},
                              {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}, addressRow);
    portEdit = new QSpinBox(addressRow);
    portEdit->setObjectName(QStringLiteral("SpinEdit17"));
    portEdit->setRange(0, 65535);
    portEdit->setValue(kDefaultControllerPort);
    testSignalButton = button(QStringLiteral("Тестовый сигнал"), "AdvGlowButton200", addressRow);
    ipLine->addWidget(address);
    ipLine->addWidget(new QLabel(QStringLiteral("Порт:"), addressRow));
    ipLine->addWidget(portEdit);
    ipLine->addWidget(testSignalButton);
    ipLine->addStretch(1);
    ar->addLayout(ipLine);
    l->addWidget(addressRow);
    searchButton = button(QStringLiteral("Поиск контроллера"), "AdvGlowButton2", this);
    l->addWidget(searchButton, 0, Qt::AlignLeft);
    // Never shown: it only carries the id of the found controller through the steps of
    // onSearchController().
    foundId = new QLineEdit(this);
    foundId->setObjectName(QStringLiteral("Edit114"));
    foundId->hide();

    broadcastGroup = new QGroupBox(QStringLiteral(" Список  доступных для добавления контроллеров (широковещательный поиск)"), this);
    broadcastGroup->setObjectName(QStringLiteral("GroupBox14"));
    auto* gl = new QVBoxLayout(broadcastGroup);
    auto* bl = new QHBoxLayout;
    broadcastButton = button(QStringLiteral("Обновить"), "AdvGlowButton51", broadcastGroup);
    editButton = button(QStringLiteral("Редактировать выбранный контроллер"), "AdvGlowButton151", broadcastGroup);
    copyButton = button(QStringLiteral("Подставить IP-адрес выбранного контроллера в окно поиска"), "AdvGlowButton154", broadcastGroup);
    for (QPushButton* b : {broadcastButton, editButton, copyButton})
        bl->addWidget(b);
    bl->addStretch(1);
    gl->addLayout(bl);
    broadcastList = new ui::StringGrid(broadcastGroup);
    broadcastList->setObjectName(QStringLiteral("AdvStringGrid29"));
    broadcastList->SetHeaders({QStringLiteral("MAC"), QStringLiteral("IP"), QStringLiteral("Маска"), QStringLiteral("Шлюз")});
    broadcastList->SetColWidth(0, 150);
    broadcastList->SetColWidth(1, 120);
    broadcastList->SetColWidth(2, 120);
    broadcastList->SetStretchLastColumn(true);
    gl->addWidget(broadcastList, 1);
    broadcastProgress = new QProgressBar(broadcastGroup);
    broadcastProgress->setObjectName(QStringLiteral("ProgressBar1"));
    broadcastProgress->setRange(0, broadcastTiming().searchSeconds);
    broadcastProgress->hide();
    gl->addWidget(broadcastProgress);
    l->addWidget(broadcastGroup, 1);

    broadcastRun = new BroadcastSearchRun(this);
    changeRun = new NetworkChangeRun(this);
    // activated reports the operator's choice only, not a change made by code, so the first layout
    // is set up by the direct call at the end of the constructor.
    connect(typeList, &QComboBox::activated, this, &ControllerAddPage::onTypeChosen);
    connect(testSignalButton, &QPushButton::clicked, this, &ControllerAddPage::onTestSignal);
    connect(searchButton, &QPushButton::clicked, this, &ControllerAddPage::onSearchController);
    connect(broadcastButton, &QPushButton::clicked, this, &ControllerAddPage::onBroadcastSearch);
    connect(editButton, &QPushButton::clicked, this, &ControllerAddPage::onEditNetworkSettings);
    connect(broadcastList, &ui::StringGrid::cellDoubleClicked, this, [this](int, int) { onEditNetworkSettings(); });
    connect(copyButton, &QPushButton::clicked, this, &ControllerAddPage::onCopyAddress);
    // The first column holds the id in its MAC form. It serves as the key of the row: the change
    // slot below finds the row by it, and onEditNetworkSettings() turns it back into the id.
    connect(broadcastRun, &BroadcastSearchRun::controllerFound, this, [this](const BroadcastController& c) {
        broadcastList->AddRow({vessar::text::FormatMac(c.id), c.ip, c.mask, c.gateway});
    });
    // Seconds past the end of the range are dropped and the bar keeps its last value.
    connect(broadcastRun, &BroadcastSearchRun::progress, broadcastProgress, [this](int s) {
        if (s <= broadcastProgress->maximum())
            broadcastProgress->setValue(s);
    });
    // Releases the busy state that onBroadcastSearch() entered. A start that fails is released
    // there, so a single search must not go through both places.
    connect(broadcastRun, &BroadcastSearchRun::finished, this, [this] {
        broadcastProgress->hide();
        setBusy(false);
    });
    // Releases the cursor and the section first, so that the message boxes below do not open under
    // a wait cursor.
    connect(changeRun, &NetworkChangeRun::finished, this, [this](NetworkChangeRun::End end) {
        QApplication::restoreOverrideCursor();
        if (m_section)
            m_section->setEnabled(true);
        if (end == NetworkChangeRun::End::Failed) {
            ui::message(changeRun->message(), kError, ui::Icon::Critical);
            return;
        }
        if (end == NetworkChangeRun::End::Changed) {
            // The row takes the values the controller answered with, not those typed in the
            // dialog. Rows count from 1 because row 0 holds the heads; a controller that is no
            // longer listed changes nothing.
            const BroadcastController c = changeRun->answered();
            const int row = broadcastList->FindRow(0, vessar::text::FormatMac(c.id));
            if (row > 0) {
                broadcastList->SetCells(1, row, c.ip);
                broadcastList->SetCells(2, row, c.mask);
                broadcastList->SetCells(3, row, c.gateway);
            }
        }
        ui::message(changeRun->message(), QString(), ui::Icon::None);
    });
    onTypeChosen(0);
}

// The dialog is made on first use and kept. By then the page sits in its final window, so window()
// gives the right parent, which it could not be relied on to do in the constructor. The list and
// network dialogs follow the same pattern.
ControllerSearchDialog* ControllerAddPage::searchWindow()
{
    if (!m_searchWindow)
        m_searchWindow = new ControllerSearchDialog(window());
    return m_searchWindow;
}

ListedControllerDialog* ControllerAddPage::listWindow()
{
    if (!m_listWindow)
        m_listWindow = new ListedControllerDialog(window());
    return m_listWindow;
}

NetworkSettingsDialog* ControllerAddPage::networkWindow()
{
    if (!m_networkWindow)
        m_networkWindow = new NetworkSettingsDialog(window());
    return m_networkWindow;
}

// Position 0 is the network type; the others have neither an address row nor a broadcast list.
// Choosing the network type also empties the broadcast list, so results of an earlier search do
// not survive the choice.
void ControllerAddPage::onTypeChosen(int index)
{
    const bool network = index == 0;
    addressRow->setVisible(network);
    broadcastGroup->setVisible(network);
    if (network)
        broadcastList->Clear();
    // The search button sits below the address row for a network controller, beside the type
    // list otherwise.
    auto* main = static_cast<QVBoxLayout*>(layout());
    if (network) {
        // On the call from the constructor the button is not in the slot yet, and removing it from
        // there has no effect.
        m_searchSlot->layout()->removeWidget(searchButton);
        main->insertWidget(main->indexOf(addressRow) + 1, searchButton, 0, Qt::AlignLeft);
    } else {
        main->removeWidget(searchButton);
        m_searchSlot->layout()->addWidget(searchButton);
    }
    // Qt hides a widget when its parent changes, and each move between the page and the slot
    // changes the button's parent.
    searchButton->show();
}

// Gives true if the four octets are valid. The port is put through AddPort() and written back to
// the field first, so the operator sees the number that will be used, and *port is set even when
// the result is false. A wrong octet gets the focus after the message.
bool ControllerAddPage::checkAddress(int* port)
{
    *port = AddPort(portEdit->text());
    portEdit->setValue(*port);
    const int bad = FirstInvalidOctet(address->octets());
    if (bad >= 0) {
        ui::message(QStringLiteral("Неверный IP-адрес."), kError, ui::Icon::Critical);
        address->focusOctet(bad);
        return false;
    }
    return true;
}

// Sends "beep_ip" with the address and port, separated by bars, without first looking the
// controller up in the device list. Three failures are told apart: no connection, an error text
// from the server, which is shown as it came, and a command that was not sent and brought no text,
// which is reported as a busy server.
void ControllerAddPage::onTestSignal()
{
    int port = 0;
    if (!checkAddress(&port))
        return;
    vessar::session::jsonansw answ;
    const auto sent = vessar::session::ExecServerCommand(QStringLiteral("beep_ip|") + address->text() + QLatin1Char('|') + QString::number(port),
                                                         false, QString(), answ, 0);
    // What the controller did is not reported; a signal that never left is.
    if (sent == vessar::session::ExecResult::Offline)
        ui::message(QStringLiteral("Связь с сервером отсутствует."), kError, ui::Icon::Critical);
    else if (sent != vessar::session::ExecResult::Sent || !answ.error.isEmpty())
        ui::message(QStringLiteral("Тестовый сигнал не отправлен: ") + (answ.error.isEmpty() ? QStringLiteral("сервер занят") : answ.error),
                    kError, ui::Icon::Critical);
}

// The mode is the position in the type list: 1 for GSM, otherwise CAN. Both share one dialog, so
// its mode, title and column heads are set before each opening. Cancelling leaves the device table
// as it was.
void ControllerAddPage::addListed(int mode)
{
    ListedControllerDialog* w = listWindow();
    if (mode == 1)
        w->setMode(ListMode::Gsm, QStringLiteral("Добавить GSM контроллер"), QStringLiteral("GPRS IP"), QStringLiteral("Время подключения"));
    else
        w->setMode(ListMode::Can, QStringLiteral("Добавить CAN контроллер"), QStringLiteral("Порт"), QStringLiteral("Шина"));
    if (w->exec() != QDialog::Accepted)
        return;
    if (m_section)
        m_section->FillDeviceTable(w->addedId(), true);
    ui::message(QStringLiteral("Контроллер успешно добавлен!"), QStringLiteral("Добавить новый контроллер"), ui::Icon::Information);
}

// Opens the edit page at the controller with this id. The table is refilled before the row is
// looked up, since a controller just added gets its row only then. With an empty id, or one that
// is not in the table, the table is still refilled and the page opened, but no row is chosen.
void ControllerAddPage::showFound(const QString& id)
{
    if (!m_section)
        return;
    m_section->FillDeviceTable(QString(), true);
    m_section->pager->showPage(DevicePage::Edit);
    const int row = id.isEmpty() ? -1 : m_section->grid->FindRow(ColMac, vessar::text::FormatMac(id));
    if (row > 0) {
        m_section->pager->EnableSchemeMembershipEditors(true);
        m_section->grid->SetRow(row);
        m_section->onGridRowChanged(row);
    }
}

// Adds a controller of the chosen type. The server connection is checked first, for the listed
// types too. For a network controller the steps are: check the address, make sure it is free,
// search, read the new id, offer the two-point mode, then show the controller in the table.
void ControllerAddPage::onSearchController()
{
    if (vessar::session::state().serverOffline()) {
        ui::message(QStringLiteral("Связь с сервером отсутствует."), kError, ui::Icon::Critical);
        return;
    }
    if (typeList->currentIndex() == 1 || typeList->currentIndex() == 2) {
        addListed(typeList->currentIndex());
        return;
    }
    const int port = AddPort(portEdit->text());
    portEdit->setValue(port);
    const QStringList octets = address->octets();
    bool virt = false;
    // This address stands for a request for a virtual controller, confirmed with "No" as the
    // default. It is tested before the octets are validated, because a virtual controller skips
    // both that check and the search for a duplicate.
    if (IsBroadcastAddress(octets)) {
        if (ui::message(QStringLiteral("Вы действительно хотите добавить виртуальный контроллер?"), QStringLiteral("Виртуальный контроллер"),
                        ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
            != ui::Button::Yes)
            return;
        virt = true;
    }
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    const QString ipHex = virt ? QString() : AddressHex(octets);
    if (!virt) {
        const int bad = FirstInvalidOctet(octets);
        if (bad >= 0) {
            ui::message(QStringLiteral("Неверный IP-адрес."), kError, ui::Icon::Critical);
            address->focusOctet(bad);
            return;
        }
        try {
            // Address and port are compared as a pair, so a second controller may share the
            // address if its port differs. If the look-up fails the search is not started, as a
            // duplicate could not be ruled out.
            if (!ControllerAtAddress(db, ipHex, port).isEmpty()) {
                ui::message(QStringLiteral("Контроллер с таким IP-адресом и номером порта уже есть в списке."), kError, ui::Icon::Critical);
                return;
            }
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcDevices) << "address look-up failed:" << e.message();
            ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось проверить адрес")), kError, ui::Icon::Critical);
            return;
        }
    }
    ControllerSearchDialog* search = searchWindow();
    search->setTarget(address->text(), port);
    foundId->clear();
    // Any ending other than acceptance, closing the dialog included, is reported as not found.
    if (search->exec() != QDialog::Accepted) {
        ui::message(QStringLiteral("Контроллер не найден."), kSearch, ui::Icon::Information);
        return;
    }
    bool secondMade = false;
    try {
        // The dialog supplies the id of a virtual controller. A real one is read from the
        // database: the same address and port gave nothing before the search, so an entry there
        // now is the one the search brought.
        if (virt)
            foundId->setText(search->virtualId());
        else
            foundId->setText(ControllerAtAddress(db, ipHex, port));
        const QString id = foundId->text();
        // The order matters: the question is put only when an id was found and that controller
        // offers the mode. "No" is the default and leaves it with a single point.
        if (!id.isEmpty() && OffersTwoPointMode(id)
            && ui::message(QStringLiteral("Найденный контроллер может работать в режиме двух точек прохода. Включить данный режим?"), kSearch,
                           ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No)
                == ui::Button::Yes) {
            vessar::session::jsonansw answ;
            vessar::session::ExecServerCommand(QStringLiteral("setmode|2|") + id, true, id, answ, 59);
            vessar::session::jsonansw fill;
            // Only the answer "01" counts as success. Otherwise the entry just found is removed
            // again, the server is told by "filldevice", and the work ends here, so a controller
            // whose mode change failed does not stay in the list. The operator has to repeat the
            // search.
            if (answ.answer != QLatin1String("01")) {
                ForgetFoundController(db, id);
                vessar::session::ExecServerCommand(QStringLiteral("filldevice"), false, QString(), fill, 0);
                foundId->clear();
                ui::message(QStringLiteral("Ошибка включения режима."), kError, ui::Icon::Critical);
                return;
            }
            // The second point is made only after the controller has confirmed the mode, and
            // "filldevice" follows once it has been made. The flag picks the closing message, the
            // one that asks for the setup of passage points.
            secondMade = !MakeSecondPoint(db, id, port).isEmpty();
            vessar::session::ExecServerCommand(QStringLiteral("filldevice"), false, QString(), fill, 0);
        }
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "found controller not completed:" << e.message();
        ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Добавление найденного контроллера не завершено")), kError, ui::Icon::Critical);
    }
    // Reached after a database error as well. If the id had been read by then, the controller is
    // still shown; if not, foundId is empty and the table is only refilled.
    showFound(foundId->text());
    foundId->clear();
    if (secondMade)
        ui::message(QStringLiteral("Новый контроллер успешно обнаружен!\rНеобходимо произвести первичную настройку точек прохода."), kSearch,
                    ui::Icon::Information);
    else if (virt)
        ui::message(QStringLiteral("Виртуальный контроллер успешно добавлен."), QStringLiteral("Виртуальный контроллер"),
                    ui::Icon::Information);
    else
        ui::message(QStringLiteral("Новый контроллер успешно обнаружен!\rНеобходимо произвести первичную настройку контроллера."), kSearch,
                    ui::Icon::Information);
}

// Qt keeps override cursors on a stack, so each setBusy(true) needs exactly one setBusy(false):
// one too few leaves the wait cursor up, one too many removes a cursor set elsewhere. The section
// menu is disabled too, which keeps the operator from leaving for another section in the meantime.
void ControllerAddPage::setBusy(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    if (m_section)
        m_section->setEnabled(!on);
    if (auto* frame = vessar::mainwindow::MainWindow::of(this))
        if (frame->sectionMenu())
            frame->sectionMenu()->setEnabled(!on);
}

void ControllerAddPage::onBroadcastSearch()
{
    // Checked before setBusy(), as a second call during a run would push another cursor that
    // nothing takes off.
    if (broadcastRun->isRunning())
        return;
    setBusy(true);
    broadcastList->Clear();
    // The run gets two lists: the ids stored in the database and the MAC texts standing in the
    // device table. If the database cannot be read, the busy state is released and no search
    // starts.
    QSet<QString> known;
    try {
        known = KnownControllerIds(vessar::session::pFIBDatabase1());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "known controllers not read:" << e.message();
        setBusy(false);
        ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Ошибка поиска")), kError, ui::Icon::Critical);
        return;
    }
    QStringList shown;
    // Data rows run from 1 to DataRowCount(), because row 0 holds the heads.
    if (m_section)
        for (int r = 1; r <= m_section->grid->DataRowCount(); ++r)
            shown << m_section->grid->Cells(ColMac, r);
    broadcastProgress->setRange(0, broadcastTiming().searchSeconds);
    broadcastProgress->setValue(0);
    if (!broadcastRun->start(known, shown)) {
        setBusy(false);
        ui::message(broadcastRun->message(), kError, ui::Icon::Critical);
        return;
    }
    // A run may already have ended inside start(); its finished slot has then hidden the bar, and
    // showing it now would leave it on the page.
    if (broadcastRun->isRunning())
        broadcastProgress->show();
}

// Serves the button and the double click, taking the row from the grid's selection in both cases.
// Nothing happens on an empty list, on the head row, or while an earlier change is still running.
// The dialog is filled from the row at each opening, so values typed for another controller do not
// remain in it.
void ControllerAddPage::onEditNetworkSettings()
{
    const int row = broadcastList->Row();
    if (broadcastList->DataRowCount() < 1 || row < 1 || changeRun->isRunning())
        return;
    NetworkSettingsDialog* w = networkWindow();
    w->ShowNetworkSettings(broadcastList->Cells(1, row), NetworkSettingsDialog::Address);
    w->ShowNetworkSettings(broadcastList->Cells(2, row), NetworkSettingsDialog::Mask);
    w->ShowNetworkSettings(broadcastList->Cells(3, row), NetworkSettingsDialog::Gateway);
    if (w->exec() != QDialog::Accepted)
        return;
    // The column shows the id with colons and the run takes it without them.
    const QString id = vessar::text::RemoveColons(broadcastList->Cells(0, row));
    if (!changeRun->start(id, w->text(NetworkSettingsDialog::Address), w->text(NetworkSettingsDialog::Mask),
                          w->text(NetworkSettingsDialog::Gateway))) {
        ui::message(changeRun->message(), kError, ui::Icon::Critical);
        return;
    }
    // Entered only after a successful start, so the failure branch above has nothing to release.
    // The finished slot in the constructor undoes both steps, which requires that signal to come
    // after this point.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_section)
        m_section->setEnabled(false);
}

// Copies the address only; the port field keeps its value. A cell with fewer than four parts, an
// empty one for example, leaves the address fields alone, and parts beyond the fourth are ignored.
void ControllerAddPage::onCopyAddress()
{
    const int row = broadcastList->Row();
    if (row < 1)
        return;
    const QStringList parts = broadcastList->Cells(1, row).split(QLatin1Char('.'));
    if (parts.size() >= 4)
        address->setOctets(parts.mid(0, 4));
}

} // namespace vessar::devices
