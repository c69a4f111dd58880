#pragma once
// A mail server stand-in on 127.0.0.1 for the simulator's outgoing notifications: it speaks
// enough SMTP for a real client (greeting, EHLO/HELO, MAIL, RCPT, DATA with dot-unstuffing,
// RSET, NOOP, QUIT) and records every accepted message with its envelope. It serves on a thread
// of its own, one connection at a time, so a blocking sender on any other thread reaches it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace serversim {

struct SinkMail {
    QString from;        // MAIL FROM address, without the angle brackets
    QStringList to;      // RCPT TO addresses
    QByteArray data;     // the message as sent, dots unstuffed, lines ended by CR LF
    // The part after the header block, read as UTF-8.
    QString body() const;
    // A header's value ("Subject"), encoded words of the form =?UTF-8?B?...?= decoded.
    QString header(const QString& name) const;
};

class SmtpSink {
public:
    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // Listens on 127.0.0.1:port (0: any free port). False with the reason when it cannot.
    bool start(quint16 port = 0, QString* error = nullptr);
    void stop();
    quint16 port() const;

    QList<SinkMail> mails() const;
    void clear();
    // Blocks until `count` messages were accepted in all, or the time is up.
    bool waitForMails(int count, int timeoutMs) const;
    // Called on the sink's thread for every accepted message (the demo prints them).
    void setOnMail(std::function<void(const SinkMail&)> onMail);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace serversim
