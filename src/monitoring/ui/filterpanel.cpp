/*
 * Builds the tabbed panel that edits the monitoring filter and writes its choices into the shared
 * MonitoringFilter() state. The code mode, the conditions and the directions are copied there by
 * syncLiveState at each change, while the controller ticks and the code list wait for onOk, which
 * first checks the format of the codes. loadControllers goes the other way: it rebuilds the
 * controller list from the database and the stored device set, and can show the panel, which
 * starts hidden.
 */
#include "monitoring/ui/filterpanel.h"

#include "platform/dialogs/messages.h"
#include "platform/text/network.h"

#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace vessar::session;
using vessar::text::FormatMac;
namespace vessar::monitoring {

// ---- FilterPanel --------------------------------------------------------------------------------

namespace {

const char* const kConditionEdits[8] = {"Edit2", "Edit27", "Edit33", "Edit34", "Edit35", "Edit40", "Edit41", "Edit42"};

// Takes 0 to 7. The first four captions are fixed, the rest come from the session at index i - 4,
// with a numbered fallback when empty: i = 4 reads propCaption1 and falls back to number 1, i = 7
// reads propCaption4 and falls back to number 4.
QString conditionCaption(int i)
{
    switch (i) {
    case 0: return QStringLiteral("Табельный номер");
    case 1: return QStringLiteral("Фамилия");
    case 2: return QStringLiteral("Имя");
    case 3: return QStringLiteral("Отчество");
    }
    const auto& session = vessar::session::state();
    const QString captions[4] = {session.propCaption1(), session.propCaption2(), session.propCaption3(), session.propCaption4()};
    const QString& c = captions[i - 4];
    return c.isEmpty() ? QStringLiteral("Свойство #%1").arg(i - 3) : c;
}

} // namespace

FilterPanel::FilterPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FilterSetupPanel"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    filterPages = new QTabWidget(this);
    filterPages->setObjectName(QStringLiteral("FilterPages"));
    lay->addWidget(filterPages);

    // Контроллеры
    auto* devPage = new QWidget(filterPages);
    auto* devLay = new QVBoxLayout(devPage);
    controllerList = new QListWidget(devPage);
    controllerList->setObjectName(QStringLiteral("CheckListBoxFilter1"));
    devLay->addWidget(controllerList);
    auto* devButtons = new QHBoxLayout;
    tickAllButton = new QPushButton(QStringLiteral("Отметить все"), devPage);
    tickAllButton->setObjectName(QStringLiteral("AdvGlowButton158"));
    untickAllButton = new QPushButton(QStringLiteral("Снять все отметки"), devPage);
    untickAllButton->setObjectName(QStringLiteral("AdvGlowButton216"));
    devButtons->addWidget(tickAllButton);
    devButtons->addWidget(untickAllButton);
    devButtons->addStretch(1);
    devLay->addLayout(devButtons);
    filterPages->addTab(devPage, QStringLiteral("Контроллеры"));
    connect(tickAllButton, &QPushButton::clicked, this, &FilterPanel::onTickAll);
    connect(untickAllButton, &QPushButton::clicked, this, &FilterPanel::onUntickAll);

    // События
    auto* evPage = new QWidget(filterPages);
    auto* evLay = new QGridLayout(evPage);
    codeModeBox = new QComboBox(evPage);
    codeModeBox->setObjectName(QStringLiteral("ComboBox120"));
    codeModeBox->addItems({QStringLiteral("не показывать"), QStringLiteral("показывать")});
    codeModeBox->setCurrentIndex(0);
    // Connected only after the items and the index are set: syncLiveState reads the condition and
    // direction widgets, which are not built yet, so a signal at this point would reach
    // uninitialised pointers.
    connect(codeModeBox, &QComboBox::currentIndexChanged, this, &FilterPanel::syncLiveState);
    codeListEdit = new QLineEdit(evPage);
    codeListEdit->setObjectName(QStringLiteral("Edit28"));
    codeListEdit->installEventFilter(this);
    evLay->addWidget(codeModeBox, 0, 0);
    evLay->addWidget(new QLabel(QStringLiteral("события с кодами:"), evPage), 0, 1);
    evLay->addWidget(codeListEdit, 1, 0, 1, 2);
    evLay->setRowStretch(2, 1);
    filterPages->addTab(evPage, QStringLiteral("События"));

    // Условия
    auto* condPage = new QWidget(filterPages);
    auto* condLay = new QGridLayout(condPage);
    for (int i = 0; i < 8; ++i) {
        conditionBoxes[i] = new QCheckBox(conditionCaption(i), condPage);
        conditionBoxes[i]->setObjectName(QStringLiteral("chb_usl%1").arg(i + 1));
        conditionEdits[i] = new QLineEdit(condPage);
        conditionEdits[i]->setObjectName(QString::fromLatin1(kConditionEdits[i]));
        // Two blocks of four rows, each a box column and an edit column: i = 5 gives row 1, with
        // the box in column 2 and the edit in column 3.
        condLay->addWidget(conditionBoxes[i], i % 4, (i / 4) * 2);
        condLay->addWidget(conditionEdits[i], i % 4, (i / 4) * 2 + 1);
        connect(conditionBoxes[i], &QCheckBox::toggled, this, &FilterPanel::syncLiveState);
        connect(conditionEdits[i], &QLineEdit::textChanged, this, &FilterPanel::syncLiveState);
    }
    condLay->setRowStretch(4, 1);
    filterPages->addTab(condPage, QStringLiteral("Условия"));

    // Направление
    auto* dirPage = new QWidget(filterPages);
    auto* dirLay = new QVBoxLayout(dirPage);
    directionList = new QListWidget(dirPage);
    directionList->setObjectName(QStringLiteral("CheckListBox1"));
    for (const QString& t : {QStringLiteral("Вход"), QStringLiteral("Выход")}) {
        auto* item = new QListWidgetItem(t, directionList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    dirLay->addWidget(directionList);
    filterPages->addTab(dirPage, QStringLiteral("Направление"));
    // Connected after both rows exist, because syncLiveState reads row 1 as well and setting the
    // first row's tick would otherwise call it while that row is still absent.
    connect(directionList, &QListWidget::itemChanged, this, &FilterPanel::syncLiveState);

    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setObjectName(QStringLiteral("AdvGlowButton5"));
    okRow->addWidget(okButton);
    lay->addLayout(okRow);
    connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
    setMaximumHeight(260); // the grid keeps most of the section
    hide();
}

// Handles typing in the code list edit before the edit sees it: returning false lets the edit
// process the key, returning true ends it here. Text that arrives without a key press, such as a
// paste from the context menu, does not pass through, so onOk normalizes and checks the whole line
// again.
bool FilterPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == codeListEdit && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Backspace, Delete and Tab usually carry a control character as text, so the empty-text
        // test alone would not let them through.
        if (ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Left
            || ke->key() == Qt::Key_Right || ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End
            || ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab || ke->text().isEmpty())
            return false;
        if (ke->text().size() != 1)
            return true;
        const std::optional<QChar> c = FilterCodeKey(ke->text().at(0));
        if (c)
            codeListEdit->insert(QString(*c));
        return true; // inserted here (upper case) or swallowed
    }
    return QWidget::eventFilter(watched, event);
}

QList<FilterListItem> FilterPanel::items() const
{
    QList<FilterListItem> out;
    for (int i = 0; i < controllerList->count(); ++i) {
        const QListWidgetItem* it = controllerList->item(i);
        out << FilterListItem{it->text(), it->checkState() == Qt::Checked};
    }
    return out;
}

// Replaces all rows. Each item is owned by the list, so clear() frees the old ones. No signal of
// this list is connected to syncLiveState, so setting the ticks here leaves the live filter alone.
void FilterPanel::setItems(const QList<FilterListItem>& items)
{
    controllerList->clear();
    for (const FilterListItem& f : items) {
        auto* it = new QListWidgetItem(f.text, controllerList);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(f.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void FilterPanel::loadControllers(bool showPanel)
{
    // Override cursors stack, so this one needs exactly one restore; the local guard's destructor
    // does it on each way out, including an exception from the load.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    controllerList->clear();
    // The ticks are built from the stored device set and not from the rows on screen, so changes
    // not confirmed with OK are dropped by a reload.
    setItems(LoadFilterControllerList(pFIBDatabase1(), MonitoringFilter().FilterDeviceSet, vessar::session::state().operatorType()));
    if (showPanel)
        show();
}

// Normalizes first, because the format check and the stored value both use the normalized text. On
// a bad format it returns false with the panel still open and neither the code list nor the device
// set changed; on success it stores both, refreshes the live part, hides the panel and returns
// true.
bool FilterPanel::onOk()
{
    const QString codes = NormalizeCodeList(codeListEdit->text());
    if (!CodeListFormatOk(codes)) {
        vessar::ui::message(QString::fromUtf8(kCodeListFormatError), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return false;
    }
    codeListEdit->setText(codes);
    MonitoringFilterState& f = MonitoringFilter();
    f.codeList = codes;
    f.FilterDeviceSet = DeviceSetFromItems(items());
    syncLiveState();
    hide();
    return true;
}

// Changes only the rows on screen; the device set follows when onOk reads them through items().
void FilterPanel::onTickAll()
{
    for (int i = 0; i < controllerList->count(); ++i)
        controllerList->item(i)->setCheckState(Qt::Checked);
}

void FilterPanel::onUntickAll()
{
    for (int i = 0; i < controllerList->count(); ++i)
        controllerList->item(i)->setCheckState(Qt::Unchecked);
}

// Copies the code mode, both directions and all eight conditions at once, whichever widget
// changed. It leaves codeList and FilterDeviceSet alone, so switching the mode applies at once to
// the last accepted codes, not to text still being typed.
void FilterPanel::syncLiveState()
{
    MonitoringFilterState& f = MonitoringFilter();
    f.codeMode = codeModeBox->currentIndex() == 1 ? CodeListMode::Show : CodeListMode::Hide;
    // Rows are read by position: the constructor adds entry as row 0 and exit as row 1, and that
    // order has to stay in step with these lines.
    f.entryTicked = directionList->item(0)->checkState() == Qt::Checked;
    f.exitTicked = directionList->item(1)->checkState() == Qt::Checked;
    for (int i = 0; i < 8; ++i)
        f.conditions[size_t(i)] = FilterCondition{conditionBoxes[i]->isChecked(), conditionEdits[i]->text()};
}

} // namespace vessar::monitoring
