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
#include "platform/db/operatorerror.h"

#include <QHash>

#include <soci/soci.h>

#include <memory>
#include <optional>
#include <string>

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
    // The key row and its journal row are prepared once for the whole run: a batch is thousands
    // of keys and preparing each statement again costs more than running it.
    soci::session& sql = db.raw();
    std::string uidValue, commentValue = comment.toStdString(), hexValue;
    std::tm noDate = db::toTm(NoDate().startOfDay());
    long long idValue = 0;
    long long odoValue = request.guest ? request.schemes.front() : 0;
    int guestValue = request.guest ? 1 : 0;
    long long schemeValue = 0;
    std::unique_ptr<soci::statement> insertKey, insertScheme;
    std::optional<KeyRunLog> log;
    try {
        log.emplace(db);
        insertKey = std::make_unique<soci::statement>(
            (sql.prepare << "INSERT INTO fb_KEY (uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag2,flag3,flag4,odo,id) "
                            "VALUES (:v1,:v2,0,:v5,1,0,:v6,:v7,-1,0,:v11,:v12,:v13,:v14)",
                soci::use(uidValue, "v1"), soci::use(noDate, "v2"), soci::use(noDate, "v5"),
                soci::use(commentValue, "v6"), soci::use(hexValue, "v7"), soci::use(guestValue, "v11"),
                soci::use(guestValue, "v12"), soci::use(odoValue, "v13"), soci::use(idValue, "v14")));
        insertScheme = std::make_unique<soci::statement>(
            (sql.prepare << "INSERT INTO fb_gkey_odo (odo,keyid) VALUES (:v1,:v2)", soci::use(schemeValue, "v1"),
                soci::use(idValue, "v2")));
    } catch (const soci::soci_error& e) {
        result.error = vessar::db::OperatorDbErrorText(db::toDbError(e), BatchRunStoppedText());
        return result;
    } catch (const db::DbError& e) {
        result.error = vessar::db::OperatorDbErrorText(e, BatchRunStoppedText());
        return result;
    }
    db::StatementRelease releaseInsert(*insertKey);
    db::StatementRelease releaseScheme(*insertScheme);
    const BlockRun run = RunInBlocks(
        db, BatchRunStoppedText(), static_cast<int>(rows.size()),
        [&](int i) {
            const BatchKeyRow& row = rows[i];
            const qint64 id = row.id;
            const QString decimal = text::UidToText(id);
            // The facility-card text only for keys that have one.
            uidValue = request.wiegandView && quint64(id) <= 16777215u ? text::KeyToWiegandText(decimal).toStdString()
                                                                        : std::string();
            hexValue = KeyInHex(id).toStdString();
            idValue = id;
            KeyRunLog::run(*insertKey);
            if (request.guest) {
                for (const qint64 scheme : request.schemes) {
                    schemeValue = scheme;
                    KeyRunLog::run(*insertScheme);
                }
                log->queueKey(id, devices::UpdAddedOrChanged);
            }
            // A guest key is journalled as the list shows it, unless it has no form
            // there.
            const bool shownUsable = request.guest && !row.shown.isEmpty() && row.shown != QLatin1String("*error*");
            log->journal(RegisteredKeyText(shownUsable ? row.shown : decimal, std::nullopt), 0);
            return true;
        },
        progress, [&] { log->flush(); });
    for (const int i : run.done)
        result.doneKeys.append(rows[i].id);
    result.done = static_cast<int>(result.doneKeys.size());
    result.error = run.error;
    return result;
}

} // namespace vessar::keys
