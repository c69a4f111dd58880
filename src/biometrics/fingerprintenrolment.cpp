/*
 * Takes a finger template from a network reader through a temporary user, in two halves around the
 * caller's progress window. A free user number is looked up first and passed to both halves. The
 * first half connects and starts the enrolment, and the second evaluates the outcome, then enables
 * and disconnects the reader.
 */
#include "biometrics/fingerprintenrolment.h"

#include "biometrics/readerdevice.h"
#include "platform/db/db.h"
#include "session/dbconnections.h"

#include <QSet>

namespace vessar::biometrics {

quint32 EnrolmentUserNumber(vessar::db::Session& db)
{
    constexpr quint32 kPreferred = 7777;
    QSet<qint64> taken;
    db.queryEach(QStringLiteral("SELECT id FROM fb_key WHERE id>=:low AND id<:high"),
                 {{QStringLiteral("low"), qint64(kPreferred)}, {QStringLiteral("high"), qint64(kPreferred) + 100000}},
                 [&](const vessar::db::Row& row) {
                     taken.insert(row.value(0).toLongLong());
                     return true;
                 });
    // With 7777 and 7778 among the keys the loop ends at 7779; with 7777 free it does not run at
    // all.
    quint32 n = kPreferred;
    while (taken.contains(n))
        ++n;
    return n;
}

EnrolStart StartReaderEnrolment(ReaderDevice& dev, const QString& ip, int port, quint32 user, int finger)
{
    if (!dev.connectNet(ip, port))
        return EnrolStart::NotConnected;
    dev.enableDevice(false);
    dev.cancelOperation();
    // Clears what an earlier enrolment may have left under this number before the user is
    // registered anew.
    dev.deleteEnrollData(user);
    dev.refresh();
    dev.setStrCardNumber(QString());
    if (!dev.setUserInfo(user, QStringLiteral("temp")))
        return EnrolStart::UserFailed;
    dev.refresh();
    dev.cancelOperation();
    dev.deleteFinger(user, finger);
    if (!dev.startEnroll(user, finger))
        return EnrolStart::StartFailed;
    return EnrolStart::Started;
}

EnrolFinish FinishReaderEnrolment(ReaderDevice& dev, quint32 user, int finger, bool started, int result)
{
    EnrolFinish out;
    if (started) {
        dev.startIdentify();
        // Results 2 and 5 bring no print, so only the user is removed; any other result goes on to
        // read the template.
        if (result == 2 || result == 5) {
            dev.deleteEnrollData(user);
            dev.refresh();
        } else {
            dev.enableDevice(false);
            if (const auto t = dev.getTemplate(QString::number(user), finger)) {
                out.templ = *t;
                dev.deleteEnrollData(user);
                dev.refresh();
            } else {
                out.exportFailed = true;
            }
        }
    }
    // Reached on every path, also with started false, so a reader disabled by
    // StartReaderEnrolment() is enabled again.
    dev.refresh();
    dev.enableDevice(true);
    dev.disconnect();
    return out;
}

} // namespace vessar::biometrics
