#include "database/ui/databasesectionpanel.h"

#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "database/backupschedule.h"
#include "session/dbconnections.h"
#include "session/linkmonitor.h"
#include "mainwindow/ui/sectionregistry.h"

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

using vessar::db::DbError;
using vessar::db::Session;
using namespace vessar::ui;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void errorBox(const QString& text, QWidget* parent)
{
    message(text, QStringLiteral("Ошибка"), Icon::Critical, {Button::Ok}, Button::Ok, parent);
}

void doneBox(const QString& text, QWidget* parent)
{
    message(text, QStringLiteral("Выполнено"), Icon::Information, {Button::Ok}, Button::Ok, parent);
}

bool confirm(const QString& text, QWidget* parent)
{
    return message(text, QStringLiteral("Подтверждение"), Icon::Question, {Button::Yes, Button::No}, Button::No, parent)
        == Button::Yes;
}

// The operator's text of a failure.
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ArchiveError& e) {
        return e.text();
    } catch (const DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Неизвестная ошибка");
}

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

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
    m_session = []() -> Session& { return pFIBDatabase1(); };
    m_workerParams = [] { return MainConnectionParams(); };
    m_now = [] { return QDateTime::currentDateTime(); };

    AdvOfficePager8 = new QTabWidget(this);
    AdvOfficePager8->setObjectName(QStringLiteral("AdvOfficePager8"));
    auto* archivePage = new QWidget;
    archivePage->setObjectName(QStringLiteral("AdvOfficePage8_0"));
    auto* backupPage = new QWidget;
    backupPage->setObjectName(QStringLiteral("AdvOfficePage8_1"));
    buildArchivePage(archivePage);
    buildBackupPage(backupPage);
    AdvOfficePager8->addTab(archivePage, QStringLiteral(" Очистка журнала событий "));
    AdvOfficePager8->addTab(backupPage, QStringLiteral(" Резервирование базы данных "));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(AdvOfficePager8);
    connect(AdvOfficePager8, &QTabWidget::currentChanged, this, &DatabaseSectionPanel::AdvOfficePager8Change);
}

DatabaseSectionPanel::~DatabaseSectionPanel()
{
    // Work still running finishes first (its connections are its own); its results are dropped.
    for (QThread* t : std::as_const(m_threads)) {
        t->wait();
        delete t;
    }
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
    BackupNoteLabel = label(QStringLiteral("BackupNoteLabel"),
                            QStringLiteral("Резервные копии базы данных создаются сервером в папке, "
                                           "указанной в настройках сервера."),
                            page);
    BackupNoteLabel->setWordWrap(true);
    CheckBox17 = new QCheckBox(QStringLiteral("Резервирование по расписанию включено"), page);
    CheckBox17->setObjectName(QStringLiteral("CheckBox17"));
    ComboBox23 = new QComboBox(page);
    ComboBox23->setObjectName(QStringLiteral("ComboBox23"));
    ComboBox23->addItems({QStringLiteral("каждый день"), QStringLiteral("каждую неделю"), QStringLiteral("каждый месяц")});
    CheckListBox4 = new QListWidget(page);
    CheckListBox4->setObjectName(QStringLiteral("CheckListBox4"));
    for (const char* day : {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(day), CheckListBox4);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    CheckListBox4->setEnabled(false);
    AdvSpinEdit13 = new QSpinBox(page);
    AdvSpinEdit13->setObjectName(QStringLiteral("AdvSpinEdit13"));
    AdvSpinEdit13->setRange(0, 23);
    AdvSpinEdit14 = new QSpinBox(page);
    AdvSpinEdit14->setObjectName(QStringLiteral("AdvSpinEdit14"));
    AdvSpinEdit14->setRange(0, 59);
    MonthlyDayLabel = label(QStringLiteral("MonthlyDayLabel"), QString(), page);
    MonthlyDayLabel->setWordWrap(true);
    MonthlyDayLabel->setVisible(false);
    BackupApplyButton = button(QStringLiteral("BackupApplyButton"), QStringLiteral("Применить"), page);
    Label176 = label(QStringLiteral("Label176"), QString(), page);
    BackupNowButton = button(QStringLiteral("BackupNowButton"), QStringLiteral("Выполнить принудительное резервирование"), page);

    auto* grid = new QGridLayout;
    grid->addWidget(CheckBox17, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Периодичность:"), page), 1, 0);
    grid->addWidget(ComboBox23, 1, 1, 1, 2);
    grid->addWidget(MonthlyDayLabel, 2, 0, 1, 3);
    grid->addWidget(CheckListBox4, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Время резервирования:"), page), 4, 0);
    auto* time = new QHBoxLayout;
    time->addWidget(AdvSpinEdit13);
    time->addWidget(new QLabel(QStringLiteral(":"), page));
    time->addWidget(AdvSpinEdit14);
    time->addStretch();
    grid->addLayout(time, 4, 1, 1, 2);
    grid->addWidget(BackupApplyButton, 5, 2);
    auto* last = new QHBoxLayout;
    last->addWidget(new QLabel(QStringLiteral("Дата и время последнего успешного резервирования:"), page));
    last->addWidget(Label176);
    last->addStretch();
    CheckListBox4->setFixedHeight(CheckListBox4->sizeHintForRow(0) * 7 + 2 * CheckListBox4->frameWidth() + 4);
    CheckListBox4->setMaximumWidth(320);
    auto* compact = new QHBoxLayout;
    compact->addLayout(grid);
    compact->addStretch(1);
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(BackupNoteLabel);
    lay->addLayout(compact);
    lay->addLayout(last);
    lay->addWidget(BackupNowButton, 0, Qt::AlignLeft);
    lay->addStretch();

    connect(ComboBox23, &QComboBox::currentIndexChanged, this, [this] { ComboBox23Change(); });
    connect(BackupApplyButton, &QPushButton::clicked, this, &DatabaseSectionPanel::BackupApplyClick);
    connect(BackupNowButton, &QPushButton::clicked, this, &DatabaseSectionPanel::BackupNowClick);
}

void DatabaseSectionPanel::buildArchivePage(QWidget* page)
{
    auto* exportBox = new QGroupBox(QStringLiteral(" Выгрузить события в архив "), page);
    PlannerDatePicker8 = new QDateEdit(QDate::currentDate(), exportBox);
    PlannerDatePicker8->setObjectName(QStringLiteral("PlannerDatePicker8"));
    PlannerDatePicker8->setCalendarPopup(true);
    PlannerDatePicker8->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    RadioButton1 = new QRadioButton(QStringLiteral("Выгрузить в файл и (не) удалить из базы данных"), exportBox);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Переместить в архивную таблицу базы данных"), exportBox);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    ArchiveRunButton = button(QStringLiteral("ArchiveRunButton"), QStringLiteral("Выполнить"), exportBox);
    auto* ex = new QGridLayout(exportBox);
    ex->addWidget(new QLabel(QStringLiteral("Все события до:"), exportBox), 0, 0);
    ex->addWidget(PlannerDatePicker8, 0, 1);
    ex->addWidget(RadioButton1, 1, 0, 1, 3);
    ex->addWidget(RadioButton2, 2, 0, 1, 3);
    ex->addWidget(ArchiveRunButton, 3, 2);

    auto* statBox = new QGroupBox(QStringLiteral(" Статистика "), page);
    EventCountLabel = label(QStringLiteral("EventCountLabel"), QString(), statBox);
    FirstEventLabel = label(QStringLiteral("FirstEventLabel"), QStringLiteral("-"), statBox);
    LastEventLabel = label(QStringLiteral("LastEventLabel"), QStringLiteral("-"), statBox);
    StatisticsButton = button(QStringLiteral("StatisticsButton"), QStringLiteral("Получить статистику"), statBox);
    auto* st = new QGridLayout(statBox);
    st->addWidget(new QLabel(QStringLiteral("Всего событий:"), statBox), 0, 0);
    st->addWidget(EventCountLabel, 0, 1);
    st->addWidget(new QLabel(QStringLiteral("Первое событие:"), statBox), 1, 0);
    st->addWidget(FirstEventLabel, 1, 1);
    st->addWidget(new QLabel(QStringLiteral("Последнее событие:"), statBox), 2, 0);
    st->addWidget(LastEventLabel, 2, 1);
    st->addWidget(StatisticsButton, 3, 1);

    auto* loadBox = new QGroupBox(QStringLiteral(" Загрузить события из архива "), page);
    AdvStringGrid6 = new StringGrid(loadBox);
    AdvStringGrid6->setObjectName(QStringLiteral("AdvStringGrid6"));
    AdvStringGrid6->SetColCount(6);
    AdvStringGrid6->SetHeaders({QStringLiteral("Дата создания"), QStringLiteral("Всего записей"),
                                QStringLiteral("Самая ранняя запись"), QStringLiteral("Самая поздняя запись"),
                                QStringLiteral("Состояние"), QStringLiteral("Таблица")});
    AdvStringGrid6->HideColumn(5);
    AdvStringGrid6->SetStretchLastColumn(true);
    ArchiveDeleteButton = button(QStringLiteral("ArchiveDeleteButton"), QStringLiteral("Удалить"), loadBox);
    ArchiveRestoreButton = button(QStringLiteral("ArchiveRestoreButton"), QStringLiteral("Восстановить"), loadBox);
    ArchiveRefreshButton = button(QStringLiteral("ArchiveRefreshButton"), QStringLiteral("Обновить информацию"), loadBox);
    Edit56 = new QLineEdit(loadBox);
    Edit56->setObjectName(QStringLiteral("Edit56"));
    Edit56->setReadOnly(true);
    BrowseButton = button(QStringLiteral("BrowseButton"), QStringLiteral("Обзор..."), loadBox);
    FileRestoreButton = button(QStringLiteral("FileRestoreButton"), QStringLiteral("Восстановить"), loadBox);
    auto* ld = new QVBoxLayout(loadBox);
    ld->addWidget(new QLabel(QStringLiteral("Архивные таблицы:"), loadBox));
    ld->addWidget(AdvStringGrid6);
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addWidget(ArchiveDeleteButton);
    tableButtons->addWidget(ArchiveRestoreButton);
    tableButtons->addStretch();
    tableButtons->addWidget(ArchiveRefreshButton);
    ld->addLayout(tableButtons);
    ld->addWidget(new QLabel(QStringLiteral("Загрузить из файла:"), loadBox));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Edit56);
    fileRow->addWidget(BrowseButton);
    fileRow->addWidget(FileRestoreButton);
    ld->addLayout(fileRow);

    auto* top = new QHBoxLayout;
    top->addWidget(exportBox, 2);
    top->addWidget(statBox, 1);
    auto* lay = new QVBoxLayout(page);
    lay->addLayout(top);
    lay->addWidget(loadBox, 1);

    connect(ArchiveRunButton, &QPushButton::clicked, this, &DatabaseSectionPanel::ArchiveRunClick);
    connect(StatisticsButton, &QPushButton::clicked, this, &DatabaseSectionPanel::StatisticsClick);
    connect(ArchiveDeleteButton, &QPushButton::clicked, this, &DatabaseSectionPanel::ArchiveDeleteClick);
    connect(ArchiveRestoreButton, &QPushButton::clicked, this, &DatabaseSectionPanel::ArchiveRestoreClick);
    connect(ArchiveRefreshButton, &QPushButton::clicked, this, &DatabaseSectionPanel::ArchiveRefreshClick);
    connect(BrowseButton, &QPushButton::clicked, this, &DatabaseSectionPanel::BrowseClick);
    connect(FileRestoreButton, &QPushButton::clicked, this, &DatabaseSectionPanel::FileRestoreClick);
}

void DatabaseSectionPanel::runJob(std::function<void()> job, std::function<void(std::exception_ptr)> done)
{
    if (m_jobs++ == 0) {
        setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    auto error = std::make_shared<std::exception_ptr>();
    QThread* t = QThread::create([job = std::move(job), error] {
        try {
            job();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    m_threads << t;
    connect(t, &QThread::finished, this, [this, t, error, done = std::move(done)] {
        m_threads.removeOne(t);
        t->deleteLater();
        if (--m_jobs == 0) {
            QApplication::restoreOverrideCursor();
            setEnabled(true);
        }
        done(*error); // may start the next step
        if (m_jobs == 0)
            emit idle();
    });
    t->start();
}

// ---- Backup page ----------------------------------------------------------------------------

void DatabaseSectionPanel::OpenSection()
{
    AdvOfficePager8->setCurrentIndex(1);
    FillBackupSettings();
}

void DatabaseSectionPanel::FillBackupSettings()
{
    BackupSettings st;
    try {
        st = WithLinkHook([&] { return LoadBackupSettings(db()); });
    } catch (const DbError& e) {
        errorBox(e.message(), this);
        return;
    }
    if (st.exists) {
        ComboBox23->setCurrentIndex(st.period >= 0 && st.period < ComboBox23->count() ? st.period : -1);
        AdvSpinEdit13->setValue(st.hour);
        AdvSpinEdit14->setValue(st.minute);
        CheckBox17->setChecked(st.active);
        Label176->setText(LastBackupText(st.lastr));
    }
    const BackupWeekdays days = BackupWeekdaysFromText(st.exists ? st.days : QString());
    for (int i = 0; i < 7; ++i)
        CheckListBox4->item(i)->setCheckState(days[i] ? Qt::Checked : Qt::Unchecked);
    ComboBox23Change();
}

void DatabaseSectionPanel::ComboBox23Change()
{
    const int period = ComboBox23->currentIndex();
    CheckListBox4->setEnabled(period == BackupWeekly);
    MonthlyDayLabel->setVisible(period == BackupMonthly);
    MonthlyDayLabel->setText(MonthlyBackupDayNote(m_now().date()));
}

void DatabaseSectionPanel::BackupApplyClick()
{
    BackupWeekdays days{};
    for (int i = 0; i < 7; ++i)
        days[i] = CheckListBox4->item(i)->checkState() == Qt::Checked;
    BackupApplyResult r;
    try {
        r = WithLinkHook([&] {
            return ApplyBackupSchedule(db(), qMax(0, ComboBox23->currentIndex()), days, AdvSpinEdit13->value(),
                                       AdvSpinEdit14->value(), CheckBox17->isChecked(), m_now().date());
        });
    } catch (const DbError& e) {
        errorBox(e.message(), this);
        return;
    }
    if (r == BackupApplyResult::NoWeekdays)
        errorBox(QStringLiteral("Укажите необходимые дни"), this);
    else
        message(QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Настройка резервирования"),
                Icon::Information, {Button::Ok}, Button::Ok, this);
}

void DatabaseSectionPanel::BackupNowClick()
{
    TaskOutcome out;
    try {
        out = WithLinkHook([&] { return RunForcedBackup(db()); });
    } catch (const DbError& e) {
        errorBox(e.message(), this);
        return;
    }
    if (out.ok()) {
        doneBox(QStringLiteral("Резервирование БД выполнено"), this);
        FillBackupSettings();
    } else {
        errorBox(QStringLiteral("Резервирование БД не выполнено!"), this);
    }
}

// ---- Event archive page ---------------------------------------------------------------------

void DatabaseSectionPanel::AdvOfficePager8Change(int page)
{
    if (page == 0)
        RefreshArchiveTables();
}

void DatabaseSectionPanel::ArchiveRunClick()
{
    const QDate date = PlannerDatePicker8->date();
    const QDateTime before(date, QTime(0, 0));
    if (before > m_now()) {
        errorBox(QStringLiteral("Укажите дату не позднее сегодняшнего дня."), this);
        return;
    }
    if (RadioButton1->isChecked()) {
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
    const QString fileName = saveFileName(QStringLiteral("Выгрузить события в файл"), QString(), QStringLiteral("*.dbs"), this);
    if (fileName.isEmpty())
        return;
    m_export.reset();
    auto made = std::make_shared<std::unique_ptr<EventExport>>();
    const vessar::db::ConnectionParams params = m_workerParams();
    runJob(
        [made, params, before, fileName] {
            WithLinkHook([&] {
                *made = std::make_unique<EventExport>(OpenWorkerSession(params));
                (*made)->run(before, fileName);
            });
        },
        [this, made, fileName](std::exception_ptr error) {
            if (error) {
                made->reset();
                errorBox(failureText(error), this);
                return;
            }
            m_export = std::move(*made);
            afterExport(fileName);
        });
}

void DatabaseSectionPanel::afterExport(const QString& fileName)
{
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
        m_export.reset();
        return;
    }
    EventExport* exp = m_export.get();
    runJob([exp] { WithLinkHook([&] { exp->deleteExported(); }); },
           [this](std::exception_ptr error) {
               m_export.reset();
               if (error)
                   errorBox(QStringLiteral("События не удалены из базы данных.") + kCrLf + failureText(error), this);
           });
}

void DatabaseSectionPanel::startTransfer(const QDate& date)
{
    const QString caption = QStringLiteral("Перенос данных");
    TransferStart r;
    try {
        WaitCursor wait;
        r = WithLinkHook([&] { return StartEventTransfer(db(), date); });
    } catch (const DbError& e) {
        message(e.message(), caption, Icon::Critical, {Button::Ok}, Button::Ok, this);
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
        RefreshArchiveTables();
        break;
    case TransferStart::Refused:
        message(QStringLiteral("Попробуйте позже"), caption, Icon::Critical, {Button::Ok}, Button::Ok, this);
        break;
    }
}

void DatabaseSectionPanel::StatisticsClick()
{
    EventCountLabel->clear();
    FirstEventLabel->setText(QStringLiteral("-"));
    LastEventLabel->setText(QStringLiteral("-"));
    auto st = std::make_shared<JournalStatistics>();
    const vessar::db::ConnectionParams params = m_workerParams();
    runJob(
        [st, params] {
            try {
                *st = ReadJournalStatistics(*OpenWorkerSession(params));
            } catch (const DbError&) {
                // Statistics fail silently.
            }
        },
        [this, st](std::exception_ptr) {
            EventCountLabel->setText(st->count);
            FirstEventLabel->setText(st->first);
            LastEventLabel->setText(st->last);
        });
}

void DatabaseSectionPanel::RefreshArchiveTables()
{
    AdvStringGrid6->Clear();
    QVector<ArchiveTableRow> rows;
    QString error;
    {
        WaitCursor wait;
        try {
            rows = WithLinkHook([&] { return ListArchiveTables(db()); });
        } catch (const DbError& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty()) {
        errorBox(error, this);
        return;
    }
    AdvStringGrid6->BeginUpdate();
    for (const ArchiveTableRow& r : std::as_const(rows))
        AdvStringGrid6->AddRow({r.createdText, r.countText, r.startText, r.finishText, r.statusText, r.tableName});
    AdvStringGrid6->EndUpdate();
}

void DatabaseSectionPanel::ArchiveRefreshClick() { RefreshArchiveTables(); }

QString DatabaseSectionPanel::selectedArchiveTable() const
{
    const int row = AdvStringGrid6->Row();
    return row >= 1 ? AdvStringGrid6->Cells(5, row) : QString();
}

void DatabaseSectionPanel::ArchiveDeleteClick()
{
    const QString table = selectedArchiveTable();
    if (table.isEmpty())
        return;
    if (!confirm(QStringLiteral("Вы действительно хотите удалить выбранную архивную таблицу?") + kCrLf
                     + QStringLiteral("Содержащиеся в ней события будут безвозвратно утеряны.") + kCrLf
                     + QStringLiteral("Продолжить удаление?"),
                 this))
        return;
    try {
        WaitCursor wait;
        WithLinkHook([&] { DeleteArchiveTable(db(), table); });
    } catch (const ArchiveError& e) {
        errorBox(e.text(), this);
        return;
    } catch (const DbError& e) {
        errorBox(QStringLiteral("Не удалось удалить архивную таблицу.") + kCrLf + e.message(), this);
        return;
    }
    doneBox(QStringLiteral("Архивная таблица успешно удалена."), this);
    RefreshArchiveTables();
}

void DatabaseSectionPanel::ArchiveRestoreClick()
{
    const QString table = selectedArchiveTable();
    if (table.isEmpty())
        return;
    if (!confirm(QStringLiteral("Вы действительно хотите восстановить выбранную архивную таблицу?") + kCrLf
                     + QStringLiteral("Содержащиеся в ней события будут перенесены в рабочую базу.") + kCrLf
                     + QStringLiteral("Продолжить восстановление?"),
                 this))
        return;
    const vessar::db::ConnectionParams params = m_workerParams();
    runJob([params, table] { WithLinkHook([&] { RestoreArchiveTable(*OpenWorkerSession(params), table); }); },
           [this](std::exception_ptr error) {
               if (error) {
                   errorBox(QStringLiteral("Не удалось восстановить архивную таблицу.") + kCrLf + failureText(error), this);
                   return;
               }
               doneBox(QStringLiteral("Архивная таблица успешно восстановлена."), this);
               RefreshArchiveTables();
           });
}

void DatabaseSectionPanel::BrowseClick()
{
    const QString fileName = openFileName(QStringLiteral("Загрузить события из файла"), QString(), QStringLiteral("*.dbs"), this);
    if (!fileName.isEmpty() && QFile::exists(fileName))
        Edit56->setText(fileName);
}

void DatabaseSectionPanel::FileRestoreClick()
{
    const QString fileName = Edit56->text();
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    auto result = std::make_shared<ArchiveLoadResult>();
    const vessar::db::ConnectionParams params = m_workerParams();
    runJob([result, params, fileName] {
               WithLinkHook([&] { *result = LoadArchiveFile(*OpenWorkerSession(params), fileName); });
           },
           [this, result](std::exception_ptr error) {
               if (error) {
                   errorBox(QStringLiteral("События из архивного файла не восстановлены.") + kCrLf + failureText(error),
                            this);
                   return;
               }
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

// ---- Registration ---------------------------------------------------------------------------

void RegisterDatabaseSection()
{
    sections::RegisterSection(16, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new DatabaseSectionPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<DatabaseSectionPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}
