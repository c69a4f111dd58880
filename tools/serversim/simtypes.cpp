/*
 * Builds the reply and task script values that tests and behaviours hand to the simulator. The
 * JSON replies are serialised here and pass through the raw form, so a reply carries finished
 * bytes whatever made it.
 */
#include "serversim/simtypes.h"

#include <QJsonDocument>

namespace serversim {

// ---- Reply and TaskScript -------------------------------------------------------------------

Reply Reply::ok(const QString& answer, const QJsonArray& params)
{
    QJsonObject o;
    o.insert(QStringLiteral("success"), 1);
    o.insert(QStringLiteral("answer"), answer);
    o.insert(QStringLiteral("params"), params);
    return raw(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

Reply Reply::ok(const QString& answer, const QStringList& params)
{
    // The array type selects the other overload, which does the serialising; each text becomes a
    // JSON string.
    return ok(answer, QJsonArray::fromStringList(params));
}

Reply Reply::fail(const QString& error)
{
    QJsonObject o;
    o.insert(QStringLiteral("success"), 0);
    o.insert(QStringLiteral("error"), error);
    return raw(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

Reply Reply::raw(const QByteArray& body)
{
    Reply r;
    r.kind = Kind::Body;
    r.body = body;
    return r;
}

Reply Reply::withStatus(int code) const
{
    // Works on a copy, so the reply it is called on keeps its status.
    Reply r = *this;
    r.status = code;
    return r;
}

Reply Reply::silent()
{
    Reply r;
    r.kind = Kind::Silent;
    return r;
}

Reply Reply::broken()
{
    Reply r;
    r.kind = Kind::Broken;
    // Breaks off inside the answer string, so what arrives cannot parse as JSON.
    r.body = QByteArrayLiteral("{\"success\":1,\"answer\":\"");
    return r;
}

TaskScript TaskScript::success(const QStringList& states, const QString& result, const QString& end)
{
    TaskScript t;
    t.states = states;
    t.end = end;
    t.result = result;
    return t;
}

TaskScript TaskScript::failure(const QStringList& states, const QString& code)
{
    TaskScript t;
    t.states = states;
    t.end = QStringLiteral("error");
    t.result = code;
    return t;
}

TaskScript TaskScript::never(const QString& state)
{
    TaskScript t;
    t.states = QStringList{state};
    // With this set, the default end is not reached.
    t.endless = true;
    return t;
}

} // namespace serversim
