#pragma once
// "Экспорт пользователей (с учётом фильтра)": the people the users table selects written to an
// Excel workbook, a Word table or a delimited text file, with the fields the operator ticks.
#include "people/peopleexport.h"
#include "people/userfilters.h"
#include "people/ui/peoplework.h"

#include <memory>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vessar::people {

class PeopleExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit PeopleExportDialog(QWidget* parent = nullptr);

    // The selection of the users table at the moment of the run.
    std::function<SqlConditions()> conditions;

    void svrename(const QStringList& propertyCaptions);
    void showDelimiter();   // ComboBox1Change
    void onTab();           // RadioButton1Click
    void onOwnDelimiter();  // RadioButton2Click
    void tickAll(bool on);  // AdvGlowButton58Click / AdvGlowButton69Click
    void onRun();           // AdvGlowButton3Click
    void resetState();      // what showing the window does
    // Closing: refused while a run goes on (its panel's "Отмена" stops it).
    void reject() override;

    QCheckBox* fieldBoxes[20];
    QGroupBox* fieldFrame;
    QGroupBox* formatFrame;
    QComboBox* format;       // ComboBox1
    QRadioButton* tabChoice; // RadioButton1
    QRadioButton* ownChoice; // RadioButton2
    QLineEdit* delimiter;    // Edit1
    QProgressBar* progress;  // ProgressBar1
    QPushButton* runButton;  // AdvGlowButton3
    QPushButton* cancelButton; // Button2

protected:
    void showEvent(QShowEvent* e) override;

private:
    QVector<int> tickedFields() const;
    void runText();
    void runTable();
    void setBusy(bool busy);
    // Starts a run's work as this window's job; its end shows the summary (or the error).
    void startRun(const std::shared_ptr<ExportSummary>& summary, PeopleJobWork work);
    ExportRequest makeRequest(const QVector<int>& fields, const QString& file) const;
    // The end of a run: the error, or the box with the count and the time.
    void finish(const QString& error, const ExportSummary& summary, qint64 ms);
};

} // namespace vessar::people
