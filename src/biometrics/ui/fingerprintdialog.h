#pragma once
// TForm52 "Добавление отпечатка": the network OV9 readers and "USB считыватель"; "Начать
// сканирование" captures the chosen finger on the chosen device through TForm53. Closes with OK
// when a template was captured (key).
#include "biometrics/smartecreaders.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vessar::biometrics {

class FingerprintProgress;

class FingerprintDialog : public QDialog {
    Q_OBJECT
public:
    explicit FingerprintDialog(QWidget* parent = nullptr);

    // The choices: the OV9 readers by name, then "USB считыватель"; the first one selected.
    void prepare(int fingerIndex, const QVector<ReaderChoice>& readers);
    void onScan(); // AdvGlowButton1
    QString capturedTemplate() const;

    QComboBox* choices = nullptr;  // ComboBox1
    QLineEdit* key = nullptr;      // key (hidden)
    QPushButton* scanButton = nullptr;
    int fingerIndex = 0;           // FingerIndex

private:
    void scanWithUsb();
    void scanWithReader(const ReaderChoice& reader);
    QVector<ReaderChoice> m_readers; // Tbiord, parallel to the network choices
};

} // namespace vessar::biometrics
