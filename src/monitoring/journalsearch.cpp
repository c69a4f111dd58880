/*
 * Runs one journal search from the count to the last batch, then words its result. Each fetched
 * row passes the cancel test, the controller check and the row cap before it is decoded and
 * batched. Cancelling is no error: the rows gathered so far are still handed on and the outcome is
 * returned.
 */
#include "monitoring/journalsearch.h"

namespace vessar::monitoring {

JournalSearchOutcome RunJournalSearch(vessar::db::Session& db, const JournalSearchRequest& request,
                                      const JournalSearchCallbacks& callbacks)
{
    // One transaction for the whole search: the key-history look-ups run while the rows are still
    // being fetched, and the count and the rows see the same events.
    vessar::db::Transaction tr(db);
    JournalSources sources;
    if (request.archives)
        sources.archiveTables = ListArchiveTables(db);
    sources.terminal = request.terminal;
    const JournalFilter* filter = request.filter ? &*request.filter : nullptr;

    const JournalStatement count = JournalCountStatement(filter, sources, request.bounds);
    const int matching = db.scalar(count.sql, count.params, 0).toInt();
    // Counted before the controller check, so a limited operator may receive fewer rows than
    // announced.
    if (callbacks.counted)
        callbacks.counted(qMin(matching, kJournalRowCap));

    JournalSearchOutcome out;
    JournalRowDecoder decoder(db, request.decode);
    QList<QStringList> batch;
    const int batchSize = qMax(1, request.batchSize);
    auto flush = [&] {
        if (!batch.isEmpty() && callbacks.rows)
            callbacks.rows(batch);
        batch.clear();
    };
    const JournalStatement rows = JournalRowsStatement(filter, sources, request.bounds);
    // Most operators see every controller: then no row needs its controller looked at.
    const bool limited = !request.decode.allowedDevices.isEmpty() || request.decode.operatorType == 3;
    db.queryEach(rows.sql, rows.params, [&](const vessar::db::Row& row) {
        if (callbacks.cancel && callbacks.cancel->load())
            return false;
        // Position 6 is the controller id. Checking it before decoding spares refused rows any
        // history look-up.
        if (limited && !decoder.allowed(row.value(6).toString().trimmed())) {
            ++out.skipped;
            return true;
        }
        // Tested only when another visible row arrives, so exactly 30000 rows are not reported as
        // cut.
        if (out.shown == kJournalRowCap) {
            out.cut = true;
            return false;
        }
        batch << decoder.decode(row);
        ++out.shown;
        if (batch.size() >= batchSize)
            flush();
        return true;
    });
    // Hands on the incomplete last batch: 1200 rows at 500 go out as 500, 500 and 200.
    flush();
    out.historyReads = decoder.historyReads();
    tr.commit();
    return out;
}

JournalSearchMessage JournalOutcomeMessage(const JournalSearchOutcome& outcome)
{
    // The number in this text is fixed and must follow kJournalRowCap.
    if (outcome.cut)
        return {QStringLiteral("Внимание! Слишком большое число событий для отображения. Отображены последние "
                               "30000 событий.\rСузьте период запроса."),
                QStringLiteral("Внимание!")};
    if (outcome.shown == 1)
        return {QStringLiteral("Найдено 1 событие за выбранный период."), QStringLiteral("Выполнено")};
    return {QStringLiteral("За выбранный период найдено событий: ") + QString::number(outcome.shown),
            QStringLiteral("Выполнено")};
}

} // namespace vessar::monitoring
