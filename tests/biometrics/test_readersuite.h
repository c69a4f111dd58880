#pragma once
// The fingerprint-reader tests: the session on fresh databases, the simulated provider loaded from
// the build folder (client.conf's ReaderProvider pointed at it) and reset for every test, and small
// helpers that script the simulated readers and read their stores back.
#include "people/registersuite.h"
#include "session/clientconfig.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>

namespace readertest {

inline QString SimPath(const char* name = "libreadersim.so")
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QLatin1String(name);
}

inline QJsonObject Sim(const QJsonObject& command)
{
    static QLibrary lib(SimPath());
    using Control = const char* (*)(const char*);
    static auto control = reinterpret_cast<Control>(lib.resolve("readersim_control"));
    if (!control)
        throw std::runtime_error("readersim_control not found: " + lib.errorString().toStdString());
    return QJsonDocument::fromJson(control(QJsonDocument(command).toJson(QJsonDocument::Compact).constData())).object();
}

inline void AddReader(const QString& ip, int port = 4370, const QJsonObject& options = {})
{
    Sim({{"op", "addReader"}, {"ip", ip}, {"port", port}, {"options", options}});
}
inline QJsonObject ReaderState(const QString& ip, int port = 4370)
{
    return Sim({{"op", "state"}, {"ip", ip}, {"port", port}});
}
inline void Fail(const QString& ip, const QString& what, int count = -1, int port = 4370)
{
    Sim({{"op", "fail"}, {"ip", ip}, {"port", port}, {"what", what}, {"count", count}});
}
// The records of a bulk table as "field=value" lists joined by ";", in stored order.
inline QStringList TableRows(const QJsonObject& state, const QString& table)
{
    QStringList out;
    for (const auto& row : state["tables"].toObject()[table].toArray()) {
        QStringList f;
        const QJsonObject o = row.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            f << it.key() + "=" + it.value().toString();
        out << f.join(";");
    }
    return out;
}
// Device-object users as "user:name:card".
inline QStringList Users(const QJsonObject& state)
{
    QStringList out;
    for (const auto& u : state["users"].toArray()) {
        const QJsonObject o = u.toObject();
        out << o["user"].toString() + ":" + o["name"].toString() + ":" + o["card"].toString();
    }
    return out;
}

class ReaderSuite : public peopletest::RegisterSuite {
protected:
    static void OpenReaders(std::initializer_list<const char*> emptiedTables)
    {
        OpenSession(emptiedTables);
        vessar::session::state().workstation() = {};
        vessar::session::clientConfig().readerProvider = SimPath();
        Sim({{"op", "reset"}});
    }
    static void Exec(const QString& sql, const vessar::db::Params& params = {})
    {
        vessar::session::DbExec(vessar::session::pFIBDatabase1(), sql, params);
    }
    static vessar::db::Session& Db() { return vessar::session::pFIBDatabase1(); }
};

} // namespace readertest
