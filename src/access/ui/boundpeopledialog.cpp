/*
 * Lists the people bound to one scheme or schedule and can replace that schedule for them. The
 * constructor builds the widgets and ends with `fill`, which loads the grid, keeps the person ids
 * in `listed`, and shows the replacement panel that fits the mode. A successful replacement closes
 * the dialog, so the list is not reloaded. Other pages reach the window through the hooks set by
 * RegisterBoundPeopleHooks, and printing goes out through a separately installed print hook.
 */
#include "access/ui/boundpeopledialog.h"

#include "access/schedulehooks.h"
#include "access/schemehooks.h"
#include "access/ui/guardedaction.h"
#include "access/ui/panelparts.h"
#include "devices/changequeue.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/export.h"
#include "platform/ui/grid.h"
#include "session/sessionstate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::access {

namespace {

// The function-local static is created on first use, so the hook can be set or tested at any point
// of start-up. Until it is set it is empty, which keeps printing disabled.
BoundPeoplePrintHook& printHook()
{
    static BoundPeoplePrintHook hook;
    return hook;
}

const QColor kGuestRow(243, 243, 243);

// Stores the id as item data behind the caption; the handlers read it back with currentData. With
// no choices the index stays -1. Refilling emits currentIndexChanged, so the connected slot runs
// during the fill.
void fillChoices(QComboBox* box, const QVector<ScheduleChoice>& choices)
{
    box->clear();
    for (const ScheduleChoice& c : choices)
        box->addItem(c.caption, c.id);
    box->setCurrentIndex(0);
}

} // namespace

// The year is taken from the system date at opening and does not follow the clock: a window opened
// on 31 December keeps that year after midnight.
BoundPeopleDialog::BoundPeopleDialog(BoundMode mode, qint64 subjectId, QWidget* parent)
    : QDialog(parent), mode(mode), subjectId(subjectId), currentYear(QDate::currentDate().year())
{
    setObjectName(QStringLiteral("TForm33"));
    setWindowTitle(BoundPeopleCaption(mode));
    resize(1100, 600);

    grid = Named(new ui::StringGrid(this), "AdvStringGrid4");
    grid->SetColCount(14);
    const auto& st = session::state();
    // Column order is shared by three places: these headers, the AddRow call in `fill` and the
    // index list in BoundPeoplePrintRows. A new column has to be placed in all of them.
    grid->SetHeaders({QStringLiteral("id"), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                      QStringLiteral("Отчество"), QStringLiteral("Должность"), QStringLiteral("dolz"), QStringLiteral("Подразделение"),
                      QStringLiteral("pod"), st.propCaption1(), st.propCaption2(), st.propCaption3(), st.propCaption4(),
                      QStringLiteral("guest")});
    // The hidden columns hold the person, position and department ids and the guest mark.
    for (int c : {0, 6, 8, 13})
        grid->HideColumn(c);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    exportButton = Named(new QToolButton(this), "AdvToolBarButton14");
    exportButton->setText(QStringLiteral("Excel"));
    exportButton->setToolTip(QStringLiteral("Сохранить таблицу в формате Excel"));
    printButton = Named(new QToolButton(this), "AdvToolBarButton16");
    printButton->setText(QStringLiteral("Печать"));
    printButton->setToolTip(QStringLiteral("Печатать таблицу"));
    printButton->setEnabled(static_cast<bool>(printHook()));
    auto* tools = new QHBoxLayout;
    tools->addWidget(exportButton);
    tools->addWidget(printButton);
    tools->addStretch(1);
    tools->addWidget(new QLabel(QStringLiteral("Итого пользователей:"), this));
    // The label has no member of its own, so it is reached as the last item just added to the
    // layout.
    tools->itemAt(tools->count() - 1)->widget()->setObjectName(QStringLiteral("Label1"));
    totalLabel = Named(new QLabel(QStringLiteral("0"), this), "Label2");
    tools->addWidget(totalLabel);

    schedulePanel = Named(new QWidget(this), "Panel2");
    currentChoice = Named(new QComboBox(schedulePanel), "ComboBox1");
    nextChoice = Named(new QComboBox(schedulePanel), "ComboBox2");
    replaceButton = Named(new QPushButton(QStringLiteral("Выполнить замену"), schedulePanel), "AdvGlowButton26");
    auto* sp = new QHBoxLayout(schedulePanel);
    sp->addWidget(new QLabel(QStringLiteral("Заменить графики у данных пользователей\nв соответствующих схемах доступа"), schedulePanel));
    sp->addWidget(new QLabel(QStringLiteral("график на текущий год"), schedulePanel));
    sp->addWidget(currentChoice, 1);
    sp->addWidget(new QLabel(QStringLiteral("график на следующий год"), schedulePanel));
    sp->addWidget(nextChoice, 1);
    sp->addWidget(replaceButton);

    reportPanel = Named(new QWidget(this), "Panel4");
    reportChoice = Named(new QComboBox(reportPanel), "ComboBox3");
    replaceReportButton = Named(new QPushButton(QStringLiteral("Выполнить замену"), reportPanel), "AdvGlowButton1");
    auto* rp = new QHBoxLayout(reportPanel);
    rp->addWidget(new QLabel(QStringLiteral("Заменить график у данных пользователей на"), reportPanel));
    rp->addWidget(reportChoice, 1);
    rp->addWidget(replaceReportButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(grid, 1);
    layout->addWidget(schedulePanel);
    layout->addWidget(reportPanel);

    connect(currentChoice, &QComboBox::currentIndexChanged, this, &BoundPeopleDialog::onCurrentChoiceChanged);
    connect(replaceButton, &QPushButton::clicked, this, &BoundPeopleDialog::onReplaceSchedule);
    connect(replaceReportButton, &QPushButton::clicked, this, &BoundPeopleDialog::onReplaceReportSchedule);
    connect(exportButton, &QToolButton::clicked, this, &BoundPeopleDialog::onExport);
    connect(printButton, &QToolButton::clicked, this, &BoundPeopleDialog::onPrint);
    // Comes last because it uses the grid, panels and combo boxes, whose pointers are not set
    // before this point.
    fill();
}

// Both replacement panels are hidden first, and at most one is shown again: yearly schedules get
// one, report schedules the other, schemes neither. People and choices are read under one guard,
// so if the choices fail, the people already added stay and the total still agrees with them.
void BoundPeopleDialog::fill()
{
    schedulePanel->hide();
    reportPanel->hide();
    grid->BeginUpdate();
    grid->Clear();
    listed.clear();
    RunGuarded(this, QStringLiteral("Список пользователей не прочитан"), [&] {
        for (const BoundPerson& p : LoadBoundPeople(MainDb(), mode, subjectId)) {
            const int row = grid->AddRow({QString::number(p.id), p.tabnum, p.lastName, p.firstName, p.middleName, p.position,
                                          QString::number(p.positionId), p.department, QString::number(p.departmentId),
                                          p.properties[0], p.properties[1], p.properties[2], p.properties[3],
                                          p.guest ? QStringLiteral("1") : QStringLiteral("0")});
            if (p.guest)
                grid->SetRowColor(row, kGuestRow);
            listed.append(p.id);
        }
        if (mode == BoundMode::Schedule) {
            // The two boxes cover consecutive years: with `currentYear` 2030, the first is filled
            // for 2030 and the second for 2031.
            fillChoices(currentChoice, CurrentYearChoices(MainDb(), subjectId, currentYear));
            fillChoices(nextChoice, NextYearChoices(MainDb(), subjectId, currentYear + 1));
        } else if (mode == BoundMode::ReportSchedule) {
            fillChoices(reportChoice, ReportScheduleChoices(MainDb(), subjectId));
        }
    });
    grid->EndUpdate();
    totalLabel->setText(QString::number(listed.size()));
    schedulePanel->setVisible(mode == BoundMode::Schedule);
    reportPanel->setVisible(mode == BoundMode::ReportSchedule);
    // Filling the first box may have triggered onCurrentChoiceChanged and disabled this one, so it
    // is set back to enabled at the end.
    nextChoice->setEnabled(true);
}

// With the "always" schedule chosen for the current year, a separate choice for the next year is
// switched off. onReplaceSchedule reads this enabled state, so it is part of the input and not
// just appearance.
void BoundPeopleDialog::onCurrentChoiceChanged()
{
    nextChoice->setEnabled(currentChoice->currentData().toLongLong() != kAlwaysSchedule);
}

// Replaces the schedule for the people in `listed`, that is, those read when the window was
// filled. Someone bound to the schedule after that is not in the list passed on.
void BoundPeopleDialog::onReplaceSchedule()
{
    const qint64 current = currentChoice->currentData().toLongLong();
    // A disabled box counts as "keep", whatever caption it still shows. Choosing "always"
    // therefore passes that id for the current year and kKeepSchedule for the next.
    const qint64 next = nextChoice->isEnabled() ? nextChoice->currentData().toLongLong() : kKeepSchedule;
    // Keeping both years would change nothing, so the work starts only if at least one year gets a
    // new schedule.
    if (listed.isEmpty() || (current == kKeepSchedule && next == kKeepSchedule))
        return;
    // The callback below runs the event loop during the replacement, so the button is disabled
    // until the work is over.
    replaceButton->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = RunGuarded(this, QStringLiteral("Графики пользователей не заменены"), [&] {
        // The window keeps painting (input stays blocked) while thousands of keys are queued.
        ReplaceSchedule(MainDb(), subjectId, current, next, listed, currentYear,
                        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    });
    QGuiApplication::restoreOverrideCursor();
    replaceButton->setEnabled(true);
    if (!done)
        return;
    // The replacement is already done here. A failed refresh is handled under its own text, and
    // the window still confirms and closes.
    RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::RefreshPendingLoadAfterQueue(); });
    ShowDone(this, QStringLiteral("Выполнено"), QStringLiteral("Выполнено"));
    accept();
}

void BoundPeopleDialog::onReplaceReportSchedule()
{
    // Index 0 is treated as "nothing chosen" and -1 means an empty box; both end here. `listed` is
    // tested only for being empty: unlike the yearly case, ReplaceReportSchedule receives the
    // subject and not the people.
    if (listed.isEmpty() || reportChoice->currentIndex() <= 0)
        return;
    const ScheduleChoice chosen{reportChoice->currentData().toLongLong(), reportChoice->currentText()};
    replaceReportButton->setEnabled(false);
    const bool done = RunGuarded(this, QStringLiteral("Отчетный график пользователей не заменен"), [&] { ReplaceReportSchedule(MainDb(), subjectId, chosen, currentYear); });
    replaceReportButton->setEnabled(true);
    if (!done)
        return;
    ShowDone(this, QStringLiteral("Выполнено"), QStringLiteral("Выполнено"));
    accept();
}

void BoundPeopleDialog::onExport()
{
    QString path = ui::saveFileName(QStringLiteral("Сохранить"), {}, QStringLiteral("Excel files (*.xlsx)"), this);
    if (path.isEmpty())
        return;
    // The test ignores case: "staff.XLSX" stays as it is, "staff" becomes "staff.xlsx", and
    // "staff.xls" becomes "staff.xls.xlsx".
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QLatin1String(".xlsx");
    // Written on a worker behind its progress panel: a scheme may bind thousands of people.
    ui::ExportGridInBackground(this, QStringLiteral("Сохранение таблицы в формате Excel"), *grid, path, {}, windowTitle(),
                               [this](const QString& error) {
                                   // An empty error text means the export succeeded, and nothing
                                   // is shown then.
                                   if (!error.isEmpty())
                                       ShowError(this, error);
                               });
}

void BoundPeopleDialog::onPrint()
{
    if (printHook())
        printHook()(this, BoundPeoplePrintRows(*grid));
}

// Leaves out hidden columns 0, 6, 8 and 13. The ten indexes below must stay in step with the ten
// captions, or values would print under the wrong heading. An empty grid gives the caption row
// alone.
QVector<QStringList> BoundPeoplePrintRows(const ui::StringGrid& grid)
{
    QVector<QStringList> rows{{QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
                               QStringLiteral("Должность"), QStringLiteral("Подразделение"), QStringLiteral("Св-во #1"),
                               QStringLiteral("Св-во #2"), QStringLiteral("Св-во #3"), QStringLiteral("Св-во #4")}};
    for (int r = 1; r <= grid.DataRowCount(); ++r) {
        QStringList line;
        for (int c : {1, 2, 3, 4, 5, 7, 9, 10, 11, 12})
            line << grid.Cells(c, r);
        rows.append(line);
    }
    return rows;
}

// Replaces any earlier hook; an empty function turns printing off. A window already open keeps its
// button state, but onPrint tests the hook again.
void SetBoundPeoplePrintHook(BoundPeoplePrintHook hook) { printHook() = std::move(hook); }

// Blocks until the window is closed. The dialog's result is dropped, so the caller does not learn
// whether a replacement was made.
void ShowBoundPeople(QWidget* parent, BoundMode mode, qint64 subjectId)
{
    BoundPeopleDialog dialog(mode, subjectId, parent);
    dialog.exec();
}

// Until this has run, the schemes panel finds no people hook and leaves its button disabled. Both
// hooks pass on just the id; the scheme name offered to the first is ignored.
void RegisterBoundPeopleHooks()
{
    SetSchemePeopleHook([](QWidget* parent, qint64 id, const QString&) { ShowBoundPeople(parent, BoundMode::Scheme, id); });
    SetSchedulePeopleHook([](QWidget* parent, const OpenSchedule& schedule) {
        ShowBoundPeople(parent, BoundMode::Schedule, schedule.id);
    });
}

} // namespace vessar::access
