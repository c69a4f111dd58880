#include "accounts/ui/devicepickerdialog.h"

#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "accounts/ui/pickerwindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace vessar::session;

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

void tickAll(QListWidget* list, bool on)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

DevicePickerDialog::DevicePickerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form69"));
    setWindowTitle(QStringLiteral("Выбор устройства"));
    resize(420, 460);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    ApplyButton = button(QStringLiteral("ApplyButton"), QStringLiteral("Применить"), this);
    CancelButton = button(QStringLiteral("CancelButton"), QStringLiteral("Отмена"), this);
    CheckAllButton = button(QStringLiteral("CheckAllButton"), QStringLiteral("Отметить все"), this);
    UncheckAllButton = button(QStringLiteral("UncheckAllButton"), QStringLiteral("Снять все отметки"), this);

    auto* marks = new QHBoxLayout;
    marks->addWidget(CheckAllButton);
    marks->addWidget(UncheckAllButton);
    marks->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ApplyButton);
    bottom->addWidget(CancelButton);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(marks);
    lay->addWidget(CheckListBox1, 1);
    lay->addLayout(bottom);

    connect(CheckAllButton, &QPushButton::clicked, this, &DevicePickerDialog::CheckAllClick);
    connect(UncheckAllButton, &QPushButton::clicked, this, &DevicePickerDialog::UncheckAllClick);
    connect(ApplyButton, &QPushButton::clicked, this, &DevicePickerDialog::ApplyClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

DevicePickerDialog* DevicePickerDialog::instance(QWidget* owner) { return SinglePickerWindow<DevicePickerDialog>(owner); }

void DevicePickerDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FillPickerOnShow(this, e);
}

void DevicePickerDialog::FormShow()
{
    ResultText.clear();
    ResultItems.clear();
    ResultCount = 0;
    CheckListBox1->clear();
    const QStringList current = DecodeDeviceList(CurrentDevices);
    for (const ControllerItem& c : LoadControllerItems(pFIBDatabase1())) {
        auto* item = new QListWidgetItem(c.text, CheckListBox1);
        item->setData(Qt::UserRole, c.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(current.contains(c.id, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

void DevicePickerDialog::CheckAllClick() { tickAll(CheckListBox1, true); }

void DevicePickerDialog::UncheckAllClick() { tickAll(CheckListBox1, false); }

void DevicePickerDialog::ApplyClick()
{
    ResultText.clear();
    ResultItems.clear();
    ResultCount = 0;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        ResultText += item->data(Qt::UserRole).toString() + QLatin1Char(',');
        ResultItems << item->text();
        ++ResultCount;
    }
    accept();
}
