/*
 * Collects what a notification entry needs to know about one person: the direction, the
 * controllers and whether it repeats. The window can be shown many times, so prepare() has to run
 * before each showing to load the person and wipe the previous answers. Confirming closes it only
 * when a controller is ticked; the caller then reads the answers through the three const getters.
 */
#include "integration/ui/watchentrydialog.h"

#include "platform/dialogs/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::integration {

WatchEntryDialog::WatchEntryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm24"));
    setWindowTitle(QStringLiteral("Добавить в список уведомлений"));
    auto* v = new QVBoxLayout(this);
    auto* who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("Пользователь:"), this));
    personLabel = new QLabel(this);
    QFont bold = personLabel->font();
    bold.setBold(true);
    personLabel->setFont(bold);
    who->addWidget(personLabel, 1);
    v->addLayout(who);
    auto* dir = new QHBoxLayout;
    dir->addWidget(new QLabel(QStringLiteral("Тип события: "), this));
    directionCombo = new QComboBox(this);
    directionCombo->addItems({QStringLiteral("вход"), QStringLiteral("выход")});
    dir->addWidget(directionCombo, 1);
    v->addLayout(dir);
    v->addWidget(new QLabel(QStringLiteral("Контроллеры:"), this));
    controllerList = new QListWidget(this);
    v->addWidget(controllerList, 1);
    repeatBox = new QCheckBox(QStringLiteral("многоразовое уведомление"), this);
    v->addWidget(repeatBox);
    auto* buttons = new QHBoxLayout;
    confirmButton = new QPushButton(QStringLiteral("Добавить в список уведомлений"), this);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch(1);
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    v->addLayout(buttons);
    connect(confirmButton, &QPushButton::clicked, this, [this] { onConfirm(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 420);
}

void WatchEntryDialog::prepare(const QString& personName, const QVector<Choice>& controllers)
{
    // Drops the result of an earlier showing, so an old Accepted does not carry over to the next
    // person.
    setResult(QDialog::Rejected);
    personLabel->setText(personName);
    directionCombo->setCurrentIndex(0);
    repeatBox->setChecked(false);
    // Kept in the order of the rows built below: row i stands for m_controllers[i], and
    // tickedControllers() relies on that.
    m_controllers = controllers;
    controllerList->clear();
    for (const Choice& c : controllers) {
        auto* item = new QListWidgetItem(c.text, controllerList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Index 1 is "выход", the second item added in the constructor; reordering the items would reverse
// the answer.
bool WatchEntryDialog::exitChosen() const { return directionCombo->currentIndex() == 1; }

bool WatchEntryDialog::repeating() const { return repeatBox->isChecked(); }

QVector<Choice> WatchEntryDialog::tickedControllers() const
{
    QVector<Choice> out;
    // Maps ticks back to choices by position: with rows 0 and 2 ticked, the result is
    // m_controllers[0] and m_controllers[2].
    for (int i = 0; i < controllerList->count() && i < m_controllers.size(); ++i)
        if (controllerList->item(i)->checkState() == Qt::Checked)
            out << m_controllers[i];
    return out;
}

void WatchEntryDialog::onConfirm()
{
    // Without a tick the window stays open and keeps the direction and repeat setting already
    // chosen.
    if (tickedControllers().isEmpty()) {
        vessar::ui::message(QStringLiteral("Выберите контроллеры."), QStringLiteral("Настройка уведомления"),
                            vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    accept();
}

} // namespace vessar::integration
