/*
 * Shows the controllers as a check list and hands back the ticked ones. fill ticks the ids found
 * in currentDevices, so the caller sets that before the window is filled. fill also empties the
 * three result members and only onApply sets them again, so they are empty after "Отмена". Each
 * list item carries both the shown text and the id of its controller.
 */
#include "accounts/ui/devicepickerdialog.h"

#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "session/dbconnections.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace vessar::session;

namespace vessar::accounts {

namespace {

QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Changes the ticks only; the result members wait for onApply.
void tickAll(QListWidget* list, bool on)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

DevicePickerDialog::DevicePickerDialog(QWidget* parent) : PickerDialog(parent)
{
    setObjectName(QStringLiteral("Form69"));
    setWindowTitle(QStringLiteral("Выбор устройства"));
    resize(420, 460);
    deviceList = new QListWidget(this);
    deviceList->setObjectName(QStringLiteral("CheckListBox1"));
    applyButton = namedButton(QStringLiteral("ApplyButton"), QStringLiteral("Применить"), this);
    cancelButton = namedButton(QStringLiteral("CancelButton"), QStringLiteral("Отмена"), this);
    checkAllButton = namedButton(QStringLiteral("CheckAllButton"), QStringLiteral("Отметить все"), this);
    uncheckAllButton = namedButton(QStringLiteral("UncheckAllButton"), QStringLiteral("Снять все отметки"), this);

    auto* marks = new QHBoxLayout;
    marks->addWidget(checkAllButton);
    marks->addWidget(uncheckAllButton);
    marks->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(applyButton);
    bottom->addWidget(cancelButton);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(marks);
    lay->addWidget(deviceList, 1);
    lay->addLayout(bottom);

    connect(checkAllButton, &QPushButton::clicked, this, &DevicePickerDialog::onCheckAll);
    connect(uncheckAllButton, &QPushButton::clicked, this, &DevicePickerDialog::onUncheckAll);
    connect(applyButton, &QPushButton::clicked, this, &DevicePickerDialog::onApply);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void DevicePickerDialog::fill()
{
    resultText.clear();
    resultItems.clear();
    resultCount = 0;
    deviceList->clear();
    // An id here that no loaded controller has gets no item, so it drops out of the list once the
    // operator applies.
    const QStringList current = DecodeDeviceList(currentDevices);
    for (const ControllerItem& c : LoadControllerItems(pFIBDatabase1())) {
        auto* item = new QListWidgetItem(c.text, deviceList);
        // Keeping the id on the item spares onApply a search by text, so two controllers with
        // equal texts stay distinct.
        item->setData(Qt::UserRole, c.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Unticked items get an explicit state too, because Qt draws no check box for an item that
        // has none. Ids match whatever the case of their letters.
        item->setCheckState(current.contains(c.id, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

void DevicePickerDialog::onCheckAll() { tickAll(deviceList, true); }

void DevicePickerDialog::onUncheckAll() { tickAll(deviceList, false); }

void DevicePickerDialog::onApply()
{
    resultText.clear();
    resultItems.clear();
    resultCount = 0;
    for (int i = 0; i < deviceList->count(); ++i) {
        const QListWidgetItem* item = deviceList->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // Ticked ids A1 and B2 give "A1,B2,". The comma after the last id makes the number of
        // commas equal the number of ids, which ObserverSettingsBox counts on.
        resultText += item->data(Qt::UserRole).toString() + QLatin1Char(',');
        resultItems << item->text();
        ++resultCount;
    }
    // Accepts with nothing ticked as well: the result is then an empty text and a count of 0,
    // which is how a list is emptied.
    accept();
}

} // namespace vessar::accounts
