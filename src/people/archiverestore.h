#pragma once
// Bringing an archived person back into the register: the row (named columns, the position and
// department resolved by the caller), the photo and the scanned document. Each database changes
// in one transaction, the image side first, so a failure leaves the person in the archive and a
// second attempt finishes the work.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace vessar::db { class Session; }

namespace vessar::people {

// The columns fb_usr and fb_usr_del share, in fb_usr's order (read from the database's catalogue).
QStringList RestorableColumns(vessar::db::Session& db);

struct RestoreOutcome {
    bool restored = false;
    QString tabnumHolder; // set when another current person holds the tab number: nothing changed
};
RestoreOutcome RestoreArchived(vessar::db::Session& main, vessar::db::Session& image, qint64 id, qint64 dolz,
                               qint64 podr);

// The position or department a restored person gets: 0 stays 0, an id that still exists stays, an
// id mapped earlier in this run takes its mapping, else `ask` gives (chosen id, remember it).
qint64 ResolveArchivedId(qint64 archived, const QSet<qint64>& existing, QHash<qint64, qint64>& memory,
                         const std::function<std::pair<qint64, bool>()>& ask);
// The ids of fb_dol (fb_pod) as they are now.
QSet<qint64> ExistingIds(vessar::db::Session& db, bool departments);

} // namespace vessar::people
