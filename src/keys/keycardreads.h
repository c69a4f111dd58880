#pragma once
// The reads of the key card and its small tools: the issue history, the access schemes offered to
// a guest key and the ones it has, the controllers of a scheme, the pass-limit history and the key
// edit dialog's row.
#include "platform/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::keys {

// One issue-history row, newest first.
struct KeyHistoryRow {
    QDateTime att;
    QString name;     // usr_fn
    QString personId; // empty when the person no longer exists
};
QVector<KeyHistoryRow> ReadKeyHistory(vessar::db::Session& db, qint64 id);

struct SchemeItem {
    qint64 id = 0;
    QString name;
    bool guestDefault = false; // flag2 = 1
};
// All access schemes by name; with `restricted` (the comma list of schemes the operator may not
// see) those are left out.
QVector<SchemeItem> ReadSchemes(vessar::db::Session& db, const QString& restricted = {});
// The scheme rows of a guest key, by id.
QList<qint64> ReadGuestKeySchemes(vessar::db::Session& db, qint64 id);
// The controller ids of a scheme.
QStringList SchemeControllers(vessar::db::Session& db, qint64 scheme);

// The limit carried by the newest limited passage of the key, when no operator changed the key
// since; nothing when the key has no limit, no such passage or a later change.
struct LimitFromPass {
    int limit = 0;
    QDateTime passTime;
};
std::optional<LimitFromPass> LimitHistory(vessar::db::Session& db, qint64 id);
// "Дата и время прохода повлекшего изменение лимита: " + the time.
QString LimitHistoryText(const QDateTime& passTime);

// The key edit dialog's row: expiry, comment, blocked flag, limit.
struct KeyTermsRow {
    QDate expd;
    QString descr;
    int fblock = 0;
    QString flag1; // empty for NULL
    QString expt;  // empty for NULL
};
std::optional<KeyTermsRow> ReadKeyTerms(vessar::db::Session& db, qint64 id);

} // namespace vessar::keys
