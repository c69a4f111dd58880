/*
 * Builds the eight-tab pager for a device and pushes the selected controller's identity into it.
 * The constructor creates the pages first and then fills some of them, keeping each page's layout
 * at hand by tab index. loaddvsprop stores the id, shows it as a MAC address and the name, then
 * passes the id to a hook through which other code fills its own pages. Enabling and disabling
 * follows the same pattern: own widgets first, then an optional hook, so the pager works with no
 * hook installed.
 */
#include "devices/ui/devicepropertypager.h"

#include "platform/text/network.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::devices {

namespace {

// The form layout has no parent until addLayout hands it to the page's layout; the returned label
// stays owned by the page.
QLabel* macRow(QWidget* page, QVBoxLayout* lay)
{
    auto* form = new QFormLayout;
    auto* value = new QLabel(page);
    value->setMinimumWidth(140);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("MAC адрес:"), value);
    lay->addLayout(form);
    return value;
}

// The panel starts hidden, so it takes no room in the layout until it is shown. The caller has to
// place it in a layout.
QFrame* coverPanel(QWidget* page, const QString& name, const QString& text)
{
    auto* f = new QFrame(page);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(f);
    auto* label = new QLabel(text, f);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label);
    f->hide();
    return f;
}

} // namespace

DevicePropertyPager::DevicePropertyPager(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("AdvOfficePager1"));
    const char* titles[8] = {" Добавить новый контроллер ", " Изменить / удалить выбранный контроллер ",
                             " Изменить режим работы контроллера ", " Дополнительно ", " СВН Линия",
                             " Биометрические считыватели ", " СВН Trassir ", " Cхемы доступа "};
    QVBoxLayout* lays[8];
    for (int i = 0; i < 8; ++i) {
        auto* page = new QWidget(this);
        // Object names count from 1 and tab indexes from 0, so tab 3 is AdvOfficePage4.
        page->setObjectName(QStringLiteral("AdvOfficePage%1").arg(i + 1));
        lays[i] = new QVBoxLayout(page);
        addTab(page, QString::fromUtf8(titles[i]));
    }
    // The pages other parts of the program show and hide by their documented names.
    page(DevicePage::LiniaVideo)->setObjectName(QStringLiteral("AdvOfficePage48"));
    page(DevicePage::Biometric)->setObjectName(QStringLiteral("AdvOfficePage52"));
    page(DevicePage::TrassirVideo)->setObjectName(QStringLiteral("AdvOfficePage57"));
    // These numbers serve both as DevicePage values and as indexes into lays, so the enum must
    // keep the tab order. Otherwise a label would get one page as parent and another page's
    // layout.
    const int macPages[4] = {1, 2, 3, 7};
    for (int k = 0; k < 4; ++k)
        macLabels[k] = macRow(page(static_cast<DevicePage>(macPages[k])), lays[macPages[k]]);

    auto* nameForm = new QFormLayout;
    nameEdit = new QLineEdit(page(DevicePage::Edit));
    nameEdit->setMaxLength(255);
    nameForm->addRow(QStringLiteral("Наименование контроллера:"), nameEdit);
    lays[1]->addLayout(nameForm);

    modeCover = coverPanel(page(DevicePage::Mode), QStringLiteral("Panel11"),
                           QStringLiteral("Контроллер недоступен. Изменение режима невозможно."));
    lays[2]->addWidget(modeCover);

    auto* row = new QHBoxLayout;
    extraCommandList = new QComboBox(page(DevicePage::Extra));
    extraCommandList->setObjectName(QStringLiteral("ComboBox30"));
    extraCommandList->addItems({QStringLiteral("Выполнить полную загрузку данных в контроллер"),
                                QStringLiteral("Сбросить текущее состояние повторных проходов"),
                                QStringLiteral("Получить версию микропрограммы")});
    extraRunButton = new QPushButton(QStringLiteral("Выполнить"), page(DevicePage::Extra));
    extraRunButton->setObjectName(QStringLiteral("AdvGlowButton128"));
    row->addWidget(extraCommandList, 1);
    row->addWidget(extraRunButton);
    lays[3]->addLayout(row);
    extraCover = coverPanel(page(DevicePage::Extra), QStringLiteral("Panel14"),
                            QStringLiteral("Контроллер недоступен. Команды не выполняются."));
    lays[3]->addWidget(extraCover);
    // The stretch goes in last to push the rows to the top; a widget appended to these layouts
    // later lands below it.
    for (QVBoxLayout* l : lays)
        l->addStretch(1);
}

void DevicePropertyPager::setEditTabsEnabled(bool on)
{
    // Starts at 1, so the tab for adding a controller keeps its state.
    for (int i = 1; i < count(); ++i)
        setTabEnabled(i, on);
}

void DevicePropertyPager::loaddvsprop(const QString& id, const QString& name, int stat)
{
    Q_UNUSED(stat);
    m_id = id;
    const QString mac = vessar::text::FormatMac(id);
    for (QLabel* l : macLabels)
        l->setText(mac);
    // A name over 255 characters is cut here by the edit's maximum length.
    nameEdit->setText(name);
    if (loadPagesHook)
        loadPagesHook(id);
}

// Does not call loadPagesHook, so pages filled through it are not told of the clearing.
void DevicePropertyPager::clearIdentity()
{
    m_id.clear();
    for (QLabel* l : macLabels)
        l->clear();
    nameEdit->clear();
}

void DevicePropertyPager::EnableAddressEditors(bool on)
{
    nameEdit->setEnabled(on);
    extraCommandList->setEnabled(on);
    extraRunButton->setEnabled(on);
    if (addressEditorsHook)
        addressEditorsHook(on);
}

void DevicePropertyPager::EnableSchemeMembershipEditors(bool on)
{
    if (schemeEditorsHook)
        schemeEditorsHook(on);
}

void DevicePropertyPager::setMacLabelsEnabled(bool on)
{
    // Covers the labels on tabs 1 to 3; the fourth, on tab 7, is left as it is.
    for (int k = 0; k < 3; ++k)
        macLabels[k]->setEnabled(on);
}

} // namespace vessar::devices
