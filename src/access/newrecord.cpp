/*
 * Checks names before a save and adds rows under a code that no other row shares. The add runs in
 * two stages: a first transaction inserts and commits the row, then a loop locks the table and
 * moves the row until its code is unique. Refusals leave as exceptions, so callers must be ready
 * for AccessRefusal as well as database errors.
 */
#include "access/newrecord.h"

#include "access/accessrefusal.h"
#include "access/log.h"
#include "access/timemoderules.h"
#include "platform/text/numbers.h"
#include "platform/text/storabletext.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"

namespace vessar::access {

namespace {
// The name columns of modes, schedules, schemes and zones.
constexpr int kAccessNameLimit = 255;
} // namespace

void RefuseUnfitName(const QString& name, const QString& blankMessage, const QString& fieldCaption)
{
    if (QString(name).remove(QLatin1Char(' ')).isEmpty())
        throw AccessRefusal(blankMessage);
    if (const QString why = text::StorableTextError(name, fieldCaption, kAccessNameLimit); !why.isEmpty())
        throw AccessRefusal(why);
}

namespace {

// A lock met a concurrent transaction's lock or change: Firebird's "deadlock" and "update conflicts
// with concurrent update" (the transaction is waited for, then refused).
bool isConcurrentChange(const db::DbError& e)
{
    return e.hasCode(335544336) || e.hasCode(335544451) || e.hasCode(335544345) || e.hasCode(335544878);
}

constexpr int kSettleAttempts = 100;

} // namespace

int InsertWithFreeCode(db::Session& s, const QString& table, qint64 id, int limit, int maxCode, const QString& fullMessage,
                       const std::function<void(int code)>& insert)
{
    int code = 0;
    {
        // The block ends this transaction before settling starts; the row must be committed for a
        // concurrent add to see it.
        db::Transaction tr(s);
        const db::Result r = session::DbQuery(s, QStringLiteral("SELECT id2 FROM %1 ORDER BY id2").arg(table));
        if (r.size() >= limit)
            throw AccessRefusal(fullMessage);
        QVector<int> used;
        for (int i = 0; i < r.size(); ++i)
            used.append(r.value(i, 0).toInt());
        code = SmallestFreeCode(used, maxCode);
        insert(code);
        tr.commit();
    }
    // A move does not end the loop: the code is returned only after a locked read that shows no
    // clash.
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction tr(s);
            const db::Result r = session::DbQuery(s, QStringLiteral("SELECT id,id2 FROM %1 WITH LOCK").arg(table));
            QVector<int> others;
            bool clash = false;
            for (int i = 0; i < r.size(); ++i) {
                if (r.value(i, 0).toLongLong() == id)
                    continue;
                // The row's own code is left out, otherwise it would always clash with itself.
                others.append(r.value(i, 1).toInt());
                clash = clash || others.last() == code;
            }
            if (!clash) {
                tr.commit();
                return code;
            }
            code = SmallestFreeCode(others, maxCode);
            // The limit is compared with the other rows only, so with a limit of 100 the row goes
            // when 100 others exist. A code of 0 means none is free.
            if (code == 0 || others.size() >= limit) {
                // The concurrent adds filled the table: this one gives its row up.
                session::DbExec(s, QStringLiteral("DELETE FROM %1 WHERE id=:id").arg(table), {{QStringLiteral("id"), id}});
                // Committed before the throw, or the delete would be rolled back with the
                // transaction.
                tr.commit();
                throw AccessRefusal(fullMessage);
            }
            session::DbExec(s, QStringLiteral("UPDATE %1 SET id2=:code WHERE id=:id").arg(table),
                            {{QStringLiteral("code"), code}, {QStringLiteral("id"), id}});
            tr.commit();
            qCInfo(lcAccess) << "code of" << table << "row" << id << "moved to" << code << "after a concurrent add";
        } catch (const db::DbError& e) {
            // A concurrent change starts another round on fresh data; other errors, and a conflict
            // from the hundredth round on, go to the caller.
            if (!isConcurrentChange(e) || attempt >= kSettleAttempts)
                throw;
        }
    }
}

void RefuseIfGone(long long affectedRows, const QString& message)
{
    if (affectedRows <= 0)
        throw AccessRecordGone(message);
}

qint64 NewRecordId() { return text::TextToInt64(text::MakeTimeId()); }

QString QuotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

} // namespace vessar::access
