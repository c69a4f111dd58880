/*
 * Turns a delimited text file into an import request. loadFile decodes the file into m_text,
 * readRecords splits that text by the current delimiter, and rebuildMapping makes one grid row
 * with a combo box for each field of the example record. A change of delimiter splits the kept
 * text again without reading the file. onRun collects the boxes into a mapping, has it checked,
 * runs the import and then reports the count and offers the log. Showing the dialog resets this
 * state, so a file has to be loaded after it is shown.
 */
#include "people/ui/peopleimportdialog.h"

#include "mainwindow/ui/xmlviewerdialog.h"
#include "people/log.h"
#include "people/peopleservice.h"
#include "people/ui/peoplework.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/sessionstate.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::people {

PeopleImportDialog::PeopleImportDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Импорт новых пользователей"));
    resize(640, 600);
    auto* v = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Имя файла:"), this));
    fileName = new QLineEdit(this);
    fileName->setObjectName(QStringLiteral("Edit1"));
    fileName->setReadOnly(true);
    browseButton = new QPushButton(QStringLiteral("Обзор..."), this);
    browseButton->setObjectName(QStringLiteral("Button1"));
    fileRow->addWidget(fileName, 1);
    fileRow->addWidget(browseButton);
    v->addLayout(fileRow);

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("Импортировать пользователей как:"), this));
    asEmployees = new QRadioButton(QStringLiteral("сотрудников"), this);
    asEmployees->setObjectName(QStringLiteral("RadioButton3"));
    asGuests = new QRadioButton(QStringLiteral("гостей"), this);
    asGuests->setObjectName(QStringLiteral("RadioButton4"));
    asEmployees->setChecked(true);
    // The delimiter radio buttons live in sepFrame and so exclude each other separately from this
    // pair.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(asEmployees);
    kinds->addButton(asGuests);
    kindRow->addWidget(asEmployees);
    kindRow->addWidget(asGuests);
    kindRow->addStretch(1);
    v->addLayout(kindRow);

    auto* sepFrame = new QGroupBox(QStringLiteral(" Разделитель полей "), this);
    auto* sepRow = new QHBoxLayout(sepFrame);
    tabChoice = new QRadioButton(QStringLiteral("Знак табуляции"), sepFrame);
    tabChoice->setObjectName(QStringLiteral("RadioButton1"));
    ownChoice = new QRadioButton(QStringLiteral("Текст:"), sepFrame);
    ownChoice->setObjectName(QStringLiteral("RadioButton2"));
    delimiter = new QLineEdit(sepFrame);
    delimiter->setObjectName(QStringLiteral("Edit2"));
    // currentDelimiter reads a single character, so the field takes no more than that.
    delimiter->setMaxLength(1);
    delimiter->setFixedWidth(40);
    sepRow->addWidget(tabChoice);
    sepRow->addWidget(ownChoice);
    sepRow->addWidget(delimiter);
    sepRow->addStretch(1);
    v->addWidget(sepFrame);

    mappingFrame = new QGroupBox(QStringLiteral(" Сопоставление полей "), this);
    auto* m = new QVBoxLayout(mappingFrame);
    auto* exampleRow = new QHBoxLayout;
    exampleRow->addWidget(new QLabel(QStringLiteral("Сопоставить на примере строки №"), mappingFrame));
    exampleNumber = new QSpinBox(mappingFrame);
    exampleNumber->setObjectName(QStringLiteral("SpinEdit1"));
    exampleRow->addWidget(exampleNumber);
    exampleRow->addWidget(new QLabel(QStringLiteral("из"), mappingFrame));
    lineCount = new QLabel(QStringLiteral("0"), mappingFrame);
    lineCount->setObjectName(QStringLiteral("Label5"));
    exampleRow->addWidget(lineCount);
    exampleRow->addStretch(1);
    m->addLayout(exampleRow);
    mappingGrid = new vessar::ui::StringGrid(mappingFrame);
    mappingGrid->setObjectName(QStringLiteral("AdvStringGrid1"));
    mappingGrid->SetHeaders({QStringLiteral("Поле в БД"), QStringLiteral("Значение поля в файле")});
    mappingGrid->SetColWidth(0, 260);
    mappingGrid->SetStretchLastColumn(true);
    m->addWidget(mappingGrid, 1);
    v->addWidget(mappingFrame, 1);

    auto* policies = new QFormLayout;
    departmentPolicy = new QComboBox(this);
    departmentPolicy->setObjectName(QStringLiteral("ComboBox1"));
    departmentPolicy->addItems({QStringLiteral("пропустить пользователя"), QStringLiteral("добавить пользователя без подразделения")});
    positionPolicy = new QComboBox(this);
    positionPolicy->setObjectName(QStringLiteral("ComboBox2"));
    positionPolicy->addItems({QStringLiteral("пропустить пользователя"), QStringLiteral("добавить пользователя без должности"),
                              QStringLiteral("создать должность в БД и добавить пользователя")});
    policies->addRow(QStringLiteral("Если указанное подразделение не найдено в БД:"), departmentPolicy);
    policies->addRow(QStringLiteral("Если указанная должность не найдена в БД:"), positionPolicy);
    v->addLayout(policies);

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("ProgressBar1"));
    progress->setValue(0);
    v->addWidget(progress);
    auto* buttons = new QHBoxLayout;
    runButton = new QPushButton(QStringLiteral("Выполнить"), this);
    runButton->setObjectName(QStringLiteral("Button2"));
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("Button3"));
    buttons->addStretch(1);
    buttons->addWidget(runButton);
    buttons->addWidget(cancelButton);
    v->addLayout(buttons);

    connect(browseButton, &QPushButton::clicked, this, [this] { onBrowse(); });
    // clicked comes from the operator's press and not from setChecked, so the reset in showEvent
    // does not start a new split.
    connect(tabChoice, &QRadioButton::clicked, this, [this] {
        delimiter->setEnabled(false);
        onDelimiterChanged();
    });
    connect(ownChoice, &QRadioButton::clicked, this, [this] {
        delimiter->setEnabled(true);
        onDelimiterChanged();
    });
    // textEdited, unlike textChanged, stays silent on setText; showEvent can put the comma back
    // without causing a split.
    connect(delimiter, &QLineEdit::textEdited, this, [this] { onDelimiterChanged(); });
    // valueChanged also fires when code sets the value, which is why the code that resets the spin
    // box blocks its signals.
    connect(exampleNumber, &QSpinBox::valueChanged, this, [this] { onExampleChanged(); });
    connect(runButton, &QPushButton::clicked, this, [this] { onRun(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    svrename(PropertyCaptions(), vessar::session::state().workstation().ModuleDahua);
}

// rebuildMapping copies these choices into the combo boxes, so boxes already in the grid keep the
// old captions until the mapping is rebuilt. The list must not be empty by then, because its first
// entry is the default of each row.
void PeopleImportDialog::svrename(const QStringList& propertyCaptions, bool dahuaModule)
{
    m_choices = ImportTargetChoices(propertyCaptions, dahuaModule);
}

// Runs before the window appears. The log of the last run is left alone, so lastLog still answers
// after the dialog is shown again.
void PeopleImportDialog::showEvent(QShowEvent* e)
{
    // Everything but the kind of people starts anew.
    fileName->clear();
    m_text.clear();
    m_badLines.clear();
    m_records.clear();
    tabChoice->setChecked(true);
    delimiter->setText(QStringLiteral(","));
    delimiter->setEnabled(false);
    mappingFrame->setEnabled(false);
    mappingGrid->Clear();
    exampleNumber->blockSignals(true);
    exampleNumber->setRange(1, 1);
    exampleNumber->setValue(1);
    exampleNumber->blockSignals(false);
    lineCount->setText(QStringLiteral("0"));
    departmentPolicy->setCurrentIndex(0);
    positionPolicy->setCurrentIndex(0);
    progress->setValue(0);
    QDialog::showEvent(e);
}

// A null character means that the own delimiter is chosen but its field is empty. Callers test for
// it before splitting: "Текст:" with ";" gives ';', with nothing typed gives null.
QChar PeopleImportDialog::currentDelimiter() const
{
    if (ownChoice->isChecked())
        return delimiter->text().isEmpty() ? QChar() : delimiter->text().at(0);
    return QLatin1Char('\t');
}

void PeopleImportDialog::onBrowse()
{
    const QString file = vessar::ui::openFileName(QStringLiteral("Открыть"), {}, QStringLiteral("Текстовые документы (*.txt *.csv);;Текстовые документы (*.txt);;Файлы CSV (*.csv)"), this);
    if (file.isEmpty())
        return;
    fileName->setText(file);
    // A name that does not exist is shown in the field but not loaded.
    if (!QFileInfo::exists(file))
        return;
    loadFile(file);
}

// Decodes the whole file before touching m_text, so a file that cannot be read or decoded leaves
// the text and records of the previous one in place.
void PeopleImportDialog::loadFile(const QString& file)
{
    fileName->setText(file);
    QFile f(file);
    vessar::text::DecodedText decoded;
    if (!f.open(QIODevice::ReadOnly))
        decoded.error = f.errorString();
    else
        decoded = ReadImportText(f.readAll());
    // readAll returns what it got even when reading breaks off, so the device error is asked for
    // separately. A decoding error already found takes precedence.
    if (f.error() != QFileDevice::NoError && decoded.error.isEmpty())
        decoded.error = f.errorString();
    if (!decoded.error.isEmpty()) {
        // One message for the file, not one per line.
        vessar::ui::error(QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(file, decoded.error), this);
        return;
    }
    // Made after the error message, so that box does not appear under the wait cursor.
    vessar::ui::WaitCursor wait;
    m_text = decoded.text;
    m_badLines = decoded.badLines;
    m_folder = QFileInfo(file).absolutePath();
    readRecords();
    // Without records the mapping grid is not rebuilt; onRun stops on the empty list as well.
    if (m_records.isEmpty())
        return;
    mappingFrame->setEnabled(true);
    rebuildMapping();
}

// Splits m_text again and fits the example number to the new record count. With 4 records and 7 in
// the box, the range becomes 1 to 4 and the value 4; with no records both ends are 1. The mapping
// grid still has the old rows afterwards, so callers follow with rebuildMapping.
void PeopleImportDialog::readRecords()
{
    m_records = currentDelimiter().isNull() ? QVector<vessar::text::CsvRecord>{} : ReadImportRecords(m_text, currentDelimiter(), m_badLines);
    // Narrowing the range can change the value. Without the block, onExampleChanged would write
    // the new record into rows built for the old one.
    exampleNumber->blockSignals(true);
    exampleNumber->setRange(1, std::max(1, int(m_records.size())));
    exampleNumber->setValue(std::min(exampleNumber->value(), std::max(1, int(m_records.size()))));
    exampleNumber->blockSignals(false);
    lineCount->setText(QString::number(m_records.size()));
}

void PeopleImportDialog::onDelimiterChanged()
{
    // While the own delimiter is empty, the records and mapping made with the previous one stay.
    if (m_text.isEmpty() || currentDelimiter().isNull())
        return;
    readRecords();
    rebuildMapping();
}

// Makes the rows anew from the example record, which discards the targets chosen before. Grid row
// 0 is the header while the model counts data rows from 0: a record of 4 fields gives RowCount 5,
// and field 1 sits in grid row 1, model row 0.
void PeopleImportDialog::rebuildMapping()
{
    // value() gives an empty record when the number is out of range, and the lower bound of 1 then
    // leaves one blank row.
    const int rows = std::max(1, int(m_records.value(exampleNumber->value() - 1).fields.size()));
    mappingGrid->Clear();
    mappingGrid->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        auto* box = new QComboBox(mappingGrid);
        box->setObjectName(QStringLiteral("target%1").arg(r));
        for (const TargetChoice& c : m_choices)
            box->addItem(c.caption, int(c.target));
        // The view takes ownership of the box. Its item data carries the target, which mapping and
        // setTarget use in place of the caption.
        mappingGrid->setIndexWidget(mappingGrid->model()->index(r - 1, 0), box);
        // The box lies over the cell, so the cell text has to be kept in step by hand. The first
        // caption is written here because the box already took index 0 while being filled, before
        // the connection below existed.
        mappingGrid->SetCells(0, r, m_choices.first().caption);
        connect(box, &QComboBox::currentIndexChanged, mappingGrid, [this, box, r] {
            mappingGrid->SetCells(0, r, box->currentText());
        });
    }
    refreshValues();
}

// The number of rows stays as rebuildMapping set it. An example line with fewer fields leaves the
// remaining cells empty; one with more shows its first fields.
void PeopleImportDialog::refreshValues()
{
    const QStringList fields = m_records.value(exampleNumber->value() - 1).fields;
    for (int r = 1; r < mappingGrid->RowCount(); ++r)
        mappingGrid->SetCells(1, r, fields.value(r - 1));
}

void PeopleImportDialog::onExampleChanged()
{
    if (!m_records.isEmpty())
        refreshValues();
}

// Works through the box, so the cell text follows by its signal. A target that is not among the
// choices gives index -1 and leaves the box without a selection.
void PeopleImportDialog::setTarget(int row, ImportTarget target)
{
    if (auto* box = qobject_cast<QComboBox*>(mappingGrid->indexWidget(mappingGrid->model()->index(row - 1, 0))))
        box->setCurrentIndex(box->findData(int(target)));
}

// Entry i of the result belongs to field i of the records: grid row 3 becomes entry 2. A row
// without a box counts as None.
QVector<ImportTarget> PeopleImportDialog::mapping() const
{
    QVector<ImportTarget> list;
    for (int r = 1; r < mappingGrid->RowCount(); ++r) {
        const auto* box = qobject_cast<QComboBox*>(mappingGrid->indexWidget(mappingGrid->model()->index(r - 1, 0)));
        list << (box ? ImportTarget(box->currentData().toInt()) : ImportTarget::None);
    }
    return list;
}

void PeopleImportDialog::onRun()
{
    // A RowCount below 2 means that there is nothing but the header.
    if (mappingGrid->RowCount() < 2 || m_records.isEmpty())
        return;
    const QVector<ImportTarget> map = mapping();
    if (const QString why = MappingError(map); !why.isEmpty()) {
        vessar::ui::message(why, QStringLiteral("Ошибка импорта"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
        return;
    }
    ImportRequest request;
    request.records = m_records;
    request.mapping = map;
    request.guests = asGuests->isChecked();
    request.departmentPolicy = departmentPolicy->currentIndex() == 1 ? DepartmentPolicy::WithoutDepartment : DepartmentPolicy::Skip;
    // The combo index is cast directly, so the order of the three items must match the values of
    // PositionPolicy.
    request.positionPolicy = PositionPolicy(positionPolicy->currentIndex());
    request.folder = m_folder;

    vessar::ui::WaitCursor wait;
    // Keeps the operator from changing the file or mapping, or starting a second run, while the
    // work goes on.
    setEnabled(false);
    progress->setRange(0, int(m_records.size()));
    ImportResult result;
    // The lambdas refer to the local request and result, so the work must have ended when this
    // call returns. The import puts its running count into the atomic, and the second callback
    // brings a count to the bar.
    const QString failure = RunPeopleWork(
        QStringLiteral("Не все пользователи импортированы"), [&](vessar::db::Session& main, vessar::db::Session& image, std::atomic<int>& done) {
            result = RunPeopleImport(main, image, request, [&done](int n) { done.store(n); });
        },
        [this](int n) { progress->setValue(n); });
    setEnabled(true);
    m_log = result.log;
    // A failure of the surrounding work outranks the error that the import itself reported.
    const QString error = failure.isEmpty() ? result.error : failure;
    auto showLog = [this] {
        auto* viewer = vessar::mainwindow::XmlViewerDialog::instance(this);
        // show() does nothing on a window that is already visible, so an open viewer is closed
        // first.
        if (viewer->isVisible())
            viewer->close();
        viewer->setWindowTitle(QStringLiteral("Просмотр журнала"));
        viewer->viewKind = QStringLiteral("txt");
        viewer->viewText = m_log.join(QLatin1Char('\n'));
        viewer->show();
    };
    if (!error.isEmpty()) {
        // What was stored before the failure stays; its log is offered all the same.
        if (vessar::ui::message(QStringLiteral("Импорт прерван.\n%1\nДобавлено пользователей: %2\n\nПоказать журнал импорта?")
                                    .arg(error)
                                    .arg(result.added),
                                QStringLiteral("Ошибка импорта"), vessar::ui::Icon::Critical,
                                {vessar::ui::Button::Yes, vessar::ui::Button::No}, vessar::ui::Button::Yes, this)
            == vessar::ui::Button::Yes)
            showLog();
        // With at least one person stored the caller must learn of the change, so the dialog ends
        // as accepted. With none it stays open for another try.
        if (result.added > 0)
            accept();
        return;
    }
    if (vessar::ui::message(QStringLiteral("Импорт успешно выполнен.\nДобавлено пользователей: %1\n\nПоказать журнал импорта?")
                                .arg(result.added),
                            QStringLiteral("Импорт завершен"), vessar::ui::Icon::Information,
                            {vessar::ui::Button::Yes, vessar::ui::Button::No}, vessar::ui::Button::Yes, this)
        == vessar::ui::Button::Yes)
        showLog();
    accept();
}

} // namespace vessar::people
