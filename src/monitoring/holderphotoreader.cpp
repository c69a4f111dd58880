#include "monitoring/holderphotoreader.h"

#include "monitoring/holderphoto.h"
#include "platform/db/db.h"
#include "platform/threadhandover.h"
#include "session/connectionthread.h"
#include "session/dbconnections.h"

#include <algorithm>
#include <optional>

namespace vessar::monitoring {

HolderPhotoReader::HolderPhotoReader(QObject* parent)
    : QObject(parent)
    , m_reader(std::make_unique<vessar::session::ConnectionThread>(&vessar::session::ImageConnectionParams,
                                                                    QStringLiteral("holderphotos")))
{
}

// m_reader goes first and waits for the questions queued: none answers a reader that is gone.
HolderPhotoReader::~HolderPhotoReader() { m_reader.reset(); }

void HolderPhotoReader::request(qint64 userId)
{
    const quint64 serial = ++m_asked;
    m_latest->store(serial);
    HolderPhotoReader* target = this;
    std::shared_ptr<std::atomic<quint64>> latest = m_latest;
    m_reader->post([target, latest, userId, serial](vessar::db::Session& image) {
        std::optional<QByteArray> photo;
        auto answer = [&] {
            const QByteArray bytes = photo.value_or(QByteArray());
            vessar::platform::RunQueuedOn(target, [target, userId, serial, bytes] { target->answered(serial, userId, bytes); });
        };
        try {
            // A newer question waits behind this one: only that one is read.
            if (latest->load() == serial) {
                if (userId != 0)
                    photo = LoadPersonPhoto(image, userId);
                if (!photo)
                    photo = LoadDefaultPhoto(image);
            }
        } catch (const vessar::db::DbError&) {
            answer(); // nothing found; the thread logs the error and connects anew
            throw;
        }
        answer();
    });
}

void HolderPhotoReader::answered(quint64 serial, qint64 userId, const QByteArray& photo)
{
    m_answered = std::max(m_answered, serial);
    if (serial == m_asked)
        emit photoRead(userId, photo);
}

} // namespace vessar::monitoring
