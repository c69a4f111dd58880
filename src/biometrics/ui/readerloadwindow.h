#pragma once
// TForm54 "Загрузка отпечатков в считыватель": the two options, then the full load of one reader
// with a progress bar and a log. The load runs on a worker thread with its own database session;
// its log lines reach the window queued, so the window keeps painting.
#include "biometrics/readerload.h"
#include "biometrics/smartecreaders.h"

#include <QDialog>
#include <QMutex>
#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vessar::biometrics {

class BulkReaderLibrary;
class ReaderDevice;

class ReaderLoadWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReaderLoadWindow(QWidget* parent = nullptr);
    ~ReaderLoadWindow() override;

    // The reader of the grid row; false (after the message) when the device object cannot be made.
    bool prepare(const ReaderGridRow& row);
    void onStart();  // "Начать загрузку": the progress panel, then the timer's tick runs the load
    void runLoad();  // Timer1's first tick
    bool finished() const { return m_finished; }

    QLabel* readerLabel = nullptr;    // Label1
    QWidget* optionsPanel = nullptr;  // Panel2
    QCheckBox* guestKeysBox = nullptr;     // CheckBox1
    QCheckBox* withoutPrintsBox = nullptr; // CheckBox2
    QPushButton* startButton = nullptr;
    QWidget* progressPanel = nullptr; // Panel1
    QProgressBar* progress = nullptr; // AdvSmoothProgressBar1
    QListWidget* log = nullptr;       // ListBox1
    QTimer* timer = nullptr;          // Timer1

private:
    void addLine(const QString& line);
    // Worker output waits here and reaches the window in batches, one queued flush at a time, so
    // 10 000 log lines cost one layout per batch rather than one each.
    void post(const QString* line, int steps, int maximum);
    void flush();
    QMutex m_pendingLock;
    QStringList m_pendingLines;
    int m_pendingSteps = 0;
    int m_pendingMaximum = -1;
    bool m_flushPosted = false;
    LoadReader m_reader;
    std::unique_ptr<ReaderDevice> m_device;
    std::unique_ptr<BulkReaderLibrary> m_bulk;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace vessar::biometrics
