/*
 * Looks up one picture by user id on the caller's session; both queries share a helper that keeps
 * "no row" apart from a row whose photo is empty.
 */
#include "monitoring/holderphoto.h"

#include "platform/db/db.h"
#include "session/dbconnections.h"

using namespace vessar::session;

namespace vessar::monitoring {

namespace {

std::optional<QByteArray> firstPhoto(const vessar::db::Result& r)
{
    // No row gives nullopt, so a caller can fall back to the default picture.
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0, 0).toByteArray();
}

} // namespace

std::optional<QByteArray> LoadPersonPhoto(vessar::db::Session& imageDb, qint64 userId)
{
    return firstPhoto(DbQuery(imageDb, QStringLiteral("SELECT photo FROM uph WHERE userid=:user"), {{"user", userId}}));
}

std::optional<QByteArray> LoadDefaultPhoto(vessar::db::Session& imageDb)
{
    return firstPhoto(DbQuery(imageDb, QStringLiteral("SELECT photo FROM uph WHERE userid=0")));
}

} // namespace vessar::monitoring
