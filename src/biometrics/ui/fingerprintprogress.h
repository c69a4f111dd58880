#pragma once
// TForm53: the borderless window that counts the placings of the finger during an enrolment and
// ends with 1 (captured), 2 (cancelled) or 5 (failed). It polls the events of the reader or the
// scanner on its timer; each event is handled on the window's own thread.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace vessar::biometrics {

class FingerprintProgress : public QDialog {
    Q_OBJECT
public:
    enum Result { Captured = 1, Cancelled = 2, Failed = 5 };
    explicit FingerprintProgress(QWidget* parent = nullptr);

    // The event source: called on every tick until it returns false (no event pending).
    std::function<bool()> pollOnce;
    void pollEvents();

    // The events.
    void onReaderFeature();                      // count; the 3rd and 6th placing end it with 1
    void onReaderEnrolled(int actionResult);     // 0: 1, otherwise 5
    void onScannerTouching();                    // count
    void onScannerEnrolled(bool ok, const QString& templ); // 1 with the template, or 5
    void onCancel();                             // "Отмена"
    // The window closed (Esc, its frame's close) is "Отмена" too: the enrolment ends cancelled,
    // never as if a finger had been taken.
    void reject() override;
    QString capturedTemplate() const;            // Label3
    int counter() const;

    QLabel* promptLabel = nullptr;  // Label1
    QLabel* counterLabel = nullptr; // Label2
    QLabel* templLabel = nullptr;   // Label3 (hidden)
    QPushButton* cancelButton = nullptr;
    QTimer* timer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void count();
    void setFrameStyle();
    bool m_ended = false;
    void end(int result);
};

} // namespace vessar::biometrics
