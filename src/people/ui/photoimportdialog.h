#pragma once
// "Импорт фотографий": the JPEG files of a folder matched to people by their names and stored as
// their photos, documents or Dahua faces.
#include "people/photoimport.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vessar::people {

class PhotoImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit PhotoImportDialog(bool dahuaModule, QWidget* parent = nullptr);

    void listFiles();          // AdvDirectoryEdit1Change
    void onTargetChanged();    // ComboBox1Change
    void onFileDoubleClick();  // FileListBox1DblClick
    void onRun();              // AdvGlowButton1Click
    PhotoImportTarget target() const;
    PhotoMatchRule rule() const;

    QLineEdit* folder;          // AdvDirectoryEdit1
    QPushButton* folderButton;
    QComboBox* targetChoice;    // ComboBox1
    QRadioButton* rules[4];     // RadioButton1 .. RadioButton4
    QCheckBox* replace;         // CheckBox1
    QListWidget* files;         // FileListBox1
    QLabel* fileCount;          // "Файлов найдено:"
    QFrame* note;               // "Примечание:"
    QProgressBar* progress;
    QPushButton* runButton;     // AdvGlowButton1
    QPushButton* cancelButton;  // AdvGlowButton2
    QWidget* settingsPanel;
    QWidget* listPanel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QButtonGroup* m_rules;
};

} // namespace vessar::people
