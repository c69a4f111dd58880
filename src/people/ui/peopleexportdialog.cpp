/*
 * Lets the operator tick fields and pick a format, then exports the filtered people as a job that
 * leaves the window responsive. A run begins in onRun, which hands over to runText or runTable;
 * both read the widgets, ask for the file name and capture plain copies for the work. startRun
 * gives that work to StartPeopleJob, disables the controls and polls the job's counters for the
 * progress bar. The work fills an ExportSummary shared with the end callback, which reads it only
 * after the work has ended. That callback enables the controls again, directly on a stop and
 * through finish otherwise.
 */
#include "people/ui/peopleexportdialog.h"

#include "people/log.h"
#include "people/peopleexport.h"
#include "people/peopleservice.h"
#include "people/ui/peoplework.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/export.h"
#include "platform/ui/filejob.h"
#include "platform/ui/windows.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::people {

// Builds the widgets, connects them, and calls svrename and resetState last, because those two
// write to the field boxes and the format controls and need them to exist.
PeopleExportDialog::PeopleExportDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Экспорт пользователей (с учётом фильтра)"));
    vessar::ui::KeepCaptionWhole(this);
    auto* v = new QVBoxLayout(this);

    fieldFrame = new QGroupBox(QStringLiteral(" Экспортируемые поля "), this);
    auto* g = new QGridLayout(fieldFrame);
    const QStringList captions = ExportFieldCaptions({});
    for (int i = 0; i < kExportFieldCount; ++i) {
        // Box i stands for field number i + 1, so fieldBoxes[0] is field 1. tickedFields and the
        // header in runTable depend on this offset.
        fieldBoxes[i] = new QCheckBox(captions[i], fieldFrame);
        fieldBoxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        fieldBoxes[i]->setChecked(ExportFieldTickedAtStart(i + 1));
        if (i >= 15)
            fieldBoxes[i]->setStyleSheet(QStringLiteral("color: red"));
        // Ten boxes go in a column: i = 12 lands in row 12 % 10 = 2, column 12 / 10 = 1. Rows 0 to
        // 9 are taken this way, which is why the two marking buttons go into row 10.
        g->addWidget(fieldBoxes[i], i % 10, i / 10);
    }
    auto* marks = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("Отметить все"), fieldFrame);
    all->setObjectName(QStringLiteral("AdvGlowButton58"));
    auto* none = new QPushButton(QStringLiteral("Снять все отметки"), fieldFrame);
    none->setObjectName(QStringLiteral("AdvGlowButton69"));
    marks->addWidget(all);
    marks->addWidget(none);
    marks->addStretch(1);
    g->addLayout(marks, 10, 0, 1, 2);
    v->addWidget(fieldFrame);

    formatFrame = new QGroupBox(QStringLiteral(" Формат файла "), this);
    auto* f = new QGridLayout(formatFrame);
    format = new QComboBox(formatFrame);
    format->setObjectName(QStringLiteral("ComboBox1"));
    // The order matters: the code tests the index, with 0 for Excel, 1 for Word and 2 for
    // delimited text. A new format put in between would shift the tests in showDelimiter, onRun
    // and runTable.
    format->addItems({QStringLiteral("Excel"), QStringLiteral("Word"), QStringLiteral("Текстовый файл с разделителем")});
    tabChoice = new QRadioButton(QStringLiteral("Знак табуляции"), formatFrame);
    tabChoice->setObjectName(QStringLiteral("RadioButton1"));
    ownChoice = new QRadioButton(QStringLiteral("Текстовый разделитель:"), formatFrame);
    ownChoice->setObjectName(QStringLiteral("RadioButton2"));
    delimiter = new QLineEdit(formatFrame);
    delimiter->setObjectName(QStringLiteral("Edit1"));
    // runText takes just the first character as the separator, so no more than one can be typed.
    delimiter->setMaxLength(1);
    delimiter->setFixedWidth(40);
    f->addWidget(format, 0, 0, 1, 3);
    f->addWidget(tabChoice, 1, 0);
    f->addWidget(ownChoice, 1, 1);
    f->addWidget(delimiter, 1, 2);
    v->addWidget(formatFrame);

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("ProgressBar1"));
    v->addWidget(progress);
    auto* buttons = new QHBoxLayout;
    runButton = new QPushButton(QStringLiteral("Выполнить"), this);
    runButton->setObjectName(QStringLiteral("AdvGlowButton3"));
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch(1);
    buttons->addWidget(runButton);
    buttons->addWidget(cancelButton);
    v->addLayout(buttons);

    connect(format, &QComboBox::currentIndexChanged, this, [this] { showDelimiter(); });
    // clicked is not emitted by setChecked, so the handlers and resetState can set the radio
    // buttons without calling each other again.
    connect(tabChoice, &QRadioButton::clicked, this, [this] { onTab(); });
    connect(ownChoice, &QRadioButton::clicked, this, [this] { onOwnDelimiter(); });
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(runButton, &QPushButton::clicked, this, [this] { onRun(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    svrename(PropertyCaptions());
    resetState();
}

// Boxes 7 to 10, which are fields 8 to 11, carry the configurable property names. A list that is
// too short falls back to a numbered caption, so with two names given box 9 reads "Свойство #3".
// runTable takes its header from these box texts, so a rename also reaches the exported table.
void PeopleExportDialog::svrename(const QStringList& propertyCaptions)
{
    for (int i = 0; i < 4; ++i)
        fieldBoxes[7 + i]->setText(propertyCaptions.value(i, QStringLiteral("Свойство #%1").arg(i + 1)));
}

// Puts format, delimiter and progress back to their starting values; the ticked fields are left
// alone and so survive closing and reopening the window.
void PeopleExportDialog::resetState()
{
    format->setCurrentIndex(0);
    tabChoice->setChecked(true);
    delimiter->setText(QStringLiteral(","));
    // Set by hand because tabChoice->setChecked above does not run onTab.
    delimiter->setEnabled(false);
    progress->setRange(0, 1);
    progress->setValue(0);
    // Needed even though the format signal is connected: setting index 0 when it is already 0
    // emits no change, and the delimiter controls would keep their old visibility.
    showDelimiter();
}

void PeopleExportDialog::showEvent(QShowEvent* e)
{
    resetState();
    QDialog::showEvent(e);
}

void PeopleExportDialog::showDelimiter()
{
    const bool text = format->currentIndex() == 2;
    tabChoice->setVisible(text);
    ownChoice->setVisible(text);
    delimiter->setVisible(text);
}

// Checks the button itself, so a direct call has the same effect as a click. Both radio buttons
// share one parent and exclude each other, so checking one unchecks the other.
void PeopleExportDialog::onTab()
{
    tabChoice->setChecked(true);
    delimiter->setEnabled(false);
}

void PeopleExportDialog::onOwnDelimiter()
{
    ownChoice->setChecked(true);
    delimiter->setEnabled(true);
}

void PeopleExportDialog::tickAll(bool on)
{
    for (QCheckBox* b : fieldBoxes)
        b->setChecked(on);
}

// Returns field numbers counted from 1, in ascending order, which also becomes the column order of
// the table. Ticking the first and third boxes gives {1, 3}.
QVector<int> PeopleExportDialog::tickedFields() const
{
    QVector<int> fields;
    for (int i = 0; i < kExportFieldCount; ++i)
        if (fieldBoxes[i]->isChecked())
            fields << i + 1;
    return fields;
}

void PeopleExportDialog::setBusy(bool busy)
{
    fieldFrame->setEnabled(!busy);
    formatFrame->setEnabled(!busy);
    cancelButton->setEnabled(!busy);
    runButton->setEnabled(!busy);
}

// Must be called before the job starts, since it reads the session state and calls the conditions
// callback; the result is a snapshot, and later changes to the table's filter do not affect the
// run. Without a callback the conditions stay empty. The photo folder is the one holding the
// output file: "C:/out/people.txt" gives "C:/out".
ExportRequest PeopleExportDialog::makeRequest(const QVector<int>& fields, const QString& file) const
{
    ExportRequest request;
    request.fields = fields;
    request.conditions = conditions ? conditions() : SqlConditions{};
    request.wiegand = vessar::session::state().workstation().WiegandKeyView;
    request.photoFolder = QFileInfo(file).absolutePath();
    return request;
}

// Enables the controls before showing a box, so the window is usable as soon as the box closes.
// Whole seconds are passed on, with the remainder dropped: 2900 ms becomes 2.
void PeopleExportDialog::finish(const QString& error, const ExportSummary& summary, qint64 ms)
{
    setBusy(false);
    if (!error.isEmpty()) {
        vessar::ui::error(error, this);
        return;
    }
    vessar::ui::message(ExportSummaryText(summary, ms / 1000), QStringLiteral("Экспорт сотрудников"),
                        vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
}

void PeopleExportDialog::onRun()
{
    if (format->currentIndex() == 2)
        runText();
    else
        runTable();
}

void PeopleExportDialog::runText()
{
    if (ownChoice->isChecked() && delimiter->text().isEmpty()) {
        vessar::ui::message(QStringLiteral("Укажите текстовый разделитель"), {}, vessar::ui::Icon::Information, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
        return;
    }
    // at(0) needs a non-empty text; the check at the top has already turned away an empty
    // delimiter when this choice is active.
    const QChar sep = ownChoice->isChecked() ? delimiter->text().at(0) : QLatin1Char('\t');
    const QVector<int> fields = tickedFields();
    if (fields.isEmpty())
        return;
    QString file = vessar::ui::saveFileName(QStringLiteral("Сохранить"), {}, QStringLiteral("Текстовые документы (*.txt)"), this);
    if (file.isEmpty())
        return;
    // Only a name without a suffix is extended: "people" becomes "people.txt", while "people.csv"
    // stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    const ExportRequest request = makeRequest(fields, file);

    auto summary = std::make_shared<ExportSummary>();
    // Captures by value, so the work owns its copies of the request, separator and path, and
    // touches no widget after this method has returned.
    startRun(summary, [=](vessar::db::Session& main, vessar::db::Session& image, vessar::ui::JobControl& control) {
        QString error;
        *summary = ExportPeopleToText(
            main, image, request, sep, file,
            [&control](int n, int all) {
                // Keeps the total at 1 or more and never below the current row: all = 0 with n = 3
                // gives 3, and all = 0 with n = 0 gives 1.
                control.setTotal(std::max({1, all, n}));
                if (!control.step(n))
                    throw PeopleJobStopped{}; // the file is not committed: none is left
            },
            &error);
        return error;
    });
}

void PeopleExportDialog::runTable()
{
    const QVector<int> fields = tickedFields();
    if (fields.isEmpty())
        return;
    const bool excel = format->currentIndex() == 0;
    QString file = vessar::ui::saveFileName(QStringLiteral("Сохранить"), {},
                                            excel ? QStringLiteral("Excel files (*.xlsx)") : QStringLiteral("Word files (*.doc)"), this);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += excel ? QStringLiteral(".xlsx") : QStringLiteral(".doc");
    // Asked after the suffix is added, so the question is about the name that will really be
    // written. Anything but Yes, including closing the box, ends the run before it starts.
    if (QFileInfo::exists(file)
        && vessar::ui::message(QStringLiteral("Файл %1 уже существует\nЗаменить его?").arg(file), {},
                               vessar::ui::Icon::Question, {vessar::ui::Button::Yes, vessar::ui::Button::No},
                               vessar::ui::Button::No, this)
               != vessar::ui::Button::Yes)
        return;
    const ExportRequest request = makeRequest(fields, file);

    // The captions are copied here because the work must not read the boxes.
    const QStringList allCaptions = [this] {
        QStringList c;
        for (QCheckBox* b : fieldBoxes)
            c << b->text();
        return c;
    }();
    QStringList header;
    for (int f : fields)
        header << allCaptions[f - 1];
    // Balances go into the workbook as numbers; key and tab numbers stay text, digit for digit.
    vessar::ui::ColumnKinds kinds;
    // The key is the column's position in the output, not the field number: if the balance is the
    // third ticked field, column 2 is marked as a number.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i] == ExportBalance)
            kinds.insert(i, vessar::ui::CellKind::Number);

    auto summary = std::make_shared<ExportSummary>();
    startRun(summary, [=](vessar::db::Session& main, vessar::db::Session& image, vessar::ui::JobControl& control) {
        // Row 0 is the header, so the number of people is rows.size() - 1 throughout: after the
        // first person is appended the size is 2 and step gets 1.
        QVector<QStringList> rows{header};
        *summary = CollectExportRows(
            main, image, request, [&control](int n) { control.setTotal(std::max(1, n)); },
            [&](const QStringList& values) {
                rows << values;
                if (!control.step(int(rows.size()) - 1))
                    throw PeopleJobStopped{}; // nothing written yet
            });
        // Has to follow the assignment of *summary above, which would otherwise overwrite it.
        summary->rows = int(rows.size()) - 1;
        // The writers touch no widget: they run here too.
        QString error;
        if (excel) {
            // Writing the workbook is a second pass with its own row count, so the total is set
            // again to the rows collected.
            control.setTotal(summary->rows);
            // A stopped workbook leaves no file; its text is not shown.
            vessar::ui::ExportRowsToXlsx(rows, file, &error, [&control](int row) { return control.step(row); }, kinds,
                                         QStringLiteral("Пользователи"));
        } else {
            // QSaveFile replaces the target only on commit, so a failed open or write leaves an
            // existing file as it was.
            QSaveFile out(file);
            const QByteArray doc = RtfTable(rows);
            if (!out.open(QIODevice::WriteOnly) || out.write(doc) != doc.size() || !out.commit())
                error = QStringLiteral("Не удалось записать файл \"%1\": %2").arg(file, out.errorString());
        }
        return error;
    });
}

void PeopleExportDialog::startRun(const std::shared_ptr<ExportSummary>& summary, PeopleJobWork work)
{
    // The run is a job of this window: its panel counts the rows and stops it on "Отмена", while
    // this window's own bar follows it and the program goes on (a confirmation request is
    // answered at once).
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    vessar::ui::FileJob* job = StartPeopleJob(
        this, QStringLiteral("Экспорт пользователей"), QStringLiteral("Экспорт пользователей не завершен"), std::move(work),
        [this, summary, clock](const QString& error, bool stopped) {
            if (stopped) {
                setBusy(false);
                progress->setValue(0);
                return;
            }
            finish(error, *summary, clock->elapsed());
        });
    // The controls are left as they are here: the run already going disabled them, and its own end
    // callback will enable them.
    if (!job)
        return; // a run of this window is still going: its panel is up
    setBusy(true);
    // The timer is a child of the job, so it is destroyed with it and the raw job pointer in the
    // lambda is not used afterwards.
    auto* follow = new QTimer(job);
    follow->setInterval(50);
    connect(follow, &QTimer::timeout, this, [this, job] {
        // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1. The value
        // is capped because QProgressBar ignores one outside its range: 12 done of 10 shows as 10.
        progress->setRange(0, std::max(1, job->control().total()));
        progress->setValue(std::min(job->control().done(), std::max(1, job->control().total())));
    });
    follow->start();
}

// The disabled cancel button is not the only way here: Escape and the window's close box also
// arrive through reject.
void PeopleExportDialog::reject()
{
    // While a run goes on, the window stays: its panel's "Отмена" stops the run.
    if (vessar::ui::FileJob::runningOf(this))
        return;
    QDialog::reject();
}

} // namespace vessar::people
