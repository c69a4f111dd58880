#include "keys/keybatch.h"

#include "devices/changequeue.h"
#include "devices/controllers.h"
#include "keys/keyblockrun.h"
#include "keys/keychanges.h"
#include "keys/keyrunlog.h"
#include "keys/keymodel.h"
#include "keys/keytablequery.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "session/sessionstate.h"
#include "platform/db/idlist.h"
#include "platform/db/operatorerror.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace vessar::keys {

using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbExec;
using vessar::session::DbQuery;

namespace {

constexpr qint64 kNoKey = -1; // 18446744073709551615 is no key number

// The number of an all-digits text; nothing for 0, the reserved top value and
// longer numbers.
std::optional<qint64> keyNumber(const QString& digits)
{
    try {
        const qint64 id = text::TextToUid(digits);
        if (id == 0 || id == kNoKey)
            return std::nullopt;
        return id;
    } catch (const text::ConversionError&) {
        return std::nullopt; // more than 64 bits
    }
}

// The key rows of a block, in list order, by one INSERT ... SELECT per run of rows: the numbers
// and the hexadecimal and facility-card texts of the rows, the rest the same for every key.
void writeKeyRows(Session& db, const QVector<BatchKeyRow>& rows, const QVector<int>& block, const BatchRequest& request,
                  const QString& comment)
{
    QStringList hex, uid;
    for (const int i : block) {
        const qint64 id = rows[i].id;
        hex << KeyInHex(id);
        // The facility-card text only for keys that have one (without that view no key has one).
        if (request.wiegandView)
            uid << (quint64(id) <= 16777215u ? text::KeyToWiegandText(text::UidToText(id)) : QString());
    }
    db::InTextChunks(0, block.size(), [&](qsizetype i) { return std::max(hex[i].size(), uid.value(i).size()); },
        [&](qsizetype from, qsizetype to) {
            QVector<QVector<qint64>> numbers;
            for (qsizetype i = from; i < to; ++i)
                numbers.append(QVector<qint64> {rows[block[i]].id});
            QVector<QStringList> texts {hex.mid(from, to - from)};
            if (request.wiegandView)
                texts.append(uid.mid(from, to - from));
            // Each parameter once in a statement: the two dates are two parameters.
            db::Params p {{QStringLiteral("expd"), NoDate()},
                {QStringLiteral("gdate"), NoDate()},
                {QStringLiteral("descr"), comment},
                {QStringLiteral("guest"), request.guest ? 1 : 0},
                {QStringLiteral("guest2"), request.guest ? 1 : 0},
                {QStringLiteral("odo"), request.guest ? request.schemes.front() : qint64(0)}};
            DbExec(db,
                QStringLiteral("INSERT INTO fb_KEY (uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag2,flag3,flag4,odo,id) "
                               "SELECT %2,CAST(:expd AS DATE),0,CAST(:gdate AS DATE),1,0,CAST(:descr AS VARCHAR(%1)),T1,-1,0,"
                               "CAST(:guest AS SMALLINT),CAST(:guest2 AS SMALLINT),CAST(:odo AS BIGINT),C1 FROM (")
                        .arg(std::max<qsizetype>(1, comment.size()))
                        .arg(request.wiegandView ? QStringLiteral("T2") : QStringLiteral("''"))
                    + db::RowsTable(numbers, texts, p) + QStringLiteral(") ORDER BY N"),
                p);
        });
}

// The scheme rows of a block's guest keys: per key, one row per scheme in the list's order.
void writeSchemeRows(Session& db, const QVector<BatchKeyRow>& rows, const QVector<int>& block, const QList<qint64>& schemes)
{
    QVector<QVector<qint64>> pairs;
    const auto write = [&] {
        if (!pairs.isEmpty())
            DbExec(db, QStringLiteral("INSERT INTO fb_gkey_odo (odo,keyid) SELECT C1,C2 FROM (") + db::NumberRowsTable(pairs)
                    + QStringLiteral(") ORDER BY N"));
        pairs.clear();
    };
    for (const int i : block)
        for (const qint64 scheme : schemes) {
            pairs.append({scheme, rows[i].id});
            if (pairs.size() == db::kMaxNumberRows)
                write();
        }
    write();
}

} // namespace

int BatchKeyList::tickedCount() const
{
    int n = 0;
    for (const BatchKeyRow& r : m_rows)
        n += r.ticked ? 1 : 0;
    return n;
}

bool BatchKeyList::contains(qint64 id) const
{
    for (const BatchKeyRow& r : m_rows)
        if (r.id == id)
            return true;
    return false;
}

bool BatchKeyList::append(qint64 id, const QString& time, const QString& shown)
{
    if (contains(id))
        return false;
    m_rows.append(BatchKeyRow {false, time, shown, id});
    return true;
}

void BatchKeyList::setAllTicked(bool ticked)
{
    for (BatchKeyRow& r : m_rows)
        r.ticked = ticked;
}

void BatchKeyList::keepUnticked()
{
    QVector<BatchKeyRow> kept;
    for (const BatchKeyRow& r : m_rows)
        if (!r.ticked)
            kept.append(r);
    m_rows = kept;
}

QString BatchKeyList::counterText() const
{
    return QString::fromUtf8("Выбрано ключей %1 из %2").arg(tickedCount()).arg(size());
}

QString BatchShownKey(qint64 id, bool wiegandView)
{
    return KeyDisplayText(id, QString(), wiegandView);
}

bool AddCapturedKey(Session& db, BatchKeyList& list, const QString& keyDecimal, const QDateTime& seen, bool wiegandView)
{
    const QString digits = keyDecimal.trimmed();
    if (digits.isEmpty() || !IsDigits(digits))
        return false;
    const std::optional<qint64> id = keyNumber(digits);
    if (!id || list.contains(*id) || KeyExists(db, *id))
        return false;
    return list.append(*id, mainwindow::DateTimeText(seen), BatchShownKey(*id, wiegandView));
}

void LoadUnknownKeys(Session& db, BatchKeyList& list, bool wiegandView)
{
    list.clear();
    const Result r = DbQuery(db,
        QStringLiteral("SELECT max(dt),ekey FROM fb_evn WHERE ekey<>0 and ekey not in "
                       "(SELECT id FROM "
                       "fb_key) and dt>CURRENT_DATE-1  group by 2 ORDER BY 1 DESC"));
    for (const auto& v : r.rows) {
        const qint64 id = v.value(1).toLongLong();
        list.append(id, mainwindow::DateTimeText(v.value(0).toDateTime()), BatchShownKey(id, wiegandView));
    }
}

QSet<qint64> ReadAllKeyIds(Session& db)
{
    const Result r = DbQuery(db, QStringLiteral("SELECT id FROM fb_key"));
    QSet<qint64> out;
    out.reserve(r.size());
    for (const auto& v : r.rows)
        out.insert(v.value(0).toLongLong());
    return out;
}

ImportResult ParseKeyImport(const QStringList& lines, const QSet<qint64>& existing, bool wiegandView)
{
    ImportResult result;
    if (lines.size() > kMaxImportLines) {
        result.error = QString::fromUtf8("Допускается загрузка не более 100 000 ключей за один раз");
        return result;
    }
    QSet<qint64> listed;
    for (const QString& line : lines) {
        QString digits = line;
        digits.remove(QLatin1Char(' '));
        digits.remove(QLatin1Char('\r'));
        if (digits.isEmpty() || !IsDigits(digits))
            continue;
        const std::optional<qint64> id = keyNumber(digits);
        if (!id || existing.contains(*id) || listed.contains(*id))
            continue;
        listed.insert(*id);
        // The decimal view keeps the line as written, leading zeros included.
        result.rows.append(BatchKeyRow {false, QString(), wiegandView ? BatchShownKey(*id, true) : digits, *id});
    }
    return result;
}

QString BatchComment(const QDateTime& at)
{
    return QString::fromUtf8("Пакетное добавление [") + mainwindow::DateTimeText(at) + QLatin1Char(']');
}

QString BatchRunStoppedText()
{
    return QString::fromUtf8("Регистрация ключей прервана");
}

BatchResult RegisterBatch(Session& db, const QVector<BatchKeyRow>& rows, const BatchRequest& request,
    const std::function<void(int)>& progress)
{
    BatchResult result;
    if (rows.isEmpty())
        return result;
    if (request.guest) {
        if (request.schemes.isEmpty()) {
            result.refusal = QString::fromUtf8("Укажите как минимум одну схему доступа для гостевого ключа.");
            return result;
        }
        const QString full
            = devices::FindOverfullControllers(db, JoinIds(request.schemes), static_cast<int>(rows.size()));
        if (!full.isEmpty()) {
            result.refusal = QString::fromUtf8("В следующих контроллерах не хватает "
                                               "места для добавления ключей:\n")
                + full;
            return result;
        }
    }
    const QString comment = request.comment.isEmpty() ? BatchComment(request.registeredAt) : request.comment;
    // A block's key rows, their scheme rows, queue entries and journal rows are each written by a
    // few set statements before the block commits: a batch is thousands of keys, and a statement
    // per row costs more than the rows themselves.
    KeyRunLog log(db);
    QVector<int> block; // the open block's rows, in list order
    const auto writeBlock = [&] {
        writeKeyRows(db, rows, block, request, comment);
        if (request.guest)
            writeSchemeRows(db, rows, block, request.schemes);
        log.flush();
        block.clear();
    };
    const BlockRun run = RunInBlocks(
        db, BatchRunStoppedText(), static_cast<int>(rows.size()),
        [&](int i) {
            const BatchKeyRow& row = rows[i];
            block.append(i);
            if (request.guest)
                log.queueKey(row.id, devices::UpdAddedOrChanged);
            // A guest key is journalled as the list shows it, unless it has no form there.
            const bool shownUsable = request.guest && !row.shown.isEmpty() && row.shown != QLatin1String("*error*");
            log.journal(RegisteredKeyText(shownUsable ? row.shown : text::UidToText(row.id), std::nullopt), 0);
            return true;
        },
        progress, writeBlock);
    for (const int i : run.done)
        result.doneKeys.append(rows[i].id);
    result.done = static_cast<int>(result.doneKeys.size());
    result.error = run.error;
    return result;
}

} // namespace vessar::keys
