/*
 * Builds the dialog that collects the criteria of a journal search and hands them over as one
 * JournalFilter. The controls themselves are the only store: filter() reads them afresh on each
 * call, and onClear puts them back to their starting values. The quick search is a side path that
 * only moves the list's current row and never changes a tick. It runs in two steps, each text
 * change restarting a timer and the timer doing the search.
 */
#include "monitoring/ui/journalfilterdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::monitoring {

namespace {
const QColor kNotFoundColour(0xFF, 0x80, 0x80); // light red (8421631)
}

JournalFilterDialog::JournalFilterDialog(const QList<JournalController>& controllers, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form177"));
    setWindowTitle(QStringLiteral("Настройка фильтра"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Контроллеры:"), this));
    quickSearchEdit = new QLineEdit(this);
    quickSearchEdit->setObjectName(QStringLiteral("Edit2"));
    quickSearchEdit->setPlaceholderText(QStringLiteral("Поиск контроллера"));
    layout->addWidget(quickSearchEdit);
    controllerList = new QListWidget(this);
    controllerList->setObjectName(QStringLiteral("CheckListBox1"));
    for (const JournalController& c : controllers) {
        auto* item = new QListWidgetItem(c.name, controllerList);
        // The id travels with the item, so filter() can collect ids without going back to the
        // controllers list, which is not kept.
        item->setData(Qt::UserRole, c.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(controllerList, 1);
    auto* ticks = new QHBoxLayout;
    tickAllButton = new QPushButton(QStringLiteral("Отметить все"), this);
    tickAllButton->setObjectName(QStringLiteral("AdvGlowButton58"));
    untickAllButton = new QPushButton(QStringLiteral("Снять все отметки"), this);
    untickAllButton->setObjectName(QStringLiteral("AdvGlowButton69"));
    ticks->addWidget(tickAllButton);
    ticks->addWidget(untickAllButton);
    layout->addLayout(ticks);

    auto* form = new QFormLayout;
    surnameEdit = new QLineEdit(this);
    surnameEdit->setObjectName(QStringLiteral("Edit3"));
    firstNameEdit = new QLineEdit(this);
    firstNameEdit->setObjectName(QStringLiteral("Edit1"));
    eventKindBox = new QComboBox(this);
    eventKindBox->setObjectName(QStringLiteral("ComboBox67"));
    eventKindBox->addItems(JournalEventKindItems());
    personTypeBox = new QComboBox(this);
    personTypeBox->setObjectName(QStringLiteral("ComboBox1"));
    personTypeBox->addItems(JournalPersonTypeItems());
    form->addRow(QStringLiteral("Фамилия:"), surnameEdit);
    form->addRow(QStringLiteral("Имя:"), firstNameEdit);
    form->addRow(QStringLiteral("Событие:"), eventKindBox);
    form->addRow(QStringLiteral("Тип пользователя:"), personTypeBox);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    clearButton = new QPushButton(QStringLiteral("Очистить"), this);
    clearButton->setObjectName(QStringLiteral("AdvGlowButton79"));
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("AdvGlowButton78"));
    okButton->setDefault(true);
    buttons->addWidget(clearButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    layout->addLayout(buttons);

    quickSearchTimer = new QTimer(this);
    quickSearchTimer->setObjectName(QStringLiteral("Timer1"));
    quickSearchTimer->setSingleShot(true);
    quickSearchTimer->setInterval(500);

    connect(tickAllButton, &QPushButton::clicked, this, &JournalFilterDialog::onTickAll);
    connect(untickAllButton, &QPushButton::clicked, this, &JournalFilterDialog::onUntickAll);
    connect(clearButton, &QPushButton::clicked, this, &JournalFilterDialog::onClear);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(quickSearchEdit, &QLineEdit::textChanged, this, &JournalFilterDialog::onQuickSearchChanged);
    connect(quickSearchTimer, &QTimer::timeout, this, &JournalFilterDialog::onQuickSearchTimer);
    resize(420, 560);
}

JournalFilter JournalFilterDialog::filter() const
{
    JournalFilter f;
    // The filter carries the positions in the two boxes, not their texts, so the order of the
    // items in JournalEventKindItems and JournalPersonTypeItems is part of the meaning.
    f.eventKind = eventKindBox->currentIndex();
    f.personType = personTypeBox->currentIndex();
    f.surname = surnameEdit->text();
    f.firstName = firstNameEdit->text();
    // The length of the whole list, not the number of ticks: with 5 controllers and 2 ticked this
    // is 5 while tickedIds holds 2 ids.
    f.controllerCount = controllerList->count();
    for (int i = 0; i < controllerList->count(); ++i) {
        const QListWidgetItem* item = controllerList->item(i);
        if (item->checkState() == Qt::Checked)
            f.tickedIds << item->data(Qt::UserRole).toString();
    }
    return f;
}

void JournalFilterDialog::setAllTicks(bool on)
{
    for (int i = 0; i < controllerList->count(); ++i)
        controllerList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void JournalFilterDialog::onTickAll() { setAllTicks(true); }
void JournalFilterDialog::onUntickAll() { setAllTicks(false); }

void JournalFilterDialog::onClear()
{
    eventKindBox->setCurrentIndex(0);
    personTypeBox->setCurrentIndex(0);
    surnameEdit->clear();
    firstNameEdit->clear();
    // Clearing a non-empty box emits textChanged, so onQuickSearchChanged also stops a pending
    // search and removes the red background.
    quickSearchEdit->clear();
    setAllTicks(true);
}

void JournalFilterDialog::onQuickSearchChanged(const QString& text)
{
    if (text.isEmpty()) {
        // An empty text is contained in every name, so a search left pending here would jump to
        // the first controller.
        quickSearchTimer->stop();
        quickSearchEdit->setPalette(QPalette());
        return;
    }
    // Starting a running timer restarts it: three letters typed 200 ms apart give one search, 500
    // ms after the last.
    quickSearchTimer->start();
}

void JournalFilterDialog::onQuickSearchTimer()
{
    // Both sides are put in upper case, so the case typed does not matter. The first name from the
    // top that contains the text wins; with no match the current row stays where it was.
    const QString wanted = quickSearchEdit->text().toUpper();
    for (int i = 0; i < controllerList->count(); ++i) {
        if (controllerList->item(i)->text().toUpper().contains(wanted)) {
            controllerList->setCurrentRow(i);
            quickSearchEdit->setPalette(QPalette());
            return;
        }
    }
    // Starts from the box's present palette so that only the background changes.
    QPalette p = quickSearchEdit->palette();
    p.setColor(QPalette::Base, kNotFoundColour);
    quickSearchEdit->setPalette(p);
}

} // namespace vessar::monitoring
