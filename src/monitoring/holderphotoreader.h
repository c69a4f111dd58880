#pragma once
// Reads key holders' photos for a window on a thread of its own, with its own connection to the
// image database, so a slow or lost database never holds the window. The window asks for the
// person of the row it shows; the answer comes back on the window's thread, and only the answer
// to the last question is delivered (a row passed over quickly is never shown late).
#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

namespace vessar::session { class ConnectionThread; }

namespace vessar::monitoring {

class HolderPhotoReader : public QObject {
    Q_OBJECT
public:
    explicit HolderPhotoReader(QObject* parent = nullptr);
    ~HolderPhotoReader() override;

    // The person's photo, or the default picture when he has none (userId 0: the default
    // picture); an empty picture when there is none or the database failed (logged).
    void request(qint64 userId);
    // Questions asked and not yet answered.
    bool busy() const { return m_asked != m_answered; }

signals:
    void photoRead(qint64 userId, const QByteArray& photo);

private:
    void answered(quint64 serial, qint64 userId, const QByteArray& photo);

    std::unique_ptr<vessar::session::ConnectionThread> m_reader;
    quint64 m_asked = 0;
    quint64 m_answered = 0;
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
};

} // namespace vessar::monitoring
