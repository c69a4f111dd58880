#pragma once
// "Получить фотографию с терминала Hikvision" (TForm80) and "Получить отпечаток с терминала
// Hikvision" (TForm81): the server reads a face or a finger on the chosen terminal (getface,
// getfinger) and the dialog polls the task for up to 30 seconds. The face dialog shows the photo
// and hands it over on "Использовать данную фотографию"; the finger dialog closes with OK and
// its template text.
#include "biometrics/hikvisionterminals.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vessar::biometrics {

class TerminalTaskWait;

class TerminalCaptureDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Face, Finger };
    TerminalCaptureDialog(Kind kind, QWidget* parent = nullptr);

    const Kind kind;
    int finger = 1;               // TForm81: the finger, set by the caller (1 to 10)
    int timeoutMs = 30000;

    // The show: the result cleared, the terminals that can take this capture listed, the first
    // chosen. Throws DbError.
    void prepare();
    void onStart();               // "Начать"
    void onUsePhoto();            // "Использовать данную фотографию"

    // Results.
    QImage photo;                 // TForm80: the photo shown
    QString templateText;         // TForm81
    // TForm80: takes the photo when the operator uses it.
    std::function<void(const QImage& photo)> usePhoto;

    QWidget* panel;
    QComboBox* terminalBox;
    QPushButton* startButton;
    QLabel* preview;              // ImageEnView1 (face)
    QPushButton* useButton;       // face
    QLabel* arrows[10] = {};      // arr1 .. arr10 (finger)
    QProgressBar* progress;
    TerminalTaskWait* wait;
    QVector<CaptureTerminal> terminals;

    // Closed during a request: the request is dropped and the window's busy state ends with it.
    void reject() override;

private:
    void onResult(const QString& params);
    void endRequest();
};

} // namespace vessar::biometrics
