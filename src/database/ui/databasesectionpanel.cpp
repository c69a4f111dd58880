/*
 * Builds and drives the panel with the event archive page and the backup page. Short database work
 * runs on the UI thread through db(), while export, deletion of exported events, restore and
 * statistics go through runJob() to a worker thread that uses a connection other than db(). A job
 * leaves its result in an object shared with its done handler, which runs on the UI thread, shows
 * the outcome and may start the next job. The panel is disabled while a job runs. A finished
 * export waits in m_export until the operator declines the deletion or the deletion ends.
 */
#include "database/ui/databasesectionpanel.h"

#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "platform/dialogs/messages.h"
#include "platform/threadhandover.h"
#include "database/backupschedule.h"
#include "database/eventarchive.h"
#include "database/log.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"
#include "session/ui/servertaskdialog.h"
#include "platform/db/operatorerror.h"
#include "platform/ui/timespins.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

using namespace vessar::session;

namespace vessar::database {

using vessar::db::DbError;
using vessar::db::Session;
using namespace vessar::ui;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kChooseArchiveTable = QStringLiteral("Выберите архивную таблицу в списке.");

void errorBox(const QString& text, QWidget* parent)
{
    message(text, QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, parent);
}

void doneBox(const QString& text, QWidget* parent)
{
    message(text, QStringLiteral("Выполнено"), Icon::Information, {Button::Ok}, Button::Ok, parent);
}

// Any answer other than Yes counts as a refusal.
bool confirm(const QString& text, QWidget* parent)
{
    return message(text, QStringLiteral("Подтверждение"), Icon::Question, {Button::Yes, Button::No}, Button::No, parent)
        == Button::Yes;
}

// The operator's text of a failure: what failed and what it left as it was (whatFailed), then why
// (a lost link called so), then the server's own text.
QString failureText(std::exception_ptr error, const QString& whatFailed)
{
    // Rethrowing is how the type behind the exception_ptr is found. The pointer must not be null,
    // so callers test it first. ArchiveError has its own handler because its text is shown as it
    // is, without the database wording.
    try {
        std::rethrow_exception(error);
    } catch (const ArchiveError& e) {
        return whatFailed + QStringLiteral(".") + kCrLf + e.text();
    } catch (const std::exception& e) {
        return vessar::db::OperatorErrorText(e, whatFailed);
    } catch (...) {
        // Only a text for the operator is wanted here, whatever the job threw.
        qCWarning(lcDatabase) << "worker job failed with an exception that is not std::exception";
    }
    return whatFailed + QStringLiteral(": неизвестная ошибка.");
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLabel* label(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

DatabaseSectionPanel::DatabaseSectionPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panel1_4"));
    // Kept as functions so that the session, the parameters and the time are fetched at each use.
    // The constructor calls none of them, so SetDatabase() and SetClock() can still replace them
    // before the first use.
    m_session = []() -> Session& { return pFIBDatabase1(); };
    m_workerParams = [] { return MainConnectionParams(); };
    m_now = [] { return QDateTime::currentDateTime(); };

    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("AdvOfficePager8"));
    auto* archivePage = new QWidget;
    archivePage->setObjectName(QStringLiteral("AdvOfficePage8_0"));
    auto* backupPage = new QWidget;
    backupPage->setObjectName(QStringLiteral("AdvOfficePage8_1"));
    buildArchivePage(archivePage);
    buildBackupPage(backupPage);
    // The tab order has to agree with the DatabasePage values, because OpenSection() and
    // onPageChanged() cast between the enum and the tab index.
    pager->addTab(archivePage, QStringLiteral(" Очистка журнала событий "));
    pager->addTab(backupPage, QStringLiteral(" Резервирование базы данных "));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pager);
    // Connected after the tabs are added: the first addTab() moves the current index from -1 to 0
    // and would otherwise call onPageChanged() during construction.
    connect(pager, &QTabWidget::currentChanged, this, &DatabaseSectionPanel::onPageChanged);
}

DatabaseSectionPanel::~DatabaseSectionPanel()
{
    // Work still running finishes first (its connections are its own); its results are dropped.
    for (QThread* t : std::as_const(m_threads)) {
        // A thread still in m_threads has not had its finished handler run, and that handler dies
        // with the panel. So the thread is waited for and deleted here. The wait also keeps
        // m_export alive for a deletion job that works on it through a raw pointer.
        t->wait();
        vessar::platform::TakeOver(t); // what the job wrote, its captures too, before they go with t
        delete t;
    }
    // The override cursor belongs to the whole application. The handler that would restore it no
    // longer runs, so without this the wait cursor would outlive the panel.
    if (m_jobs > 0)
        QApplication::restoreOverrideCursor();
}

void DatabaseSectionPanel::SetDatabase(std::function<Session&()> session, std::function<vessar::db::ConnectionParams()> workerParams)
{
    m_session = std::move(session);
    m_workerParams = std::move(workerParams);
}

void DatabaseSectionPanel::SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }

Session& DatabaseSectionPanel::db() { return m_session(); }

void DatabaseSectionPanel::buildBackupPage(QWidget* page)
{
    backupNoteLabel = label(QStringLiteral("BackupNoteLabel"),
                            QStringLiteral("Резервные копии базы данных создаются сервером в папке, "
                                           "указанной в настройках сервера."),
                            page);
    backupNoteLabel->setWordWrap(true);
    scheduleActiveCheck = new QCheckBox(QStringLiteral("Резервирование по расписанию включено"), page);
    scheduleActiveCheck->setObjectName(QStringLiteral("CheckBox17"));
    periodCombo = new QComboBox(page);
    periodCombo->setObjectName(QStringLiteral("ComboBox23"));
    // The position of an entry is its meaning: the index is cast to BackupPeriod when the settings
    // are shown and saved, so the entries must keep the order of the enum.
    periodCombo->addItems({QStringLiteral("каждый день"), QStringLiteral("каждую неделю"), QStringLiteral("каждый месяц")});
    weekdayList = new QListWidget(page);
    weekdayList->setObjectName(QStringLiteral("CheckListBox4"));
    // Row i stands for element i of BackupWeekdays both in FillBackupSettings() and in
    // onApplySchedule(). Another order here would shift the stored days.
    for (const char* day : {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(day), weekdayList);
        // Without ItemIsSelectable a day can be ticked but not selected, so the ticks are the only
        // state the list shows.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The list and the monthly note start in the state that fits the first entry, every day, since
    // onPeriodChanged() has not run yet.
    weekdayList->setEnabled(false);
    monthlyDayLabel = label(QStringLiteral("MonthlyDayLabel"), QString(), page);
    monthlyDayLabel->setWordWrap(true);
    monthlyDayLabel->setVisible(false);
    applyScheduleButton = button(QStringLiteral("BackupApplyButton"), QStringLiteral("Применить"), page);
    lastBackupLabel = label(QStringLiteral("Label176"), QString(), page);
    backupNowButton = button(QStringLiteral("BackupNowButton"), QStringLiteral("Выполнить принудительное резервирование"), page);

    auto* grid = new QGridLayout;
    grid->addWidget(scheduleActiveCheck, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Периодичность:"), page), 1, 0);
    grid->addWidget(periodCombo, 1, 1, 1, 2);
    grid->addWidget(monthlyDayLabel, 2, 0, 1, 3);
    grid->addWidget(weekdayList, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Время резервирования:"), page), 4, 0);
    auto* time = new QHBoxLayout;
    const ui::TimeSpins spins = ui::AddTimeSpins(time, QStringLiteral("AdvSpinEdit13"), QStringLiteral("AdvSpinEdit14"), page);
    hourSpin = spins.hour;
    minuteSpin = spins.minute;
    time->addStretch();
    grid->addLayout(time, 4, 1, 1, 2);
    grid->addWidget(applyScheduleButton, 5, 2);
    auto* last = new QHBoxLayout;
    last->addWidget(new QLabel(QStringLiteral("Дата и время последнего успешного резервирования:"), page));
    last->addWidget(lastBackupLabel);
    last->addStretch();
    // Makes all seven days visible without scrolling: with rows 20 pixels high and a frame of 1
    // the height is 20 * 7 + 2 * 1 + 4 = 146.
    weekdayList->setFixedHeight(weekdayList->sizeHintForRow(0) * 7 + 2 * weekdayList->frameWidth() + 4);
    weekdayList->setMaximumWidth(320);
    auto* compact = new QHBoxLayout;
    compact->addLayout(grid);
    compact->addStretch(1);
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(backupNoteLabel);
    lay->addLayout(compact);
    lay->addLayout(last);
    lay->addWidget(backupNowButton, 0, Qt::AlignLeft);
    lay->addStretch();

    // Connected after the combo box is filled, because addItems() selects the first entry and
    // would call onPeriodChanged() while the page is still being built.
    connect(periodCombo, &QComboBox::currentIndexChanged, this, [this] { onPeriodChanged(); });
    connect(applyScheduleButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onApplySchedule);
    connect(backupNowButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onBackupNow);
}

void DatabaseSectionPanel::buildArchivePage(QWidget* page)
{
    auto* exportBox = new QGroupBox(QStringLiteral(" Выгрузить события в архив "), page);
    archiveBeforeDate = new QDateEdit(QDate::currentDate(), exportBox);
    archiveBeforeDate->setObjectName(QStringLiteral("PlannerDatePicker8"));
    archiveBeforeDate->setCalendarPopup(true);
    archiveBeforeDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    exportToFileRadio = new QRadioButton(QStringLiteral("Выгрузить в файл и (не) удалить из базы данных"), exportBox);
    exportToFileRadio->setObjectName(QStringLiteral("RadioButton1"));
    // The two radio buttons share a parent, so Qt keeps them exclusive. onArchiveRun() therefore
    // tests only this one and takes the other for granted.
    exportToFileRadio->setChecked(true);
    moveToTableRadio = new QRadioButton(QStringLiteral("Переместить в архивную таблицу базы данных"), exportBox);
    moveToTableRadio->setObjectName(QStringLiteral("RadioButton2"));
    archiveRunButton = button(QStringLiteral("ArchiveRunButton"), QStringLiteral("Выполнить"), exportBox);
    auto* ex = new QGridLayout(exportBox);
    ex->addWidget(new QLabel(QStringLiteral("Все события до:"), exportBox), 0, 0);
    ex->addWidget(archiveBeforeDate, 0, 1);
    ex->addWidget(exportToFileRadio, 1, 0, 1, 3);
    ex->addWidget(moveToTableRadio, 2, 0, 1, 3);
    ex->addWidget(archiveRunButton, 3, 2);

    auto* statBox = new QGroupBox(QStringLiteral(" Статистика "), page);
    eventCountLabel = label(QStringLiteral("EventCountLabel"), QString(), statBox);
    firstEventLabel = label(QStringLiteral("FirstEventLabel"), QStringLiteral("-"), statBox);
    lastEventLabel = label(QStringLiteral("LastEventLabel"), QStringLiteral("-"), statBox);
    statisticsButton = button(QStringLiteral("StatisticsButton"), QStringLiteral("Получить статистику"), statBox);
    auto* st = new QGridLayout(statBox);
    st->addWidget(new QLabel(QStringLiteral("Всего событий:"), statBox), 0, 0);
    st->addWidget(eventCountLabel, 0, 1);
    st->addWidget(new QLabel(QStringLiteral("Первое событие:"), statBox), 1, 0);
    st->addWidget(firstEventLabel, 1, 1);
    st->addWidget(new QLabel(QStringLiteral("Последнее событие:"), statBox), 2, 0);
    st->addWidget(lastEventLabel, 2, 1);
    st->addWidget(statisticsButton, 3, 1);

    auto* loadBox = new QGroupBox(QStringLiteral(" Загрузить события из архива "), page);
    archiveTableGrid = new StringGrid(loadBox);
    archiveTableGrid->setObjectName(QStringLiteral("AdvStringGrid6"));
    archiveTableGrid->SetColCount(6);
    archiveTableGrid->SetHeaders({QStringLiteral("Дата создания"), QStringLiteral("Всего записей"),
                                 QStringLiteral("Самая ранняя запись"), QStringLiteral("Самая поздняя запись"),
                                 QStringLiteral("Состояние"), QStringLiteral("Таблица")});
    // The hidden column carries the table name of each row. selectedArchiveTable() reads it by the
    // same index, so moving the column means changing both places and the AddRow() call.
    archiveTableGrid->HideColumn(5);
    archiveTableGrid->SetStretchLastColumn(true);
    archiveDeleteButton = button(QStringLiteral("ArchiveDeleteButton"), QStringLiteral("Удалить"), loadBox);
    archiveRestoreButton = button(QStringLiteral("ArchiveRestoreButton"), QStringLiteral("Восстановить"), loadBox);
    archiveRefreshButton = button(QStringLiteral("ArchiveRefreshButton"), QStringLiteral("Обновить информацию"), loadBox);
    archiveFileEdit = new QLineEdit(loadBox);
    archiveFileEdit->setObjectName(QStringLiteral("Edit56"));
    // The operator cannot type a path here; it comes from onBrowse(), which takes over only a file
    // that exists.
    archiveFileEdit->setReadOnly(true);
    browseButton = button(QStringLiteral("BrowseButton"), QStringLiteral("Обзор..."), loadBox);
    fileRestoreButton = button(QStringLiteral("FileRestoreButton"), QStringLiteral("Восстановить"), loadBox);
    auto* ld = new QVBoxLayout(loadBox);
    ld->addWidget(new QLabel(QStringLiteral("Архивные таблицы:"), loadBox));
    ld->addWidget(archiveTableGrid);
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addWidget(archiveDeleteButton);
    tableButtons->addWidget(archiveRestoreButton);
    tableButtons->addStretch();
    tableButtons->addWidget(archiveRefreshButton);
    ld->addLayout(tableButtons);
    ld->addWidget(new QLabel(QStringLiteral("Загрузить из файла:"), loadBox));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(archiveFileEdit);
    fileRow->addWidget(browseButton);
    fileRow->addWidget(fileRestoreButton);
    ld->addLayout(fileRow);

    auto* top = new QHBoxLayout;
    top->addWidget(exportBox, 2);
    top->addWidget(statBox, 1);
    auto* lay = new QVBoxLayout(page);
    lay->addLayout(top);
    lay->addWidget(loadBox, 1);

    connect(archiveRunButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onArchiveRun);
    connect(statisticsButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onStatistics);
    connect(archiveDeleteButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onArchiveDelete);
    connect(archiveRestoreButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onArchiveRestore);
    connect(archiveRefreshButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onArchiveRefresh);
    connect(browseButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onBrowse);
    connect(fileRestoreButton, &QPushButton::clicked, this, &DatabaseSectionPanel::onFileRestore);
}

// Runs job on a new thread, then done on the UI thread with the exception the job threw, or with a
// null pointer when it succeeded. The job must not touch widgets. Whatever it produces has to sit
// in an object that both functions hold, as the callers do with a shared_ptr.
void DatabaseSectionPanel::runJob(std::function<void()> job, std::function<void(std::exception_ptr)> done)
{
    // Only the step from 0 to 1 disables the panel and sets the cursor, and only the step back to
    // 0 undoes it. Overlapping jobs thus leave exactly one override cursor to restore.
    if (m_jobs++ == 0) {
        setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Shared by the thread's function and the finished handler, so it lives until both are done
    // with it, whichever is destroyed last.
    auto error = std::make_shared<std::exception_ptr>();
    QThread* t = QThread::create([job = std::move(job), error] {
        try {
            job();
        } catch (...) {
            // Nothing may leave the thread: the failure goes to done on the UI thread, which shows it.
            qCDebug(lcDatabase) << "worker job failed";
            *error = std::current_exception();
        }
    });
    // The list lets the destructor wait for threads whose handler has not run yet.
    m_threads << t;
    // Connected before the queued handler below, so that the job's end is handed over before Qt
    // posts the handler that reads its results.
    vessar::platform::MarkThreadEnd(*t);
    // Passing this as the context makes Qt queue the handler to the panel's thread, so it may
    // touch widgets, and drops it when the panel is destroyed.
    connect(t, &QThread::finished, this, [this, t, error, done = std::move(done)] {
        vessar::platform::TakeOver(t);
        m_threads.removeOne(t);
        t->deleteLater();
        // The panel and the cursor are restored before done runs, because done may open a message
        // box that the operator has to answer.
        if (--m_jobs == 0) {
            QApplication::restoreOverrideCursor();
            setEnabled(true);
        }
        done(*error); // may start the next step
        // Counted again because done may have started another job. After an export whose deletion
        // is confirmed, m_jobs is back at 1 here, and idle() waits for the end of the deletion.
        if (m_jobs == 0)
            emit idle();
    });
    // Started last, so that even a job that ends at once finds the finished handler connected.
    t->start();
}

// ---- Backup page ----------------------------------------------------------------------------

void DatabaseSectionPanel::OpenSection()
{
    pager->setCurrentIndex(static_cast<int>(DatabasePage::Backup));
    // Called directly, since onPageChanged() loads nothing for this page and the tab may already
    // be the current one, in which case no signal comes at all.
    FillBackupSettings();
}

void DatabaseSectionPanel::FillBackupSettings()
{
    BackupSettings st;
    try {
        st = WithLinkHook([&] { return LoadBackupSettings(db()); });
    } catch (const DbError& e) {
        // A failed read leaves the controls as they were.
        errorBox(vessar::db::OperatorDbErrorText(e, QStringLiteral("Настройки резервного копирования не прочитаны")), this);
        return;
    }
    // Without a stored row the period, time, check box and last backup keep what they show; only
    // the weekday ticks are set anew below.
    if (st.exists) {
        const int period = static_cast<int>(st.period);
        // A stored period outside the list selects nothing: with three entries, 0 to 2 are taken
        // and 3 becomes -1.
        periodCombo->setCurrentIndex(period >= 0 && period < periodCombo->count() ? period : -1);
        hourSpin->setValue(st.hour);
        minuteSpin->setValue(st.minute);
        scheduleActiveCheck->setChecked(st.active);
        lastBackupLabel->setText(LastBackupText(st.lastr));
    }
    const BackupWeekdays days = BackupWeekdaysFromText(st.exists ? st.days : QString());
    for (int i = 0; i < 7; ++i)
        weekdayList->item(i)->setCheckState(days[i] ? Qt::Checked : Qt::Unchecked);
    // Needed even after setCurrentIndex(), which emits no signal when the index stays the same,
    // for example when the first entry was already shown.
    onPeriodChanged();
}

void DatabaseSectionPanel::onPeriodChanged()
{
    const auto period = static_cast<BackupPeriod>(periodCombo->currentIndex());
    weekdayList->setEnabled(period == BackupPeriod::Weekly);
    monthlyDayLabel->setVisible(period == BackupPeriod::Monthly);
    // The text is set for every period, also while the label is hidden, so it matches the current
    // date as soon as the label appears.
    monthlyDayLabel->setText(MonthlyBackupDayNote(m_now().date()));
}

void DatabaseSectionPanel::onApplySchedule()
{
    BackupWeekdays days{};
    // A disabled list keeps its ticks, so the days are passed on whatever period is chosen.
    for (int i = 0; i < 7; ++i)
        days[i] = weekdayList->item(i)->checkState() == Qt::Checked;
    BackupApplyResult r;
    try {
        r = WithLinkHook([&] {
            // With no entry selected the index is -1. It is raised to 0, so the schedule is saved
            // with the first entry, every day.
            const auto period = static_cast<BackupPeriod>(qMax(0, periodCombo->currentIndex()));
            return ApplyBackupSchedule(db(), period, days, hourSpin->value(), minuteSpin->value(),
                                       scheduleActiveCheck->isChecked(), m_now().date());
        });
    } catch (const DbError& e) {
        errorBox(vessar::db::OperatorDbErrorText(e, QStringLiteral("Расписание резервного копирования не сохранено")), this);
        return;
    }
    // Everything other than NoWeekdays is reported as saved, so a new failure value in
    // BackupApplyResult would need a branch of its own.
    if (r == BackupApplyResult::NoWeekdays)
        errorBox(QStringLiteral("Укажите необходимые дни"), this);
    else
        message(QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Настройка резервирования"),
                Icon::Information, {Button::Ok}, Button::Ok, this);
}

void DatabaseSectionPanel::onBackupNow()
{
    TaskOutcome out;
    try {
        // Stays on the UI thread instead of going through runJob(), because the progress dialog
        // handed over here is a widget.
        out = WithLinkHook([&] { return RunForcedBackup(db(), &ServerTaskDialog::run); });
    } catch (const DbError& e) {
        errorBox(vessar::db::OperatorDbErrorText(e, QStringLiteral("Резервное копирование не запущено")), this);
        return;
    }
    if (out.ok()) {
        doneBox(QStringLiteral("Резервирование БД выполнено"), this);
        // Reads the settings again for the time of the last backup; the schedule controls are
        // refilled with their stored values as well.
        FillBackupSettings();
    } else {
        errorBox(QStringLiteral("Резервирование БД не выполнено!"), this);
    }
}

// ---- Event archive page ---------------------------------------------------------------------

void DatabaseSectionPanel::onPageChanged(int page)
{
    // The list of archive tables is read each time the operator switches to this page, not when
    // the section opens.
    if (page == static_cast<int>(DatabasePage::EventArchive))
        RefreshArchiveTables();
}

void DatabaseSectionPanel::onArchiveRun()
{
    const QDate date = archiveBeforeDate->date();
    // Midnight at the start of the chosen day is the limit. If the 15th is chosen, an event at
    // 23:59:59 on the 14th is exported and one at 00:00:00 on the 15th stays.
    const QDateTime before(date, QTime(0, 0));
    // Today is accepted, because its midnight is not later than now; tomorrow is the first date
    // refused.
    if (before > m_now()) {
        errorBox(QStringLiteral("Укажите дату не позднее сегодняшнего дня."), this);
        return;
    }
    if (exportToFileRadio->isChecked()) {
        if (confirm(QStringLiteral("Вы выбрали выгрузку событий в файл.") + kCrLf
                        + QStringLiteral("ВНИМАНИЕ! Без создаваемого файла восстановить события за указанный период "
                                         "будет невозможно. Храните данный файл в надежном месте.")
                        + kCrLf + QStringLiteral("Продолжить?"),
                    this))
            exportToFile(before);
        return;
    }
    if (confirm(QStringLiteral("Вы выбрали выгрузку событий в архивную таблицу.") + kCrLf
                    + QStringLiteral("Архивная таблица будет храниться в рабочей базе данных.") + kCrLf
                    + QStringLiteral("Данный вариант не уменьшает общий объем базы данных.") + kCrLf
                    + QStringLiteral("Продолжить?"),
                this))
        startTransfer(date);
}

void DatabaseSectionPanel::exportToFile(const QDateTime& before)
{
    const QString fileName = ArchiveFileNameWithExtension(
        saveFileName(QStringLiteral("Выгрузить события в файл"), QString(), QStringLiteral("*.dbs"), this));
    if (fileName.isEmpty())
        return;
    // Gives up an export still held from before, together with its connection, before a new one is
    // prepared.
    m_export.reset();
    // The extra shared_ptr is needed because std::function requires copyable captures, which a
    // unique_ptr is not, and because both functions need access to the export the job creates.
    auto made = std::make_shared<std::unique_ptr<EventExport>>();
    // Fetched here on the UI thread; the job works on its own copy and does not touch the panel's
    // members.
    const vessar::db::ConnectionParams params = m_workerParams();
    runJob(
        [made, params, before, fileName] {
            // The session is opened inside the job, so a slow connection does not block the UI,
            // and a failure to connect reaches the done handler like any other error.
            WithLinkHook([&] {
                *made = std::make_unique<EventExport>(OpenWorkerSession(params));
                (*made)->run(before, fileName);
            });
        },
        [this, made, fileName](std::exception_ptr error) {
            if (error) {
                // Drops the failed export with its connection. The pointer may also be empty, when
                // the connection could not be opened at all.
                made->reset();
                errorBox(failureText(error, QStringLiteral("События не выгружены: файл не создан, база данных не изменена")), this);
                return;
            }
            // Ownership moves to the panel so that the export, with its list of written records,
            // survives the question about the deletion.
            m_export = std::move(*made);
            afterExport(fileName);
        });
}

void DatabaseSectionPanel::afterExport(const QString& fileName)
{
    // run() has succeeded at this point, so a false result means that no event matched, not that
    // something failed.
    if (!m_export->canDelete()) {
        // Nothing was written: there is nothing to delete either.
        m_export.reset();
        message(QStringLiteral("События до указанной даты отсутствуют. Файл не создан."),
                QStringLiteral("Выгрузка событий"), Icon::Information, {Button::Ok}, Button::Ok, this);
        return;
    }
    const QString text = QStringLiteral("События успешно выгружены в файл ") + fileName + kCrLf
        + QStringLiteral("Количество выгруженых событий: ") + QString::number(m_export->exportedCount()) + kCrLf
        + QStringLiteral("ВНИМАНИЕ! Без данного файла восстановить события за указанный период будет невозможно.")
        + kCrLf + kCrLf + QStringLiteral("Удалить выгруженные события из БД?");
    if (!confirm(text, this)) {
        // The file and the journal rows both stay; only the means to delete exactly these rows is
        // given up.
        m_export.reset();
        return;
    }
    // The raw pointer stays valid: m_export is reset only in the done handler, the disabled panel
    // cannot start another export meanwhile, and the destructor waits for the thread.
    EventExport* exp = m_export.get();
    runJob([exp] { WithLinkHook([&] { exp->deleteExported(); }); },
           [this](std::exception_ptr error) {
               // Released after success and failure alike, which closes its connection. A second
               // attempt at the deletion therefore begins with a new export. Success is not
               // reported separately.
               m_export.reset();
               if (error)
                   errorBox(failureText(error, QStringLiteral("Выгруженные события не удалены из базы данных, файл выгрузки сохранен")), this);
           });
}

void DatabaseSectionPanel::startTransfer(const QDate& date)
{
    const QString caption = QStringLiteral("Перенос данных");
    TransferStart r;
    try {
        // Its scope is the try block, so the normal cursor is back before any of the message boxes
        // below, after an exception too.
        WaitCursor wait;
        r = WithLinkHook([&] { return StartEventTransfer(db(), date); });
    } catch (const DbError& e) {
        message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Перенос событий не начат, база данных не изменена")), caption,
                Icon::Critical, {Button::Ok}, Button::Ok, this);
        return;
    }
    switch (r) {
    case TransferStart::AlreadyRunning:
        message(QStringLiteral("Выгрузка событий уже выполняется"), caption, Icon::Critical, {Button::Ok}, Button::Ok, this);
        break;
    case TransferStart::NoEvents:
        message(QStringLiteral("Отсутствуют события для переноса"), caption, Icon::Critical, {Button::Ok}, Button::Ok, this);
        break;
    case TransferStart::Accepted:
        message(QStringLiteral("Выгрузка событий будет выполнена в ближайшее время. Клиент можно закрыть."), caption,
                Icon::Information, {Button::Ok}, Button::Ok, this);
        // Only an accepted transfer can change the registry, so the other outcomes leave the list
        // alone.
        RefreshArchiveTables();
        break;
    case TransferStart::Refused:
        message(QStringLiteral("Попробуйте позже"), caption, Icon::Critical, {Button::Ok}, Button::Ok, this);
        break;
    }
}

void DatabaseSectionPanel::onStatistics()
{
    // Cleared before the job starts, so old figures are not taken for current ones while the new
    // ones are being read.
    eventCountLabel->clear();
    firstEventLabel->setText(QStringLiteral("-"));
    lastEventLabel->setText(QStringLiteral("-"));
    auto st = std::make_shared<JournalStatistics>();
    const vessar::db::ConnectionParams params = m_workerParams();
    runJob(
        [st, params] {
            // Caught inside the job because the done handler ignores its error argument. The
            // temporary session lives until the end of the full expression, so it outlasts the
            // reading.
            try {
                *st = ReadJournalStatistics(*OpenWorkerSession(params));
            } catch (const DbError& e) {
                // Statistics fail silently for the operator: the labels keep their placeholders.
                qCWarning(lcDatabase) << "journal statistics:" << e.message();
            }
        },
        [this, st](std::exception_ptr) {
            // After a failure the shared object still has its initial values, an empty count and
            // two dashes, so the labels simply keep their placeholders.
            eventCountLabel->setText(st->count);
            firstEventLabel->setText(st->first);
            lastEventLabel->setText(st->last);
        });
}

void DatabaseSectionPanel::RefreshArchiveTables()
{
    // Emptied first, so that a failed read leaves an empty list and no outdated rows that could
    // still be chosen for deletion.
    archiveTableGrid->Clear();
    QVector<ArchiveTableRow> rows;
    QString error;
    {
        WaitCursor wait;
        try {
            rows = WithLinkHook([&] { return ListArchiveTables(db()); });
        } catch (const DbError& e) {
            // Only noted here and shown after the block, when the wait cursor is gone.
            error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Список архивных таблиц не прочитан"));
        }
    }
    if (!error.isEmpty()) {
        errorBox(error, this);
        return;
    }
    archiveTableGrid->BeginUpdate();
    // The values follow the order of the headers set in buildArchivePage(), with the table name
    // last, in the hidden column.
    for (const ArchiveTableRow& r : std::as_const(rows))
        archiveTableGrid->AddRow({r.createdText, r.countText, r.startText, r.finishText, r.statusText, r.tableName});
    archiveTableGrid->EndUpdate();
}

void DatabaseSectionPanel::onArchiveRefresh() { RefreshArchiveTables(); }

QString DatabaseSectionPanel::selectedArchiveTable() const
{
    const int row = archiveTableGrid->Row();
    // Row 0 holds the headers, so data starts at 1. A current row of 0 or below gives an empty
    // name, which callers treat as no selection.
    return row >= 1 ? archiveTableGrid->Cells(5, row) : QString();
}

void DatabaseSectionPanel::onArchiveDelete()
{
    const QString table = selectedArchiveTable();
    if (table.isEmpty())
        return errorBox(kChooseArchiveTable, this);
    if (!confirm(QStringLiteral("Вы действительно хотите удалить выбранную архивную таблицу?") + kCrLf
                     + QStringLiteral("Содержащиеся в ней события будут безвозвратно утеряны.") + kCrLf
                     + QStringLiteral("Продолжить удаление?"),
                 this))
        return;
    try {
        // Ends with the try block, before any message appears. Unlike the restore, the deletion
        // runs on the UI thread and over db().
        WaitCursor wait;
        WithLinkHook([&] { DeleteArchiveTable(db(), table); });
    } catch (const ArchiveError& e) {
        errorBox(e.text(), this);
        return;
    } catch (const DbError& e) {
        errorBox(vessar::db::OperatorDbErrorText(e, QStringLiteral("Архивная таблица не удалена")), this);
        return;
    }
    doneBox(QStringLiteral("Архивная таблица успешно удалена."), this);
    RefreshArchiveTables();
}

void DatabaseSectionPanel::onArchiveRestore()
{
    const QString table = selectedArchiveTable();
    if (table.isEmpty())
        return errorBox(kChooseArchiveTable, this);
    if (!confirm(QStringLiteral("Вы действительно хотите восстановить выбранную архивную таблицу?") + kCrLf
                     + QStringLiteral("Содержащиеся в ней события будут перенесены в рабочую базу.") + kCrLf
                     + QStringLiteral("Продолжить восстановление?"),
                 this))
        return;
    const vessar::db::ConnectionParams params = m_workerParams();
    // Table name and parameters are captured by value, so the job needs nothing from the panel.
    // The session is a temporary that lives until RestoreArchiveTable() has returned.
    runJob([params, table] { WithLinkHook([&] { RestoreArchiveTable(*OpenWorkerSession(params), table); }); },
           [this](std::exception_ptr error) {
               if (error) {
                   errorBox(failureText(error, QStringLiteral("Архивная таблица не восстановлена, рабочая база не изменена")), this);
                   return;
               }
               doneBox(QStringLiteral("Архивная таблица успешно восстановлена."), this);
               // A restored table has left the registry and must disappear from the list. After a
               // failure nothing has changed, so the list can stay.
               RefreshArchiveTables();
           });
}

void DatabaseSectionPanel::onBrowse()
{
    const QString fileName = openFileName(QStringLiteral("Загрузить события из файла"), QString(), QStringLiteral("*.dbs"), this);
    // A cancelled dialog, which gives an empty name, or a file that does not exist leaves the
    // earlier choice in place.
    if (!fileName.isEmpty() && QFile::exists(fileName))
        archiveFileEdit->setText(fileName);
}

void DatabaseSectionPanel::onFileRestore()
{
    const QString fileName = archiveFileEdit->text().trimmed();
    if (fileName.isEmpty())
        return errorBox(QStringLiteral("Укажите архивный файл событий (кнопка «Обзор...»)."), this);
    // Tested again although onBrowse() did so, because the file may have been moved or deleted
    // since it was chosen.
    if (!QFile::exists(fileName))
        return errorBox(QStringLiteral("Архивный файл «%1» не найден.").arg(fileName), this);
    // The job fills this and the done handler reads it only when there was no error, so its
    // initial BadFormat is not shown after an exception.
    auto result = std::make_shared<ArchiveLoadResult>();
    const vessar::db::ConnectionParams params = m_workerParams();
    runJob([result, params, fileName] {
               WithLinkHook([&] { *result = LoadArchiveFile(*OpenWorkerSession(params), fileName); });
           },
           [this, result](std::exception_ptr error) {
               if (error) {
                   errorBox(failureText(error, QStringLiteral("События из архивного файла не восстановлены, база данных не изменена")),
                            this);
                   return;
               }
               // A bad format and events already present are results, not exceptions, so they
               // arrive here. Without a default label the compiler can warn when a new status is
               // not handled.
               switch (result->status) {
               case ArchiveLoadResult::Status::BadFormat:
                   errorBox(QStringLiteral("Неверный формат архивного файла!"), this);
                   break;
               case ArchiveLoadResult::Status::AlreadyPresent:
                   message(QStringLiteral("События из архивного файла уже присутствуют в базе данных!"), QString(),
                           Icon::Information, {Button::Ok}, Button::Ok, this);
                   break;
               case ArchiveLoadResult::Status::Loaded:
                   doneBox(QStringLiteral("События из архивного файла успешно восстановлены."), this);
                   break;
               }
           });
}

} // namespace vessar::database
