/*
 * Works through items 0 to count - 1 in successive transactions: an index that step accepts waits
 * in `block` and moves to `run.done` only after its commit, so a rolled-back item is not reported
 * as done.
 */
#include "keys/keyblockrun.h"
#include "platform/db/operatorerror.h"

namespace vessar::keys {

BlockRun RunInBlocks(vessar::db::Session& db, const QString& whatFailed, int count, const std::function<bool(int)>& step,
                     const std::function<void(int)>& progress, const std::function<void()>& endOfBlock)
{
    BlockRun run;
    QVector<int> block;
    try {
        db.begin();
        for (int i = 0; i < count; ++i) {
            if (step(i))
                block.append(i);
            if (progress)
                progress(i + 1);
            // With 250 items the commits fall after indices 99, 199 and 249.
            if ((i + 1) % kKeyBlock == 0 || i == count - 1) {
                if (endOfBlock)
                    endOfBlock();
                db.commit();
                run.done += block;
                block.clear();
                if (i < count - 1)
                    db.begin();
            }
        }
    } catch (const db::DbError& e) {
        db.rollback();
        run.error = vessar::db::OperatorDbErrorText(e, whatFailed);
    }
    return run;
}

} // namespace vessar::keys
