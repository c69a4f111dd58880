#pragma once
// One command to the fire panel through the installation's server: a fresh TCP connection to the
// server's command port, one request line, the line "ok", then either the object list between two
// "*" lines or the panel's one-line answer. Everything runs on the caller's thread through the
// socket's signals, so the window stays responsive without a nested message loop.
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace vessar::integration {

class UnitronikClient : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        List,   // the object list: lines between "*" and "*", read for listMs after the "ok"
        Answer, // the first non-empty line, waited for answerMs after the "ok"
    };
    // How long each step may take (the server's own times by default).
    struct Timing {
        int lineMs = 3000;    // the connect and the "ok" line
        int listMs = 70000;   // the list after the "ok"
        int answerMs = 5500;  // the panel's answer after the "ok"
    };
    static Timing timing();
    static void setTiming(const Timing& t); // tests

    struct Outcome {
        // The Russian text of a failure ("ОШИБКА: ..."); empty on success.
        QString error;
        // List: the collected list text (empty when nothing came); Answer: the answer line
        // (empty when none came in time).
        QString text;
        bool failed() const { return !error.isEmpty(); }
    };

    explicit UnitronikClient(QObject* parent = nullptr);
    ~UnitronikClient() override;

    // Starts the command; finished() follows exactly once. A client runs one command at a time.
    void run(const QString& host, quint16 port, const QString& line, Kind kind);
    bool isRunning() const { return m_running; }

signals:
    void finished(const vessar::integration::UnitronikClient::Outcome& outcome);

private:
    enum class Step { Idle, Connecting, WaitingOk, Reading };
    void onConnected();
    void onReadyRead();
    void onLine(const QString& line);
    void onSocketError();
    void onStepTimeout();
    void finish(const QString& error);

    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    QString m_line;
    Kind m_kind = Kind::Answer;
    Step m_step = Step::Idle;
    bool m_running = false;
    bool m_listOpen = false;
    QString m_text;
};

} // namespace vessar::integration
