#include "access/newrecord.h"

#include "access/accessrefusal.h"
#include "access/timemoderules.h"
#include "platform/text/numbers.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"

namespace vessar::access {

void RefuseBlankName(const QString& name, const QString& message)
{
    if (QString(name).remove(QLatin1Char(' ')).isEmpty())
        throw AccessRefusal(message);
}

int AllocateCode(db::Session& s, const QString& codesSql, int limit, int maxCode, const QString& fullMessage)
{
    const db::Result r = session::DbQuery(s, codesSql);
    if (r.size() >= limit)
        throw AccessRefusal(fullMessage);
    QVector<int> used;
    for (int i = 0; i < r.size(); ++i)
        used.append(r.value(i, 0).toInt());
    return SmallestFreeCode(used, maxCode);
}

qint64 NewRecordId() { return text::TextToInt64(text::MakeTimeId()); }

QString QuotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

} // namespace vessar::access
