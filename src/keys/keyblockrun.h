#pragma once
// A run over many keys that commits every block of keys, so a long run keeps
// its transactions short and a failure loses only the open block.
#include "platform/db/db.h"

#include <QString>
#include <QVector>

#include <functional>

namespace vessar::keys {

struct BlockRun {
    QVector<int> done; // indices processed in committed blocks
    QString error; // when a block failed: whatFailed and the database's error, for the operator
};
inline constexpr int kKeyBlock = 100;

// step(i) writes item i in the open transaction and answers whether it was
// processed; endOfBlock then writes what the block's steps left for one set
// statement (it runs before each commit); progress gets the number of items
// passed. A DbError rolls back the open block and ends the run; the error's text for the operator
// begins with whatFailed.
BlockRun RunInBlocks(vessar::db::Session& db, const QString& whatFailed, int count, const std::function<bool(int)>& step,
                     const std::function<void(int)>& progress, const std::function<void()>& endOfBlock = {});

} // namespace vessar::keys
