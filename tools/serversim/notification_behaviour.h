#pragma once
// The server's side of the notification rules for the simulator. updatesms reloads fb_ntf (the
// rules in force are kept here, and a reload can be made to fail); testsms decodes its two
// parameters (Base64 of cp1251 text: the recipients and the message), mails the message to every
// e-mail address through real SMTP (libcurl) to the configured mail server, and records a text
// message for every other recipient in the SMS log. Registered with the server (BehaviourHost::registerBehaviour).
#include "serversim/databaselink.h"
#include "serversim/simtypes.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace serversim {

struct SentSms {
    QString phone;
    QString text;
};

class NotificationBehaviour {
public:
    NotificationBehaviour(BehaviourHost& sim, const vessar::db::ConnectionParams& database);
    ~NotificationBehaviour();

    // Where the mail goes (the SMTP sink); without a port testsms refuses mail recipients.
    void setMailServer(const QString& host, quint16 port, const QString& from = QStringLiteral("server@vessar.local"));
    // The next updatesms fails with this error and keeps the rules it had.
    void refuseNextReload(const QString& error);

    // The ids of the rules read by the last successful updatesms, and how many reloads ran.
    QStringList loadedRules() const;
    int reloads() const;
    QList<SentSms> sms() const;

    // testsms's parameter decoding (Base64, cp1251).
    static QString DecodeParam(const QString& base64);
    // The recipients of a list typed by an operator: "," or ";" or blanks between them.
    static QStringList SplitRecipients(const QString& text);

private:
    Reply handle(const QString& command, const QJsonObject& request);
    Reply reload();
    Reply testMessage(const QJsonObject& request);
    QString sendMail(const QString& to, const QString& text);

    BehaviourHost& m_sim;
    int m_registration = 0;
    DatabaseLink m_db;
    mutable QMutex m_lock;
    QString m_mailHost = QStringLiteral("127.0.0.1");
    quint16 m_mailPort = 0;
    QString m_mailFrom;
    QStringList m_refusals;
    QStringList m_rules;
    int m_reloads = 0;
    QList<SentSms> m_sms;
};

} // namespace serversim
