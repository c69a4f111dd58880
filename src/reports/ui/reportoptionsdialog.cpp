/*
 * Gathers the extra options of three reports in one dialog with a panel for each: position 1 uses
 * panel5, 11 uses panel2 and 12 uses panel1. ask() shows the panel for its position, runs the
 * dialog modally and packs that panel's state into a std::any of the matching options type. The
 * build buttons all accept and the cancel buttons all reject, so the position alone tells which
 * options are read. The dialog is shared, so settings stay between showings. On the timesheet
 * panel a hidden check box is kept in step with the three visible bans.
 */
#include "reports/ui/reportoptionsdialog.h"

#include "platform/ui/rangeslider.h"
#include "reports/latenessrules.h"
#include "reports/ui/reportuitools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::reports {

namespace {

QPointer<ReportOptionsDialog>& made()
{
    static QPointer<ReportOptionsDialog> d;
    return d;
}

QLabel* warningStrip(QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("Внимание! Построение данного отчет может занять большое количество времени."), parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("QLabel { background: #FFEB9B; color: #800000; padding: 4px; border: 1px solid #E0C060; }"));
    return l;
}

// The panel's frame: the strip on top, the box, the two buttons at the bottom.
QVBoxLayout* panelFrame(QWidget* panel, QGroupBox* box, QPushButton* build, QPushButton* cancel)
{
    auto* v = new QVBoxLayout(panel);
    v->addWidget(warningStrip(panel));
    v->addWidget(box, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(build);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    return v;
}

} // namespace

// While the dialog exists `owner` has no effect; it only picks the parent window at creation. If
// that parent deletes the dialog, the QPointer becomes null and a fresh dialog with default
// settings is made.
ReportOptionsDialog* ReportOptionsDialog::instance(QWidget* owner)
{
    if (!made())
        made() = new ReportOptionsDialog(owner ? owner->window() : nullptr);
    return made();
}

ReportOptionsDialog* ReportOptionsDialog::existing()
{
    return made();
}

QString ReportOptionsDialog::positionTime(int p)
{
    return PositionTime(p);
}

ReportOptionsDialog::ReportOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm26"));
    setWindowTitle(QStringLiteral("Дополнительные параметры"));
    auto* lay = new QVBoxLayout(this);

    // Panel5: presence by days.
    panel5 = named(new QWidget(this), "Panel5");
    auto* box5 = new QGroupBox(QStringLiteral(" Дополнительные параметры "), panel5);
    auto* b5 = new QVBoxLayout(box5);
    b5->addWidget(new QLabel(QStringLiteral("Формат времени (пример: 2 часа 45 минут):"), box5));
    mathFormat = named(new QRadioButton(QStringLiteral("математический (2,75)"), box5), "RadioButton3");
    classicFormat = named(new QRadioButton(QStringLiteral("классический (2:45)"), box5), "RadioButton4");
    mathFormat->setChecked(true);
    b5->addWidget(mathFormat);
    b5->addWidget(classicFormat);
    b5->addStretch(1);
    buildByDays = named(new QPushButton(QStringLiteral("Построить отчет"), panel5), "AdvGlowButton4");
    cancelByDays = named(new QPushButton(QStringLiteral("Отмена"), panel5), "AdvGlowButton5");
    panelFrame(panel5, box5, buildByDays, cancelByDays);

    // Panel2: T-13.
    panel2 = named(new QWidget(this), "Panel2");
    auto* box2 = new QGroupBox(QStringLiteral(" Дополнительные параметры "), panel2);
    auto* b2 = new QVBoxLayout(box2);
    excludeOffSchedule = named(new QCheckBox(QStringLiteral("Не учитывать рабочее время \"вне графика\""), box2), "CheckBox2");
    b2->addWidget(excludeOffSchedule);
    auto* bans = new QGroupBox(box2);
    auto* bl = new QVBoxLayout(bans);
    banMorning = named(new QCheckBox(QStringLiteral("Запретить переработку утром"), bans), "CheckBox5");
    banBreaks = named(new QCheckBox(QStringLiteral("Запретить переработку в перерывах"), bans), "CheckBox7");
    banEvening = named(new QCheckBox(QStringLiteral("Запретить переработку вечером"), bans), "CheckBox6");
    for (QCheckBox* c : {banMorning, banBreaks, banEvening})
        bl->addWidget(c);
    b2->addWidget(bans);
    noOvertime = named(new QCheckBox(QStringLiteral("Запретить переработку"), box2), "CheckBox3");
    // Hidden from the user, yet timesheet() reads its state: it sums up whether a ban is set, and
    // onBanClicked and onExcludeToggled keep it current.
    noOvertime->setVisible(false);
    auto* added = new QHBoxLayout;
    added->addWidget(new QLabel(QStringLiteral("Прибавить к отработанному времени"), box2));
    addedMinutes = named(new QSpinBox(box2), "SpinEdit1");
    addedMinutes->setRange(0, 1439);
    added->addWidget(addedMinutes);
    added->addWidget(new QLabel(QStringLiteral("минут"), box2));
    addedPer = named(new QComboBox(box2), "ComboBox1");
    // The order matters: timesheet() passes on the bare index, 0 for per day worked and 1 for per
    // hour worked.
    addedPer->addItems({QStringLiteral("на отработанный день"), QStringLiteral("на отработанный час")});
    addedPer->setCurrentIndex(0);
    added->addWidget(addedPer);
    added->addStretch(1);
    b2->addLayout(added);
    firstLastOnly = named(new QCheckBox(QStringLiteral("Учитывать только первый вход и последний выход в день"), box2), "CheckBox4");
    b2->addWidget(firstLastOnly);
    b2->addStretch(1);
    buildTimesheet = named(new QPushButton(QStringLiteral("Построить отчет"), panel2), "AdvGlowButton1");
    cancelTimesheet = named(new QPushButton(QStringLiteral("Отмена"), panel2), "AdvGlowButton2");
    panelFrame(panel2, box2, buildTimesheet, cancelTimesheet);

    // Panel1: detailed.
    panel1 = named(new QWidget(this), "Panel1");
    auto* box1 = new QGroupBox(QStringLiteral(" Дополнительные параметры: "), panel1);
    auto* b1 = new QVBoxLayout(box1);
    b1->addWidget(new QLabel(QStringLiteral(" Использовать для расчета рабочего времени: "), box1));
    rangeOnly = named(new QRadioButton(QStringLiteral("Только указанный диапазон"), box1), "RadioButton2");
    schedulesAndRange = named(new QRadioButton(QStringLiteral("Графики для отчетов и указанный диапазон"), box1), "RadioButton1");
    rangeOnly->setChecked(true);
    b1->addWidget(rangeOnly);
    b1->addWidget(schedulesAndRange);
    range = named(new vessar::ui::RangeSlider(box1), "AdvRangeSlider1");
    // Positions are five-minute steps, 288 to a day, so the start values stand for 09:00 (108 * 5
    // = 540 minutes) and 18:00.
    range->setRange(0, 288);
    range->setValues(108, 216);
    b1->addWidget(range);
    auto* labels = new QHBoxLayout;
    rangeStart = named(new QLabel(box1), "Label1");
    rangeEnd = named(new QLabel(box1), "Label2");
    labels->addWidget(rangeStart);
    labels->addStretch(1);
    labels->addWidget(rangeEnd);
    b1->addLayout(labels);
    totalsOnly = named(new QCheckBox(QStringLiteral("Показывать только итого"), box1), "CheckBox1");
    b1->addWidget(totalsOnly);
    b1->addStretch(1);
    buildDetailed = named(new QPushButton(QStringLiteral("Построить отчет"), panel1), "AdvGlowButton60");
    cancelDetailed = named(new QPushButton(QStringLiteral("Отмена"), panel1), "AdvGlowButton3");
    panelFrame(panel1, box1, buildDetailed, cancelDetailed);
    // The labels were made without text and valuesChanged is not connected yet, so they are filled
    // by a direct call.
    onRangeChanged(range->lower(), range->upper());

    // The panels sit in the same layout; hidden ones take no room, so the visible one gets the
    // whole fixed size.
    for (QWidget* p : {panel5, panel2, panel1})
        lay->addWidget(p);
    setFixedSize(600, 340);

    connect(excludeOffSchedule, &QCheckBox::toggled, this, &ReportOptionsDialog::onExcludeToggled);
    // clicked comes from the user, while toggled would also come from setChecked(). Thus the boxes
    // checked one by one in onExcludeToggled don't run onBanClicked, and that method sets
    // noOvertime itself.
    for (QCheckBox* c : {banMorning, banBreaks, banEvening})
        connect(c, &QCheckBox::clicked, this, &ReportOptionsDialog::onBanClicked);
    connect(range, &vessar::ui::RangeSlider::valuesChanged, this, &ReportOptionsDialog::onRangeChanged);
    for (QPushButton* b : {buildByDays, buildTimesheet, buildDetailed})
        connect(b, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton* b : {cancelByDays, cancelTimesheet, cancelDetailed})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
    // No panel belongs to position -1, so all stay hidden until ask() picks one.
    showPanelFor(-1);
}

void ReportOptionsDialog::showPanelFor(int position)
{
    m_position = position;
    panel5->setVisible(position == 1);
    panel2->setVisible(position == 11);
    panel1->setVisible(position == 12);
}

std::optional<std::any> ReportOptionsDialog::ask(int position)
{
    showPanelFor(position);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The type put in the any must be the one the report casts back to, for instance
    // DetailedOptions for 12. The default case covers a position without a panel, which yields
    // nothing even if the dialog is accepted.
    switch (position) {
    case 1: return std::any(presenceByDays());
    case 11: return std::any(timesheet());
    case 12: return std::any(detailed());
    default: return std::nullopt;
    }
}

// Leaving out off-schedule time brings all three bans with it, so they are checked and locked.
// Switching it off only unlocks them: they and noOvertime stay checked until the user clears them,
// because the earlier choices are not remembered.
void ReportOptionsDialog::onExcludeToggled(bool on)
{
    if (on) {
        for (QCheckBox* c : {banMorning, banBreaks, banEvening})
            c->setChecked(true);
        noOvertime->setChecked(true);
    }
    for (QCheckBox* c : {banMorning, banBreaks, banEvening})
        c->setEnabled(!on);
}

// Recomputed from all three boxes on each click, so unchecking one leaves noOvertime on while
// another is still set.
void ReportOptionsDialog::onBanClicked()
{
    noOvertime->setChecked(banMorning->isChecked() || banBreaks->isChecked() || banEvening->isChecked());
}

void ReportOptionsDialog::onRangeChanged(int left, int right)
{
    rangeStart->setText(QStringLiteral("с ") + positionTime(left));
    rangeEnd->setText(QStringLiteral("по ") + positionTime(right));
}

PresenceByDaysOptions ReportOptionsDialog::presenceByDays() const
{
    // The classic format is 2, not 1: the value is a code, not the index of a button.
    return {mathFormat->isChecked() ? 0 : 2};
}

TimesheetOptions ReportOptionsDialog::timesheet() const
{
    TimesheetOptions t;
    t.excludeOffSchedule = excludeOffSchedule->isChecked();
    t.noOvertime = noOvertime->isChecked();
    t.addedMinutes = addedMinutes->value();
    t.addedPer = addedPer->currentIndex();
    t.firstEntryLastExit = firstLastOnly->isChecked();
    // The arguments go morning, evening, breaks, while the boxes on the panel stand as morning,
    // breaks, evening; swapping two of these bools would still compile.
    t.overtimeRule = OvertimeRule(banMorning->isChecked(), banEvening->isChecked(), banBreaks->isChecked());
    return t;
}

DetailedOptions ReportOptionsDialog::detailed() const
{
    DetailedOptions d;
    // The codes run against the order of the buttons: range only is 2, schedules with the range is
    // 1. The slider positions are filled in for both, since both use the range.
    d.mode = rangeOnly->isChecked() ? 2 : 1;
    d.left = range->lower();
    d.right = range->upper();
    d.totalsOnly = totalsOnly->isChecked();
    return d;
}

std::function<std::optional<std::any>(QWidget* page)> ReportOptionsStep(int position)
{
    return [position](QWidget* page) { return ReportOptionsDialog::instance(page)->ask(position); };
}

} // namespace vessar::reports
