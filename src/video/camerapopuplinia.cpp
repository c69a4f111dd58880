#include "video/camerapopuplinia.h"

namespace vessar::video {

CameraPopupLinia& cameraPopupLinia()
{
    static CameraPopupLinia hooks;
    return hooks;
}

QStringList LiniaArchiveArguments(const QString& server, const QString& login, const QString& pass, const QString& idx,
                                  const QDateTime& when)
{
    QStringList args{QStringLiteral("-s"), server, QStringLiteral("-l"), login};
    if (!pass.isEmpty())
        args << QStringLiteral("--pwd") << pass;
    args << QStringLiteral("-c") << idx << QStringLiteral("-t") << when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
         << QStringLiteral("-a");
    return args;
}

} // namespace vessar::video
