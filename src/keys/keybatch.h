#pragma once
// Batch registration of keys: the list of key numbers the directory lacks (captured at readers,
// seen in the last day's events, read from a text file), and registering the ticked ones as
// normal or guest keys with one transaction per block of 100 keys.
#include "platform/db/db.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::keys {

// One row of the list: its key number is kept beside the text shown, so a key without a
// facility-card form ("*error*") still registers by its number.
struct BatchKeyRow {
    bool ticked = false;
    QString time;   // when it was seen; empty for imported keys
    QString shown;  // the key in the view's form
    qint64 id = 0;
};

// The captured-keys list: a key number stands in it at most once.
class BatchKeyList {
public:
    const QVector<BatchKeyRow>& rows() const { return m_rows; }
    QVector<BatchKeyRow>& rows() { return m_rows; }
    int size() const { return static_cast<int>(m_rows.size()); }
    int tickedCount() const;
    bool contains(qint64 id) const;
    // Appends an unticked row unless the key is listed already; false when it was.
    bool append(qint64 id, const QString& time, const QString& shown);
    void clear() { m_rows.clear(); }
    void setAllTicked(bool ticked);
    // The list after a registration: the unticked rows only.
    void keepUnticked();
    // "Выбрано ключей N из M"
    QString counterText() const;

private:
    QVector<BatchKeyRow> m_rows;
};

// The key in the list's form: the unsigned decimal text, or the facility-card text while that view
// is on.
QString BatchShownKey(qint64 id, bool wiegandView);

// A key presented at a reader during capture ("0" when the frame had none): appended unless it is
// "0", not a number, in the directory already or listed already. True when a row was added.
bool AddCapturedKey(vessar::db::Session& db, BatchKeyList& list, const QString& keyDecimal, const QDateTime& seen,
                    bool wiegandView);

// loadunknownkeys: keys seen in the events of the last day that the directory lacks, newest first.
void LoadUnknownKeys(vessar::db::Session& db, BatchKeyList& list, bool wiegandView);

// The import of a text file (a key number per line). Spaces are dropped; a line that is not all
// digits, reads as 0, does not fit the key range or names a key of the directory is dropped, and a
// number stands once (its first line). More than 100 000 lines: the list stays empty and `error`
// says so.
struct ImportResult {
    QVector<BatchKeyRow> rows;
    QString error;
};
inline constexpr int kMaxImportLines = 100000;
ImportResult ParseKeyImport(const QStringList& lines, const QSet<qint64>& existing, bool wiegandView);
// All key numbers of the directory.
QSet<qint64> ReadAllKeyIds(vessar::db::Session& db);

// The dialog's schemes and their controllers come from keycardreads.h (ReadSchemes with the
// restricted list, SchemeControllers).

struct BatchRequest {
    bool guest = false;
    QList<qint64> schemes;      // guest keys: ticked scheme ids in list order
    bool wiegandView = false;
    QDateTime registeredAt;     // taken once for the comment
    QString comment;            // "Пакетное добавление [...]"
};
struct BatchResult {
    QString refusal;            // nothing written
    QString error;              // a block failed: the database's text
    int done = 0;               // keys in committed blocks
    QVector<qint64> doneKeys;
    bool ok() const { return refusal.isEmpty() && error.isEmpty(); }
};
// "Пакетное добавление [" + the time in the operator's regional form + "]".
QString BatchComment(const QDateTime& at);
// Registers the rows, committing every 100 keys. Guest keys are refused without schemes and when
// the schemes' controllers lack room for them all; each gets its scheme rows and its queue entry.
// What a batch registration that a database error ended did not finish (the keys of committed
// blocks stay registered).
QString BatchRunStoppedText();
BatchResult RegisterBatch(vessar::db::Session& db, const QVector<BatchKeyRow>& rows, const BatchRequest& request,
                          const std::function<void(int)>& progress = {});

} // namespace vessar::keys
