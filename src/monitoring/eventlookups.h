#pragma once
// The two look-ups of every live event (the controller, the key holder) with statements prepared
// once per connection, so an event costs two executions rather than two preparations. The
// statements belong to one connection: when another connection (or the same session object after
// a reconnect) is used, they are prepared again, and they are freed before their connection closes.
// Connections are told apart by Session::connectionId(), never given out twice in a process.
//
// ReadBatch groups the look-ups of the events handled in one pass of the event queue into one
// short read transaction, committed as soon as the user-interface thread gets its turn again.
#include <QString>

#include <memory>
#include <optional>

namespace vessar::db { class Session; }

namespace vessar::monitoring {

struct ControllerRow;
struct TUserCard;

class EventLookups {
public:
    static EventLookups& instance();
    ~EventLookups();

    // SELECT name,vor FROM fb_dvs WHERE id=:id. Throws DbError.
    std::optional<ControllerRow> controller(vessar::db::Session& db, const QString& dvs);
    // The holder query of the key id. Throws DbError.
    TUserCard holder(vessar::db::Session& db, qint64 keyId);
    // Frees the statements (a connection that is being rebuilt); safe on a broken connection.
    void forget();

private:
    EventLookups();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The look-ups of a live event inside the read transaction of the current pass (joined first).
// The transaction reads one snapshot of the database, so a controller or a key already looked up
// in it is answered from memory: the database would give the same row again.
std::optional<ControllerRow> BatchController(vessar::db::Session& db, const QString& dvs);
TUserCard BatchHolder(vessar::db::Session& db, qint64 keyId);

// Joins the calling look-ups on the event-side connection db (EventDatabase()) to the read
// transaction of the current pass, starting it when none runs; it is committed from the event
// loop, unless the connection was closed or rebuilt meanwhile.
void JoinReadBatch(vessar::db::Session& db);

} // namespace vessar::monitoring
