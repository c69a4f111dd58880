#pragma once
// The key holders' photos of the image database (uph), shown beside the event grid.
#include <QByteArray>

#include <optional>

namespace vessar::db { class Session; }

namespace vessar::monitoring {

// The stored photo of the person, or nothing when the person has no row. Throws DbError.
std::optional<QByteArray> LoadPersonPhoto(vessar::db::Session& imageDb, qint64 userId);
// The default picture (the row of user 0), or nothing when there is none. Throws DbError.
std::optional<QByteArray> LoadDefaultPhoto(vessar::db::Session& imageDb);

} // namespace vessar::monitoring
