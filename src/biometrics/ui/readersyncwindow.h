#pragma once
// TForm55 "Синхронизация с биометрическими считывателями": one person brought up to date on every
// reader of the register, each step a log line with the time. Runs on a worker thread with its own
// database session as soon as the window shows.
#include <QDialog>
#include <QTime>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace vessar::biometrics {

class BulkReaderLibrary;
class ReaderDevice;

class ReaderSyncWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReaderSyncWindow(QWidget* parent = nullptr);
    ~ReaderSyncWindow() override;

    // False (after the message) when the device object cannot be made.
    bool prepare(const QString& personId);
    void runSync(); // Timer1's first tick
    bool finished() const { return m_finished; }

    // The clock of the log lines (tests set it).
    std::function<QTime()> now = [] { return QTime::currentTime(); };

    QLabel* personLabel = nullptr; // Label1 (hidden)
    QListWidget* log = nullptr;    // ListBox1
    QPushButton* closeButton = nullptr; // AdvGlowButton1
    QTimer* timer = nullptr;       // Timer1

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<ReaderDevice> m_device;
    std::unique_ptr<BulkReaderLibrary> m_bulk;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace vessar::biometrics
