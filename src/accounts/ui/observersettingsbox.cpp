/*
 * Edits the settings of an observer on the add page and the edit page, with m_edit telling them
 * apart. Reset gives the box its starting state, Load lays a stored account over it, and ReadInto
 * hands the choices back. In between, the handlers keep dependent controls in step: the
 * confirmation mode decides whether schedule and scope are shown, and the scope decides whether
 * people may be picked. Device ids, person ids and controller rights come from dialogs run through
 * the host.
 */
#include "accounts/ui/observersettingsbox.h"

#include "platform/db/db.h"
#include "accounts/accountactions.h"
#include "accounts/ui/accountspagehost.h"
#include "accounts/ui/accountswidgets.h"
#include "accounts/ui/controllerrightsdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "session/dbconnections.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace vessar::session;

using vessar::db::DbError;

namespace vessar::accounts {

namespace {

const QString kNoPeoplePickerHint = QStringLiteral("Выбор пользователей пока недоступен");

} // namespace

ObserverSettingsBox::ObserverSettingsBox(bool edit, const AccountsPageHost& host)
    : QGroupBox(AccountSettingsTitle()), m_edit(edit), m_host(host)
{
    setObjectName(edit ? QStringLiteral("dop3_edt") : QStringLiteral("dop3_new"));
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The index is the status digit, '0' to '3' on the edit page and '0' or '1' on the add page,
    // so the order of the texts must not change.
    statusChooser = edit ? AccountsComboBox(QStringLiteral("ComboBox46"),
                                            {QStringLiteral("да для всех"), QStringLiteral("нет для всех"),
                                             QStringLiteral("да для выбранных"), QStringLiteral("нет для выбранных")},
                                            this)
                         : AccountsComboBox(QStringLiteral("ComboBox44"), {QStringLiteral("да"), QStringLiteral("нет")},
                                            this);
    statusCount = AccountsButton(edit ? QStringLiteral("StatusCount46") : QStringLiteral("StatusCount44"),
                                 QStringLiteral("0"), this);
    // Hidden but still in use: Load puts the status into the chooser and ReadInto takes it from
    // there.
    statusChooser->hide();
    statusCount->hide();
    statusCount->setEnabled(false);

    confirmModeChooser = AccountsComboBox(edit ? QStringLiteral("ComboBox47") : QStringLiteral("ComboBox45"),
                                          ConfirmModeTexts(), this);
    scheduleLabel = AccountsLabel(QStringLiteral("График:"), this,
                                  edit ? QStringLiteral("ScheduleLabel67") : QStringLiteral("ScheduleLabel69"));
    scheduleChooser = AccountsComboBox(edit ? QStringLiteral("ComboBox67") : QStringLiteral("ComboBox69"), {}, this);
    // Holds the schedule ids row for row with scheduleChooser; it is never shown.
    scheduleIds = AccountsComboBox(edit ? QStringLiteral("ComboBox67_2") : QStringLiteral("ComboBox69_2"), {}, this);
    scheduleIds->hide();
    scopeLabel = AccountsLabel(QStringLiteral("Область действия:"), this,
                               edit ? QStringLiteral("ScopeLabel70") : QStringLiteral("ScopeLabel68"));
    scopeChooser = AccountsComboBox(edit ? QStringLiteral("ComboBox70") : QStringLiteral("ComboBox68"),
                                    ObserverScopeTexts(), this);
    peopleButton = AccountsButton(edit ? QStringLiteral("AdvGlowButton68") : QStringLiteral("AdvGlowButton42"),
                                  QStringLiteral("0"), this);
    peopleButton->setMinimumWidth(48);
    // A hidden store for the person ids that the people picker returns and ReadInto passes on.
    personIds = AccountsLineEdit(edit ? QStringLiteral("Edit84") : QStringLiteral("Edit83"), this);
    personIds->hide();
    extraItemChooser = AccountsComboBox(edit ? QStringLiteral("ComboBox83") : QStringLiteral("ComboBox84"),
                                        ObserverExtraItemTexts(), this);
    rightsButton = AccountsButton(edit ? QStringLiteral("AdvGlowButton252") : QStringLiteral("AdvGlowButton253"),
                                  QStringLiteral("Настройка прав на контроллеры"), this);

    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(scopeChooser, 1);
    scopeRow->addWidget(peopleButton);
    auto* rightsRow = new QHBoxLayout;
    rightsRow->addWidget(rightsButton);
    rightsRow->addStretch(1);

    grid->addWidget(AccountsWrappedLabel(QStringLiteral("Показывать окно подтверждения доступа:"), this), 0, 0);
    grid->addWidget(confirmModeChooser, 0, 1);
    grid->addWidget(scheduleLabel, 1, 0);
    grid->addWidget(scheduleChooser, 1, 1);
    grid->addWidget(scopeLabel, 2, 0);
    grid->addLayout(scopeRow, 2, 1);
    grid->addWidget(AccountsWrappedLabel(QStringLiteral("Дополнительно выводить в окно подтверждения доступа:"), this),
                    3, 0);
    grid->addWidget(extraItemChooser, 3, 1);
    grid->addLayout(rightsRow, 4, 0, 1, 2);

    // Choosers react to the operator only (activated), not to values set by the page.
    connect(confirmModeChooser, &QComboBox::activated, this, &ObserverSettingsBox::onConfirmModeChanged);
    connect(scopeChooser, &QComboBox::activated, this, &ObserverSettingsBox::onScopeChanged);
    // Only the edit page offers the statuses at index 2 and 3, the ones that go with a device
    // list.
    if (edit) {
        connect(statusChooser, &QComboBox::activated, this, &ObserverSettingsBox::onStatusChanged);
        connect(statusCount, &QPushButton::clicked, this, &ObserverSettingsBox::onStatusDevices);
    }
    connect(peopleButton, &QPushButton::clicked, this, &ObserverSettingsBox::onPickPeople);
    connect(rightsButton, &QPushButton::clicked, this, &ObserverSettingsBox::onControllerRights);
}

// Fills both lists in one pass, so that a row means the same schedule in each.
// onConfirmModeChanged catches a DbError from here, while Load leaves it to its caller.
void ObserverSettingsBox::fillSchedules()
{
    scheduleChooser->clear();
    scheduleIds->clear();
    for (const ScheduleItem& s : LoadReportSchedules(pFIBDatabase1())) {
        scheduleChooser->addItem(s.text);
        scheduleIds->addItem(s.id);
    }
}

void ObserverSettingsBox::updatePeopleButton(bool enabled)
{
    const bool available = HasAccountsPeoplePicker();
    peopleButton->setEnabled(enabled && available);
    peopleButton->setToolTip(available ? QString() : kNoPeoplePickerHint);
}

// Reads the schedules before anything else depends on the new mode: on a DbError it returns with
// the scope and the chosen people untouched. After a successful change the people are dropped and
// their count goes back to 0.
void ObserverSettingsBox::onConfirmModeChanged()
{
    const int m = confirmModeChooser->currentIndex();
    if (ConfirmModeUsesSchedule(m)) {
        try {
            fillSchedules();
        } catch (const DbError& e) {
            // Without the schedules the mode cannot be set up: the box stays as it was.
            m_host.ShowDatabaseError(e, QStringLiteral("Список графиков не прочитан"));
            return;
        }
        if (scheduleChooser->count() > 0) {
            scheduleChooser->setCurrentIndex(0);
            scheduleIds->setCurrentIndex(0);
        }
        scheduleChooser->show();
        scheduleLabel->show();
    } else {
        scheduleChooser->hide();
        scheduleLabel->hide();
    }
    peopleButton->setText(QStringLiteral("0"));
    if (m == int(ConfirmMode::Never)) {
        scopeChooser->hide();
        scopeLabel->hide();
        peopleButton->hide();
    } else {
        scopeChooser->show();
        scopeLabel->show();
        peopleButton->show();
        scopeChooser->setCurrentIndex(0);
        // Setting the index from code does not emit activated, so onScopeChanged does not run and
        // the button is set here.
        updatePeopleButton(false);
    }
    personIds->clear();
}

void ObserverSettingsBox::onScopeChanged() { updatePeopleButton(ObserverScopeNamesPersons(scopeChooser->currentIndex())); }

void ObserverSettingsBox::onPickPeople()
{
    // The scope is tested again because an enabled button does not prove it: Load enables the
    // button without asking which scope it read.
    if (!HasAccountsPeoplePicker() || !ObserverScopeNamesPersons(scopeChooser->currentIndex()))
        return;
    try {
        // The people register names its picker's modes for the accounts section this way.
        QLineEdit* ids = personIds;
        QPushButton* people = peopleButton;
        // The callback holds the two controls and not the box, so both must still exist when the
        // host calls it.
        m_host.PickPeople(m_edit ? QStringLiteral("dops3_change") : QStringLiteral("dops3_add"), ids->text(),
                          [ids, people](const QString& chosenIds, int count) {
                              ids->setText(chosenIds);
                              people->setText(QString::number(count));
                          });
    } catch (const DbError& e) {
        m_host.ShowDatabaseError(e, QStringLiteral("Пользователи не выбраны"));
    }
}

void ObserverSettingsBox::onStatusChanged()
{
    const int i = statusChooser->currentIndex();
    // The ids are kept when another status is chosen, so coming back to index 2 or 3 shows their
    // number again. One comma follows each id, so "A1,B2," counts as 2.
    if (i == 2 || i == 3) {
        statusCount->setEnabled(true);
        statusCount->setText(QString::number(CountCommas(statusDeviceIds)));
    } else {
        statusCount->setText(QStringLiteral("0"));
        statusCount->setEnabled(false);
    }
}

void ObserverSettingsBox::onStatusDevices()
{
    DevicePickerDialog* picker = DevicePickerDialog::instance(window());
    // The picker is one shared instance, so its mode and ticked ids are set anew before each run.
    picker->mode = DevicePickerMode::ObserverStatus;
    picker->currentDevices = statusDeviceIds;
    if (m_host.RunDialog(picker) != QDialog::Accepted)
        return;
    statusCount->setText(QString::number(picker->resultCount));
    statusDeviceIds = picker->resultText;
}

void ObserverSettingsBox::onControllerRights()
{
    ControllerRightsDialog* w = ControllerRightsDialog::instance(window());
    w->rightsLogin = m_edit ? m_host.SelectedLogin() : QString();
    // A new account has no login; with this flag the dialog does not look one up.
    w->forNewAccount = !m_edit;
    if (m_host.RunDialog(w) != QDialog::Accepted)
        return;
    rightsText = w->resultText;
    // An empty rightsText can mean full rights on every controller or a dialog never applied; this
    // flag tells the two apart.
    rightsEdited = true;
}

// Sets the dependent controls by hand, since setting an index from code runs none of the activated
// handlers. It also shows the scope controls again, which the mode Never hides.
void ObserverSettingsBox::Reset()
{
    for (QComboBox* c : {statusChooser, confirmModeChooser, scopeChooser, extraItemChooser})
        c->setCurrentIndex(0);
    scheduleChooser->clear();
    scheduleIds->clear();
    scheduleChooser->hide();
    scheduleLabel->hide();
    scopeChooser->show();
    scopeLabel->show();
    peopleButton->show();
    peopleButton->setText(QStringLiteral("0"));
    updatePeopleButton(false);
    personIds->clear();
    statusCount->setText(QStringLiteral("0"));
    statusCount->setEnabled(false);
    statusDeviceIds.clear();
    m_status = QLatin1Char('0');
    rightsEdited = false;
    rightsText.clear();
}

// Shows and fills what the stored values call for but does not undo an earlier account, so Reset
// has to run first. Otherwise old person ids, a visible schedule or rightsEdited could carry over.
void ObserverSettingsBox::Load(const QString& login, const QString& uSet, const QString& uSet2, const QString& uSet3)
{
    const ObserverSettings s = DecodeObserverSettings(uSet);
    m_status = s.status;
    const int status = s.status.digitValue();
    // A status of '2' selects index 2, which ReadInto turns back into '2'. A status of '7' selects
    // nothing (-1), and ReadInto then returns the '7' kept in m_status, so an unfamiliar value
    // survives a save.
    statusChooser->setCurrentIndex(status >= 0 && status <= 3 ? status : -1);
    if (status == 2 || status == 3) {
        statusDeviceIds = LoadAccountDeviceList(pFIBDatabase1(), login);
        statusCount->setText(QString::number(CountCommas(statusDeviceIds)));
        statusCount->setEnabled(true);
    }
    int mode = s.confirmMode;
    extraItemChooser->setCurrentIndex(s.extraItem);
    if (ConfirmModeUsesSchedule(mode)) {
        fillSchedules();
        const int found = uSet2.isEmpty() ? -1 : scheduleIds->findText(uSet2);
        if (found >= 0) {
            scheduleChooser->setCurrentIndex(found);
            scheduleIds->setCurrentIndex(found);
            scheduleChooser->show();
            scheduleLabel->show();
        } else {
            // A schedule mode needs a schedule: if the stored id is empty or no longer listed, the
            // box falls back to Always.
            mode = int(ConfirmMode::Always);
        }
    }
    confirmModeChooser->setCurrentIndex(mode);
    if (mode == int(ConfirmMode::Never)) {
        scopeChooser->hide();
        scopeLabel->hide();
        peopleButton->hide();
    } else if (uSet3.size() >= 3) {
        // The first character of uSet3 is the scope digit, the second is skipped and the ids
        // follow without a break. Their number is the remaining length divided by kPersonIdLength
        // and rounded, so a text of 2 + 3 * kPersonIdLength characters shows 3. A scope outside 0
        // to 2 becomes 0.
        personIds->setText(uSet3.mid(2));
        const int scope = uSet3.at(0).digitValue();
        scopeChooser->setCurrentIndex(scope >= 0 && scope <= 2 ? scope : 0);
        peopleButton->setText(QString::number(std::lround((uSet3.size() - 2) / double(kPersonIdLength))));
        updatePeopleButton(true);
    }
}

// Passes on neither statusDeviceIds nor rightsText and rightsEdited; these stay in the fields of
// the box.
void ObserverSettingsBox::ReadInto(AccountRightsBoxes& boxes) const
{
    if (m_edit) {
        const int status = statusChooser->currentIndex();
        boxes.status = status >= 0 && status <= 3 ? QChar(u'0' + status) : m_status;
    } else {
        boxes.status = statusChooser->currentIndex() == 1 ? QLatin1Char('1') : QLatin1Char('0');
    }
    boxes.confirmMode = confirmModeChooser->currentIndex();
    boxes.extraItem = extraItemChooser->currentIndex();
    // The id is looked up by the row of the visible chooser, so scheduleIds need not follow when
    // the operator picks another schedule. With no schedules loaded, scheduleId is left as the
    // caller had it.
    if (scheduleChooser->count() > 0 && scheduleChooser->currentIndex() >= 0)
        boxes.scheduleId = scheduleIds->itemText(scheduleChooser->currentIndex());
    boxes.scope = scopeChooser->currentIndex();
    boxes.personIds = personIds->text();
}

} // namespace vessar::accounts
