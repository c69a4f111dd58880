/*
 * Shows the event journal: a period and an optional filter go in, a worker thread searches, and
 * the rows come back in batches to the grid. onShowEvents checks the input and starts the thread,
 * appendRows takes each batch, and finishSearch reports the result. m_thread is non-null while a
 * search runs and keeps a second one from starting. The info panel follows the selected row
 * through a short timer and onDetails, which also asks for the holder's photo. Hidden grid columns
 * carry the values that the details, the time edit and the picture lookups need.
 */
#include "monitoring/ui/journalpanel.h"
#include "monitoring/ui/buttonproperties.h"

#include "monitoring/holderphoto.h"
#include "monitoring/holderphotoreader.h"
#include "monitoring/journaltimeedit.h"
#include "monitoring/log.h"
#include "monitoring/ui/gridcolumnstate.h"
#include "monitoring/ui/toolbarbutton.h"
#include "monitoring/eventimage.h"
#include "monitoring/ui/journalfilterdialog.h"
#include "monitoring/ui/offthread.h"
#include "platform/ui/periodedits.h"
#include "monitoring/ui/photoarchivedialog.h"
#include "mainwindow/ui/imageviewerdialog.h"
#include "mainwindow/ui/imagezoomview.h"
#include "session/settings.h"
#include "mainwindow/ui/progresspanel.h"
#include "platform/dialogs/messages.h"
#include "platform/threadhandover.h"
#include "platform/ui/export.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using vessar::ui::Button;
using vessar::ui::Icon;

namespace vessar::monitoring {

namespace {

// One value for all panels, in milliseconds, used for both the video server and the event-image
// server.
int g_exchangeTimeoutMs = 5000;

// Column chooser items and the column each shows (ticked at start: the first eight).
struct ColumnItem {
    const char* title;
    int column;
};
const ColumnItem kColumnItems[] = {
    {"Время", kJcTime},          {"Контроллер", kJcController}, {"Событие", kJcEvent},
    {"Считыватель", kJcReader},  {"Пользователь", kJcPerson},   {"Должность", kJcPosition},
    {"Подразделение", kJcDepartment}, {"Ключ", kJcKey},        {"Табельный №", kJcTabNum},
    {"Свойство #1", 14},         {"Свойство #2", 15},           {"Свойство #3", 16},
    {"Свойство #4", 17},         {"Телефон", kJcPhone},         {"Баланс", kJcBalance},
};

// Copies the session's settings into a plain value on the UI thread, so the search thread works
// from this snapshot and not from the live session state.
JournalDecodeOptions decodeOptionsFromSession()
{
    const vessar::session::WorkstationState& w = vessar::session::state().workstation();
    JournalDecodeOptions o;
    o.allowedDevices = w.AllowedDevices;
    o.operatorType = vessar::session::state().operatorType();
    o.observerDeviceLists = w.ObserverDeviceLists;
    o.wiegandKeyView = w.WiegandKeyView;
    o.brask1507Mode = w.Brask1507Mode;
    return o;
}

} // namespace

// Zero or a negative value falls back to 5000 ms.
void JournalPanel::setExchangeTimeoutMs(int ms) { g_exchangeTimeoutMs = ms > 0 ? ms : 5000; }

// The order of the steps matters: setFilterState needs filterButton, the column menu reads which
// columns the grid has hidden, setInfoPanelShown goes through the info panel's children, and
// ApplyWorkstation writes to terminalItem and the grid.
JournalPanel::JournalPanel(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("JournalToolBar"));
    auto* barLay = new QHBoxLayout(bar);
    barLay->setContentsMargins(0, 0, 0, 0);
    const vessar::ui::PeriodEdits period =
        vessar::ui::AddPeriodEdits(barLay, bar, {"PlannerDatePicker3", "Edit43", "Edit44", "PlannerDatePicker4", "Edit45", "Edit46"});
    startDate = period.startDate;
    startHour = period.startHour;
    startMinute = period.startMinute;
    endDate = period.endDate;
    endHour = period.endHour;
    endMinute = period.endMinute;
    barLay->addSpacing(12);

    filterButton = MakeToolBarButton(bar, "AdvToolBarButton97", QStringLiteral("Включить / выключить фильтр"),
                              QStyle::SP_FileDialogDetailedView);
    showButton = MakeToolBarButton(bar, "AdvToolBarButton110", QStringLiteral("Показать события"), QStyle::SP_BrowserReload);
    showButton->setText(QStringLiteral("Показать события"));
    showButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    showMenu = new QMenu(bar);
    showMenu->setObjectName(QStringLiteral("AdvPopupMenu9"));
    archiveItem = showMenu->addAction(QStringLiteral("Показывать события из архивных таблиц"));
    archiveItem->setObjectName(QStringLiteral("N92"));
    archiveItem->setCheckable(true);
    terminalItem = showMenu->addAction(QStringLiteral("Показывать события с терминала DAHUA"));
    terminalItem->setObjectName(QStringLiteral("DAHUA1"));
    terminalItem->setCheckable(true);
    // Stays hidden until ApplyWorkstation finds that the workstation has such events.
    terminalItem->setVisible(false);
    showButton->setMenu(showMenu);
    showButton->setPopupMode(QToolButton::MenuButtonPopup);
    infoButton = MakeToolBarButton(bar, "AdvToolBarButton98", QStringLiteral("Показать / скрыть информационную панель"),
                            QStyle::SP_FileDialogInfoView);
    infoButton->setCheckable(true);
    exportButton = MakeToolBarButton(bar, "AdvToolBarButton99", QStringLiteral("Сохранить таблицу в формате Excel"),
                              QStyle::SP_DialogSaveButton);
    for (QToolButton* b : {filterButton, showButton, infoButton, exportButton})
        barLay->addWidget(b);
    barLay->addStretch();
    lay->addWidget(bar);
    setFilterState(false);

    grid = new vessar::ui::StringGrid(this);
    grid->setObjectName(QStringLiteral("AdvStringGrid8"));
    grid->SetColCount(kJournalColumnCount);
    grid->SetHeaders(JournalColumnTitles());
    for (int c = 0; c < kJournalColumnCount; ++c) {
        // The time column is made to fit a full date and time in the grid's own font plus 12
        // pixels; the others start at 140.
        grid->SetColWidth(c, c == kJcTime ? grid->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 12
                                          : 140);
        // Hidden columns still hold their cells: onDetails, for one, reads kJcUid from the
        // selected row.
        if ((c >= kJcUid && c <= kJcReaderSide) || c >= kJcTabNum)
            grid->HideColumn(c);
    }
    grid->SetStretchLastColumn(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(grid, 1);

    columnMenu = new QMenu(this);
    columnMenu->setObjectName(QStringLiteral("PopupMenu19"));
    for (const ColumnItem& item : kColumnItems) {
        QAction* a = columnMenu->addAction(QString::fromUtf8(item.title));
        a->setCheckable(true);
        // The tick is taken from the grid, so the menu has to be built after the loop that hides
        // columns.
        a->setChecked(!grid->IsHiddenColumn(item.column));
        a->setData(item.column);
        const int col = item.column;
        connect(a, &QAction::triggered, this, [this, col] { onColumnMenuItem(col); });
    }

    infoPanel = new QFrame(this);
    infoPanel->setObjectName(QStringLiteral("Panel40"));
    infoPanel->setFrameShape(QFrame::StyledPanel);
    auto* info = new QGridLayout(infoPanel);
    photoLabel = new QLabel(infoPanel);
    photoLabel->setObjectName(QStringLiteral("Image1"));
    photoLabel->setFixedSize(100, 125);
    photoLabel->setAlignment(Qt::AlignCenter);
    photoLabel->setScaledContents(false);
    timeLabel = new QLabel(infoPanel);
    timeLabel->setObjectName(QStringLiteral("Label246"));
    personLabel = new QLabel(infoPanel);
    personLabel->setObjectName(QStringLiteral("Label247"));
    eventLabel = new QLabel(infoPanel);
    eventLabel->setObjectName(QStringLiteral("Label248"));
    QFont bold = personLabel->font();
    bold.setBold(true);
    personLabel->setFont(bold);
    photoArchiveButton = new QPushButton(QStringLiteral("Просмотр события из фотоархива"), infoPanel);
    photoArchiveButton->setObjectName(QStringLiteral("AdvGlowButton132"));
    liniaButton = new QPushButton(QStringLiteral("Архив Линия"), infoPanel);
    liniaButton->setObjectName(QStringLiteral("AdvGlowButton174"));
    trassirButton = new QPushButton(QStringLiteral("Архив Трассир"), infoPanel);
    trassirButton->setObjectName(QStringLiteral("AdvGlowButton213"));
    info->addWidget(photoLabel, 0, 0, 4, 1);
    info->addWidget(timeLabel, 0, 1, 1, 3);
    info->addWidget(personLabel, 1, 1, 1, 3);
    info->addWidget(eventLabel, 2, 1, 1, 3);
    info->addWidget(photoArchiveButton, 3, 1);
    info->addWidget(liniaButton, 3, 2);
    info->addWidget(trassirButton, 3, 3);
    info->setColumnStretch(4, 1);
    lay->addWidget(infoPanel);
    setInfoPanelShown(false);

    // Delays the details until the selection has rested for 300 ms; onSelectionChanged restarts
    // it.
    detailsTimer = new QTimer(this);
    detailsTimer->setObjectName(QStringLiteral("journalphoto"));
    detailsTimer->setInterval(300);
    detailsTimer->setSingleShot(true);
    photoReader = new HolderPhotoReader(this);
    connect(photoReader, &HolderPhotoReader::photoRead, this,
            [this](qint64, const QByteArray& photo) { showPhoto(photo); });

    connect(filterButton, &QToolButton::clicked, this, &JournalPanel::onFilter);
    connect(showButton, &QToolButton::clicked, this, &JournalPanel::onShowEvents);
    connect(infoButton, &QToolButton::clicked, this, &JournalPanel::onInfoPanelButton);
    connect(exportButton, &QToolButton::clicked, this, &JournalPanel::onExport);
    connect(grid, &vessar::ui::StringGrid::rowChanged, this, &JournalPanel::onSelectionChanged);
    connect(grid, &vessar::ui::StringGrid::cellDoubleClicked, this, &JournalPanel::onCellDoubleClicked);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { columnMenu->popup(grid->viewport()->mapToGlobal(pos)); });
    connect(detailsTimer, &QTimer::timeout, this, &JournalPanel::onDetails);
    connect(photoArchiveButton, &QPushButton::clicked, this, &JournalPanel::onPhotoArchive);
    ApplyWorkstation();
}

JournalPanel::~JournalPanel()
{
    // The search thread reads m_cancel, a member of this panel, so the panel must not go before
    // the thread has ended. The flag asks the search to stop and wait() blocks until it has. The
    // finished handler cannot run meanwhile, since it is queued to this blocked thread, so the
    // thread object is deleted here.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        vessar::platform::TakeOver(m_thread);
        delete m_thread;
    }
}

// Climbs from w through its parents first, so a widget inside a panel finds its own one. Only when
// that fails does it take a panel found anywhere in the same window. A null w gives null.
JournalPanel* JournalPanel::of(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* panel = qobject_cast<JournalPanel*>(p))
            return panel;
    if (!w)
        return nullptr;
    return w->window()->findChild<JournalPanel*>();
}

void JournalPanel::OpenSection() {}

void JournalPanel::ApplyWorkstation()
{
    const auto& st = vessar::session::state();
    terminalItem->setVisible(st.workstation().DahuaEventsExists);
    const QStringList captions{st.propCaption1(), st.propCaption2(), st.propCaption3(), st.propCaption4()};
    // Row 0 is the header. An empty caption leaves the standard title, and the index arithmetic
    // needs the four property columns to stand side by side from kJcProp1 on.
    for (int i = 0; i < 4; ++i)
        if (!captions.at(i).isEmpty())
            grid->SetCells(kJcProp1 + i, 0, captions.at(i));
}

// Makes the dialog on first use and then returns the same one. A failed read of the controllers is
// reported, and the dialog is still made, so callers need no null check.
JournalFilterDialog* JournalPanel::filterDialog()
{
    if (!m_filter) {
        QList<JournalController> controllers;
        try {
            controllers = vessar::session::WithLinkHook(
                [] { return ReadJournalControllers(vessar::session::pFIBDatabase1(), decodeOptionsFromSession()); });
        } catch (const vessar::db::DbError& e) {
            vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать список контроллеров")),
                                QStringLiteral("Ошибка"), Icon::Critical);
        }
        m_filter = new JournalFilterDialog(controllers, window());
    }
    return m_filter;
}

bool JournalPanel::filterOn() const { return filterButton->property(kTagProperty).toInt() == 1; }

// The tag property is the state that filterOn() reads; the image and the check mark only display
// it. A click on a checkable button has already flipped its mark by the time clicked arrives, so
// setChecked puts back the one that fits the filter.
void JournalPanel::setFilterState(bool on)
{
    filterButton->setProperty(kTagProperty, on ? 1 : 0);
    filterButton->setProperty(kImageProperty, on ? 11 : 9);
    filterButton->setCheckable(true);
    filterButton->setChecked(on);
}

void JournalPanel::onFilter()
{
    JournalFilterDialog* dlg = filterDialog();
    dlg->exec();
    // The result of exec() is not looked at: whichever way the dialog was closed, its present
    // contents decide whether the filter is on. No search starts here; the filter counts from the
    // next onShowEvents.
    setFilterState(dlg->filter().isActive());
}

JournalPeriodInput JournalPanel::periodInput() const
{
    return {startDate->date(), startHour->text(), startMinute->text(),
            endDate->date(),   endHour->text(),   endMinute->text()};
}

// Runs in three stages: check the period, gather everything the search needs into values on the UI
// thread, then start the worker. The worker touches no widget; its callbacks queue each change
// back to the UI thread. The outcome and the error text travel in shared objects that both the
// worker and the finished handler hold.
void JournalPanel::onShowEvents()
{
    // A search is still running, so a further click does nothing.
    if (m_thread)
        return;
    if (!JournalPeriodInOrder(periodInput())) {
        vessar::ui::message(QString::fromUtf8(kJournalPeriodOrderText), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    for (QLineEdit* e : {startHour, startMinute, endHour, endMinute})
        e->setText(PadTimeEdit(e->text()));
    // Reads the boxes a second time, so the bounds come from the padded texts.
    const std::optional<JournalBounds> bounds = JournalPeriodBounds(periodInput());
    if (!bounds) {
        vessar::ui::message(QString::fromUtf8(kJournalPeriodTimeText), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    JournalSearchRequest request;
    if (filterOn())
        request.filter = filterDialog()->filter();
    request.archives = archiveItem->isChecked();
    // A hidden item can still carry a tick, so its visibility counts too.
    request.terminal = terminalItem->isVisible() && terminalItem->isChecked();
    request.bounds = *bounds;
    request.decode = decodeOptionsFromSession();

    // Cleared only after the period has passed its checks: a refused period leaves the previous
    // rows on screen.
    grid->Clear();
    auto* progress = vessar::mainwindow::ProgressPanel::instance(window());
    // The number of events is not known yet; the counted callback sets the bar's maximum later.
    progress->Begin(0, window());

    m_cancel = false;
    auto outcome = std::make_shared<JournalSearchOutcome>();
    auto error = std::make_shared<QString>();
    // The parameters are fetched here and the worker opens a session of its own from them, so it
    // does not share the UI thread's connection.
    const vessar::db::ConnectionParams params = vessar::session::MainConnectionParams();
    // Queued callbacks can arrive after the panel has been destroyed; the guarded pointer is then
    // null and they do nothing.
    QPointer<JournalPanel> self(this);
    // Everything is captured by value except the panel itself, which is needed for m_cancel and
    // outlives the thread because the destructor waits for it.
    m_thread = QThread::create([=, this] {
        JournalSearchCallbacks callbacks;
        callbacks.cancel = &m_cancel;
        callbacks.counted = [self](int count) {
            vessar::platform::RunQueuedOn(qApp, [self, count] {
                if (self)
                    vessar::mainwindow::ProgressPanel::instance(self->window())->progressBar->setMaximum(count);
            });
        };
        // Runs on the search thread. The batch is copied into the queued call, and the test of
        // self is made on the UI thread, where the panel is also destroyed.
        callbacks.rows = [self](const QList<QStringList>& rows) {
            vessar::platform::RunQueuedOn(qApp, [self, rows] {
                if (self)
                    self->appendRows(rows);
            });
        };
        try {
            std::unique_ptr<vessar::db::Session> db = vessar::session::OpenWorkerSession(params);
            *outcome = RunJournalSearch(*db, request, callbacks);
        } catch (const std::exception& e) {
            // The search must end with the wait panel closed, whatever broke it.
            qCWarning(lcMonitoring) << "journal search failed:" << e.what();
            *error = vessar::db::OperatorErrorText(e, QStringLiteral("Поиск событий в журнале не выполнен"));
        }
    });
    // The outcome and the error are written by the search thread and read here once it ended.
    vessar::platform::MarkThreadEnd(*m_thread);
    // With the panel as context this runs on the UI thread, which makes it the place to take the
    // results over and release the thread.
    connect(m_thread, &QThread::finished, this, [this, outcome, error] {
        vessar::platform::TakeOver(m_thread);
        m_thread->deleteLater();
        // Cleared before finishSearch, which can show a message and emits searchFinished: a new
        // search asked for from there is then not turned away as already running.
        m_thread = nullptr;
        finishSearch(*outcome, *error);
    });
    m_thread->start();
}

// Adds one batch below the rows already there. RowCount is the next free index: with 201 rows and
// a batch of 50, rows 201 to 250 are filled and the count becomes 251. The bulk update spares a
// repaint per row.
void JournalPanel::appendRows(const QList<QStringList>& rows)
{
    const int first = grid->RowCount();
    grid->BeginUpdate();
    grid->SetRowCount(first + static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        grid->SetRowCells(first + i, rows.at(i));
    grid->EndUpdate();
    auto* progress = vessar::mainwindow::ProgressPanel::instance(window());
    // QProgressBar ignores a value above its maximum, so the count is capped: 120 rows against a
    // maximum of 100 set the bar to 100 and do not leave it at its old place.
    progress->progressBar->setValue(qMin(grid->DataRowCount(), progress->progressBar->maximum()));
}

void JournalPanel::finishSearch(const JournalSearchOutcome& outcome, const QString& error)
{
    // The wait panel is closed before any message appears, on failure as on success.
    vessar::mainwindow::ProgressPanel::instance(window())->Finish();
    if (!error.isEmpty()) {
        vessar::ui::message(QStringLiteral("Ошибка при чтении журнала событий:\r") + error, QStringLiteral("Ошибка"),
                            Icon::Critical);
    } else {
        JournalSearchOutcome shown = outcome;
        // The message counts the rows that reached the grid, whatever count the outcome brought
        // along.
        shown.shown = grid->DataRowCount();
        const JournalSearchMessage m = JournalOutcomeMessage(shown);
        vessar::ui::message(m.text, m.caption, Icon::Information);
    }
    if (grid->DataRowCount() > 0) {
        // Row 0 is the header, so the selection is moved to the first data row when it stands
        // there. This also applies after an error, as the batches that arrived before it stay in
        // the grid.
        grid->SetRow(qMax(1, grid->Row()));
        if (infoPanel->height() > 1)
            onDetails();
    }
    emit searchFinished();
}

// A closed panel is 1 pixel high and not hidden, so infoPanel->height() > 1 is the test for an
// open panel throughout this class. A change of the closed height has to keep that test true to
// its meaning.
void JournalPanel::setInfoPanelShown(bool shown)
{
    infoPanel->setFixedHeight(shown ? kJournalInfoPanelHeight : 1);
    // The two video archive buttons are left out here because each depends on its own module: with
    // ModuleLinia off and ModuleTrassir on, an open panel shows only the second.
    for (QWidget* w : infoPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setVisible(shown && w != liniaButton && w != trassirButton);
    if (shown) {
        const auto& ws = vessar::session::state().workstation();
        liniaButton->setVisible(ws.ModuleLinia);
        trassirButton->setVisible(ws.ModuleTrassir);
    }
}

void JournalPanel::onInfoPanelButton()
{
    // The button is checkable, so isChecked() already gives the state after the click.
    if (infoButton->isChecked()) {
        // The texts are filled in while the panel is still closed, so it does not open with those
        // of an earlier row.
        if (grid->DataRowCount() > 0)
            onDetails();
        setInfoPanelShown(true);
    } else {
        setInfoPanelShown(false);
    }
}

void JournalPanel::onSelectionChanged()
{
    if (infoPanel->height() > 1) {
        // Restarting the delay on each change means that running through the rows with an arrow
        // key loads details only for the row where the selection comes to rest.
        detailsTimer->stop();
        detailsTimer->start();
    }
}

// Fills the info panel from the selected row. It is called by the timer and also directly, by
// finishSearch and when the panel is opened, so it has to cope with a closed panel and with no
// data row selected. Nothing is changed while the database link is lost.
void JournalPanel::onDetails()
{
    if (vessar::session::state().dbLost())
        return;
    const auto& ws = vessar::session::state().workstation();
    liniaButton->setVisible(ws.ModuleLinia && infoPanel->height() > 1);
    trassirButton->setVisible(ws.ModuleTrassir && infoPanel->height() > 1);
    // A direct call also covers a run that is still pending, so the same row is not loaded twice.
    detailsTimer->stop();
    const int row = grid->Row();
    if (row < 1)
        return;
    timeLabel->setText(grid->Cells(kJcTime, row));
    eventLabel->setText(grid->Cells(kJcEvent, row));
    QString person = grid->Cells(kJcPerson, row);
    // The key is added only to a plain person text: with key 123 it gains " [ключ: 123]". An empty
    // text, or one that itself starts with a bracket, stays as it is.
    if (!person.isEmpty() && !person.startsWith(QLatin1Char('[')))
        person += QStringLiteral(" [ключ: ") + grid->Cells(kJcKey, row) + QLatin1Char(']');
    personLabel->setText(person);
    // Matches the two ways onPhotoArchive can find a picture: source "1" goes to the event-image
    // server, any other source needs a frame name for the video server.
    photoArchiveButton->setEnabled(grid->Cells(kJcSource, row) == QLatin1String("1")
                                   || !grid->Cells(kJcFrame, row).isEmpty());
    const QString uid = grid->Cells(kJcUid, row);
    bool ok = false;
    const qint64 id = uid.toLongLong(&ok);
    // No earlier person's face beside this row's name while the photo is read.
    photoLabel->clear();
    // A uid cell that is empty or not a number is requested as 0.
    photoReader->request(ok ? id : 0);
}

void JournalPanel::showPhoto(const QByteArray& photo)
{
    // A photo that cannot be read leaves the picture empty: the row's texts stay shown without it.
    QPixmap pix;
    if (!photo.isEmpty())
        pix.loadFromData(photo);
    // Scaled to fit inside the label without distortion: a 300 x 300 photo becomes 100 x 100 in
    // the 100 x 125 label.
    photoLabel->setPixmap(pix.isNull() ? QPixmap()
                                       : pix.scaled(photoLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Serves two purposes. On the time cell, with TimeCheatEnabled set, it edits the event's time; on
// any other cell, or without that setting, it opens or closes the info panel. A double click on
// the header does nothing.
void JournalPanel::onCellDoubleClicked(int col, int row)
{
    if (row < 1)
        return;
    if (col != kJcTime || !vessar::session::state().workstation().TimeCheatEnabled) {
        if (infoButton->isChecked()) {
            // setChecked does not emit clicked, so onInfoPanelButton does not run and the panel
            // has to be switched here as well.
            infoButton->setChecked(false);
            setInfoPanelShown(false);
        } else {
            if (grid->DataRowCount() > 0)
                onDetails();
            infoButton->setChecked(true);
            setInfoPanelShown(true);
            grid->SetRow(row);
        }
        return;
    }
    // The source is tested before the operator is asked for a value, so nobody types a time that
    // would then be refused.
    if (const QString refusal = TimeEditSourceRefusal(grid->Cells(kJcSource, row)); !refusal.isEmpty()) {
        vessar::ui::message(refusal, QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    const QString oldText = grid->Cells(kJcTime, row);
    const std::optional<QString> typed =
        vessar::ui::inputText(QStringLiteral("Время"), QStringLiteral("Новое значение"), oldText, 0, this);
    // A cancelled input or an unchanged text ends here, without a write to the database.
    if (!typed || *typed == oldText)
        return;
    EventTimeEdit edit{grid->Cells(kJcEventId, row), oldText, typed->trimmed(), grid->Cells(kJcController, row),
                       grid->Cells(kJcPerson, row), grid->Cells(kJcSource, row)};
    // Empty means success. A refusal returned by RewriteEventTime and a database error both end up
    // in this text and share one message.
    QString failure;
    try {
        failure = vessar::session::WithLinkHook([&] { return RewriteEventTime(vessar::session::pFIBDatabase1(), edit); });
    } catch (const vessar::db::DbError& e) {
        failure = vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось изменить время события"));
    }
    if (!failure.isEmpty()) {
        vessar::ui::message(failure, QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    // The cell changes only after the database has taken the new time, so a failed edit leaves the
    // old time on screen.
    grid->SetCells(kJcTime, row, edit.newText);
}

void JournalPanel::onColumnMenuItem(int column) { ToggleColumnFromMenu(*grid, *columnMenu, column); }

void JournalPanel::onExport()
{
    // The exporter writes an .xlsx workbook, so that is what the dialog offers.
    QString name = vessar::ui::saveFileName(QStringLiteral("Сохранить таблицу в формате Excel"), {},
                                            QStringLiteral("Excel files (*.xlsx)"), this);
    if (name.isEmpty())
        return;
    // Done before the test for an existing file, so that the test sees the final name: "report"
    // becomes "report.xlsx", while "report.old" already has a suffix and stays.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xlsx");
    // No is the preset answer, and anything but Yes leaves the existing file alone.
    if (QFileInfo::exists(name)
        && vessar::ui::message(QStringLiteral("Файл %1 уже существует\rЗаменить его?").arg(name),
                               QStringLiteral("Подтверждение"), Icon::Question, {Button::Yes, Button::No}, Button::No,
                               this)
               != Button::Yes)
        return;
    // Times as dates and balances as numbers; keys and tab numbers stay text. Up to 30 000 rows
    // take seconds: the workbook is written on a worker while the window goes on.
    vessar::ui::ExportGridInBackground(this, QStringLiteral("Сохранение таблицы в формате Excel"), *grid, name,
                                       {{kJcTime, vessar::ui::CellKind::Date}, {kJcBalance, vessar::ui::CellKind::Number}},
                                       QStringLiteral("Журнал событий"));
}

void JournalPanel::onPhotoArchive()
{
    const int row = grid->Row();
    if (row < 1)
        return;
    // The button is off for the whole lookup, so another click cannot start a second one on top of
    // it.
    photoArchiveButton->setEnabled(false);
    if (grid->Cells(kJcSource, row) == QLatin1String("1"))
        showEventImage(row);
    else
        showVideoServerFrames(row);
    photoArchiveButton->setEnabled(true);
}

// Looks up the frames of an event by the frame name in its row and shows them in the archive
// viewer. The viewer is made on first use and reused. After a failed connection the operator may
// give another host, but the lookup is not repeated: the button has to be pressed again.
void JournalPanel::showVideoServerFrames(int row)
{
    const QString frameName = grid->Cells(kJcFrame, row);
    if (frameName.isEmpty())
        return;
    vessar::session::SessionState& st = vessar::session::state();
    // Without a configured host this computer is tried first; a wrong guess leads to the question
    // below.
    if (st.videoServerHost().isEmpty())
        st.setVideoServerHost(QStringLiteral("127.0.0.1"));
    VideoServerAddress address;
    address.host = st.videoServerHost();
    address.timeoutMs = g_exchangeTimeoutMs;
    // A stored port that is not a number becomes 0.
    address.port = static_cast<quint16>(
        vessar::session::Settings::text(vessar::session::SettingKey::VideoServerPort).toUInt());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The exchange runs off the UI thread with copies of the address and the frame name, while the
    // wait cursor shows that it is under way.
    const FrameLookup lookup = RunOffUiThread([address, frameName] { return LookupEventFrames(address, frameName); });
    QApplication::restoreOverrideCursor();
    if (lookup.status == VideoServerStatus::ConnectFailed) {
        const std::optional<QString> host = vessar::ui::inputText(
            QStringLiteral("Ошибка соединения"), QStringLiteral("Укажите IP адрес видеосервера:"), address.host, 0, this);
        if (host) {
            st.setVideoServerHost(host->trimmed());
            // Only marks the host as new. It is stored once a later lookup has connected, so a
            // mistyped address does not replace the stored one.
            m_videoHostChanged = true;
        }
        return;
    }
    // Any status other than ConnectFailed proves that the host answered, so it is stored even when
    // the frame itself is not found.
    if (m_videoHostChanged) {
        try {
            vessar::session::Settings::setText(vessar::session::SettingKey::VideoServerHost, st.videoServerHost());
            m_videoHostChanged = false;
        } catch (const std::exception& e) {
            // The host stays in use for this run; the next good connection tries to store it again.
            qCWarning(lcMonitoring) << "video server host not stored:" << e.what();
        }
    }
    if (lookup.status != VideoServerStatus::Ok) {
        vessar::ui::message(QStringLiteral("Файл не найден!"), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    if (!m_archiveViewer)
        m_archiveViewer = new PhotoArchiveDialog(window());
    m_archiveViewer->setArchive(address, lookup.path);
    m_archiveViewer->setWindowTitle(grid->Cells(kJcTime, row) + QLatin1Char(' ') + grid->Cells(kJcController, row));
    // exec() runs the viewer as a modal dialog, so one still open from an earlier call is closed
    // first.
    if (m_archiveViewer->isVisible())
        m_archiveViewer->close();
    m_archiveViewer->exec();
}

// Fetches the picture of one event by its id from the event-image server. Unlike the video server
// lookup, it tries again within the same call after asking for the address, and gives up after
// that second attempt.
void JournalPanel::showEventImage(int row)
{
    vessar::session::SessionState& st = vessar::session::state();
    if (st.eventImageHost().isEmpty())
        st.setEventImageHost(QStringLiteral("127.0.0.1"));
    if (st.eventImagePort().isEmpty())
        st.setEventImagePort(QStringLiteral("8044"));
    const QString eventId = grid->Cells(kJcEventId, row);
    auto fetch = [eventId](const QString& host, const QString& port) {
        // Copied here so that the worker does not read the shared variable itself.
        const int timeout = g_exchangeTimeoutMs;
        return RunOffUiThread([=] { return FetchEventImage(host, port, eventId, timeout); });
    };
    EventImage image = fetch(st.eventImageHost(), st.eventImagePort());
    if (image.kind == EventImage::Kind::NoAnswer) {
        const std::optional<QString> host = vessar::ui::inputText(QStringLiteral("Ошибка соединения"),
            QStringLiteral("Укажите IP адрес сервера событий:"), st.eventImageHost(), 0, this);
        // The two questions are independent: cancelling one keeps the value in use for it, and the
        // second attempt is made even when both were cancelled.
        const std::optional<QString> port = vessar::ui::inputText(QStringLiteral("Ошибка соединения"),
            QStringLiteral("Укажите Порт сервера событий:"), st.eventImagePort(), 0, this);
        if (host)
            st.setEventImageHost(host->trimmed());
        if (port)
            st.setEventImagePort(port->trimmed());
        image = fetch(st.eventImageHost(), st.eventImagePort());
        if (image.kind == EventImage::Kind::NoAnswer) {
            vessar::ui::message(QString::fromUtf8(kEventImageUnreachableText), QStringLiteral("Ошибка"), Icon::Critical);
            return;
        }
        // Reached only when the second attempt got an answer. An answer without a picture is
        // enough, since it already shows that host and port are right.
        try {
            vessar::session::Settings::setText(vessar::session::SettingKey::DahuaEventHost, st.eventImageHost());
            vessar::session::Settings::setText(vessar::session::SettingKey::DahuaEventPort, st.eventImagePort());
        } catch (const std::exception& e) {
            // The values stay in use for this run.
            qCWarning(lcMonitoring) << "event-image server not stored:" << e.what();
        }
    }
    // The server answered but sent no picture; the text for the operator is derived from that
    // answer.
    if (image.kind != EventImage::Kind::Picture) {
        vessar::ui::message(EventImageMessage(image), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    QPixmap pix;
    pix.loadFromData(image.jpeg);
    auto* viewer = vessar::mainwindow::ImageViewerDialog::instance(window());
    viewer->imageView->setPicture(pix);
    // show() returns at once, so the journal stays usable beside the picture, and the single
    // viewer instance takes the next picture in place of this one.
    viewer->show();
}

} // namespace vessar::monitoring
