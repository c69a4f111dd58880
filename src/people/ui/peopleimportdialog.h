#pragma once
// "Импорт новых пользователей": a delimited text file read, its columns mapped to person fields
// on the example of one line, and every line added as a new employee or guest; the log of the
// run can be read at the end.
#include "people/peopleimport.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

class PeopleImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit PeopleImportDialog(QWidget* parent = nullptr);

    void svrename(const QStringList& propertyCaptions, bool dahuaModule);
    void onBrowse();            // Button1Click
    void loadFile(const QString& fileName);
    void onDelimiterChanged();  // RadioButton1Click, RadioButton2Click, Button4Click
    void onExampleChanged();    // SpinEdit1Change
    void onRun();               // Button2Click
    // The mapping as the run reads it (an empty cell is "Не импортировать").
    QVector<ImportTarget> mapping() const;
    void setTarget(int row, ImportTarget target);
    const QVector<vessar::text::CsvRecord>& records() const { return m_records; }
    // What the last run logged.
    const QStringList& lastLog() const { return m_log; }

    QLineEdit* fileName;        // Edit1
    QPushButton* browseButton;  // Button1
    QRadioButton* asEmployees;  // RadioButton3
    QRadioButton* asGuests;     // RadioButton4
    QRadioButton* tabChoice;    // RadioButton1
    QRadioButton* ownChoice;    // RadioButton2
    QLineEdit* delimiter;       // Edit2
    QGroupBox* mappingFrame;
    QSpinBox* exampleNumber;    // SpinEdit1
    QLabel* lineCount;          // "из" n
    vessar::ui::StringGrid* mappingGrid; // AdvStringGrid1
    QComboBox* departmentPolicy; // ComboBox1
    QComboBox* positionPolicy;   // ComboBox2
    QProgressBar* progress;
    QPushButton* runButton;     // Button2
    QPushButton* cancelButton;  // Button3

protected:
    void showEvent(QShowEvent* e) override;

private:
    QChar currentDelimiter() const;
    void readRecords();
    void rebuildMapping();
    void refreshValues();
    QVector<TargetChoice> m_choices;
    QString m_text;
    QVector<vessar::text::BadLine> m_badLines; // lines that do not read in the file's encoding
    QVector<vessar::text::CsvRecord> m_records;
    QStringList m_log;
    QString m_folder;
};

} // namespace vessar::people
