/*
 * Asks which working hours lateness is measured against and returns the answer as LatenessOptions.
 * LatenessOptionsStep is the way in for a report: it puts the long-report question first, then
 * shows the shared dialog through ask(), which reads the widgets with chosen() after acceptance.
 * The slider and its labels are enabled only while the range button is checked.
 */
#include "reports/ui/latenessoptionsdialog.h"

#include "platform/ui/rangeslider.h"
#include "reports/ui/reportrun.h"
#include "reports/ui/reportuitools.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vessar::reports {

namespace {

QPointer<LatenessOptionsDialog>& latenessDialog()
{
    static QPointer<LatenessOptionsDialog> d;
    return d;
}

} // namespace

// The first `owner` decides the parent window, and later ones are ignored while the dialog lives.
// The QPointer turns null if that window deletes the dialog, and the next call then makes a new
// one.
LatenessOptionsDialog* LatenessOptionsDialog::instance(QWidget* owner)
{
    if (!latenessDialog())
        latenessDialog() = new LatenessOptionsDialog(owner ? owner->window() : nullptr);
    return latenessDialog();
}

LatenessOptionsDialog* LatenessOptionsDialog::existing()
{
    return latenessDialog();
}

LatenessOptionsDialog::LatenessOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm22"));
    setWindowTitle(QStringLiteral("Дополнительные параметры"));
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Использовать для расчета времени опоздания/раннего ухода: "), this);
    auto* b = new QVBoxLayout(box);
    accessSchedules = named(new QRadioButton(QStringLiteral("Графики доступа"), box), "RadioButton1");
    reportSchedules = named(new QRadioButton(QStringLiteral("Графики для отчетов"), box), "RadioButton3");
    givenRange = named(new QRadioButton(QStringLiteral("Указанный диапазон"), box), "RadioButton2");
    accessSchedules->setChecked(true);
    range = named(new vessar::ui::RangeSlider(box), "AdvRangeSlider1");
    // A day is split into 288 positions of five minutes: 108 * 5 = 540 minutes is 09:00 and 216 *
    // 5 = 1080 is 18:00. The labels below start with these times as fixed text, because
    // valuesChanged is connected later, so the values and the texts must be changed together.
    range->setRange(0, 288);
    range->setValues(108, 216);
    range->setMinimumWidth(320);
    rangeStart = named(new QLabel(QStringLiteral("c 09:00"), box), "Label1");
    rangeEnd = named(new QLabel(QStringLiteral("по 18:00"), box), "Label2");
    rangeEnd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget* w : {accessSchedules, reportSchedules, givenRange})
        b->addWidget(w);
    b->addWidget(range);
    auto* labels = new QHBoxLayout;
    labels->addWidget(rangeStart);
    labels->addStretch(1);
    labels->addWidget(rangeEnd);
    b->addLayout(labels);
    lay->addWidget(box);
    buildButton = named(new QPushButton(QStringLiteral("Построить отчет"), this), "AdvGlowButton60");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buildButton);
    lay->addLayout(buttons);
    onBasisChanged();
    setFixedSize(sizeHint());

    // Switching fires toggled twice, for the button going off and the one going on; onBasisChanged
    // reads the state afresh, so the last call settles it.
    for (QRadioButton* r : {accessSchedules, reportSchedules, givenRange})
        connect(r, &QRadioButton::toggled, this, [this] { onBasisChanged(); });
    connect(range, &vessar::ui::RangeSlider::valuesChanged, this, [this](int left, int right) {
        rangeStart->setText(QStringLiteral("с ") + PositionTime(left));
        rangeEnd->setText(QStringLiteral("по ") + PositionTime(right));
    });
    connect(buildButton, &QPushButton::clicked, this, &QDialog::accept);
}

void LatenessOptionsDialog::onBasisChanged()
{
    const bool on = givenRange->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(range), static_cast<QWidget*>(rangeStart), static_cast<QWidget*>(rangeEnd)})
        w->setEnabled(on);
}

LatenessOptions LatenessOptionsDialog::chosen() const
{
    // The two positions count only for the given range; the schedule bases return zeros whatever
    // the slider shows.
    if (accessSchedules->isChecked())
        return {BasisAccessSchedules, 0, 0};
    if (reportSchedules->isChecked())
        return {BasisReportSchedules, 0, 0};
    return {BasisRange, range->lower(), range->upper()};
}

std::optional<LatenessOptions> LatenessOptionsDialog::ask(int targetReport)
{
    TargetReport = targetReport;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return chosen();
}

std::function<std::optional<std::any>(QWidget* page)> LatenessOptionsStep(int targetReport)
{
    return [targetReport](QWidget* page) -> std::optional<std::any> {
        if (!AskLongReport(page))
            return std::nullopt;
        std::optional<LatenessOptions> o = LatenessOptionsDialog::instance(page)->ask(targetReport);
        if (!o)
            return std::nullopt;
        // The type inside the any matters: the report casts it back to exactly LatenessOptions, so
        // the optional is unwrapped first.
        return std::any(*o);
    };
}

} // namespace vessar::reports
