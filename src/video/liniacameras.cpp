/*
 * Turns a Linia server's camera list into records, loads stored cameras for live view or archive
 * playback, and saves edited rows. The parser is a small state machine over lines and needs no
 * database. Both loaders turn the id text into a number, query linia_cams and decrypt the
 * password, while the save encrypts it, so callers handle plain passwords. What
 * LoadLiniaArchiveCamera returns fits the two argument builders, which share one head.
 */
#include "video/liniacameras.h"

#include "platform/text/numbers.h"
#include "session/camerapass.h"
#include "session/dbconnections.h"


namespace vessar::video {

using vessar::db::Params;

namespace {

// Strips both tags in any letter case and returns what is left, so a line without the closing tag
// still gives its text.
QString LiniaTagValue(QString line, const QString& tag)
{
    line.remove(QLatin1Char('<') + tag + QLatin1Char('>'), Qt::CaseInsensitive);
    line.remove(QStringLiteral("</") + tag + QLatin1Char('>'), Qt::CaseInsensitive);
    return line;
}

// " 12 " gives 12; an empty, non-numeric or overflowing text gives 0 instead of an error.
int LiniaNumberOr0(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

QVector<LiniaListedCamera> ParseLiniaCameraList(const QByteArray& body)
{
    QVector<LiniaListedCamera> out;
    LiniaListedCamera current;
    bool inside = false;
    for (const QString& raw : QString::fromUtf8(body).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line == QLatin1String("<camera>")) {
            // Cleared at each opening line, so a camera without a URI does not inherit the
            // previous one's.
            current = {};
            inside = true;
        } else if (line == QLatin1String("</camera>")) {
            // A camera without a name is dropped, and a closing line without an opening one adds
            // nothing.
            if (inside && !current.name.isEmpty())
                out << current;
            inside = false;
        } else if (inside) {
            // A name needs only its opening tag on the line; a URI needs both tags on one line and
            // otherwise stays empty.
            if (line.contains(QLatin1String("<name>")))
                current.name = LiniaTagValue(line, QStringLiteral("name"));
            else if (line.contains(QLatin1String("<image-uri>")) && line.contains(QLatin1String("</image-uri>")))
                current.imageUri = LiniaTagValue(line, QStringLiteral("image-uri"));
            else if (line.contains(QLatin1String("<video-uri>")) && line.contains(QLatin1String("</video-uri>")))
                current.videoUri = LiniaTagValue(line, QStringLiteral("video-uri"));
        }
    }
    return out;
}

// Server "cam1", an empty port and path "/live" end in "cam1:9786/live". The path is appended as
// it stands, so it must bring its own leading slash.
QString LiniaStreamAddress(const QString& server, const QString& webPort, const QString& videoUri)
{
    QString host = server;
    host.remove(QStringLiteral("http://"), Qt::CaseInsensitive);
    return QStringLiteral("http://") + host + QLatin1Char(':')
           + (webPort.isEmpty() ? QStringLiteral("9786") : webPort) + videoUri;
}

std::optional<LiniaCameraStream> LoadLiniaCameraStream(vessar::db::Session& main, const QString& id)
{
    bool ok = false;
    const qint64 key = id.toLongLong(&ok);
    // An id that is no number counts as an unknown camera and causes no query.
    if (!ok)
        return std::nullopt;
    const auto r = vessar::session::DbQuery(
        main, QStringLiteral("SELECT server,login,pass,videouri,name,port2 FROM linia_cams WHERE id=:id"),
        Params{{QStringLiteral("id"), key}});
    if (r.isEmpty())
        return std::nullopt;
    // Columns are read by their position in the SELECT: 5 is port2, 3 is videouri. A change to
    // that list must change these indexes too.
    return LiniaCameraStream{LiniaStreamAddress(r.value(0, 0).toString(), r.value(0, 5).toString().trimmed(),
                                                r.value(0, 3).toString()),
                             r.value(0, 1).toString(), vessar::session::DecryptCameraPass(r.value(0, 2).toString()),
                             r.value(0, 4).toString()};
}

std::optional<LiniaArchiveCamera> LoadLiniaArchiveCamera(vessar::db::Session& main, const QString& id)
{
    bool ok = false;
    const qint64 key = id.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const auto r = vessar::session::DbQuery(main, QStringLiteral("SELECT server,login,pass,idx FROM linia_cams WHERE id=:id"),
                                            Params{{QStringLiteral("id"), key}});
    if (r.isEmpty())
        return std::nullopt;
    return LiniaArchiveCamera{r.value(0, 0).toString(), r.value(0, 1).toString(),
                              vessar::session::DecryptCameraPass(r.value(0, 2).toString()), r.value(0, 3).toString()};
}

namespace {

QStringList LiniaArchiveHead(const LiniaArchiveCamera& c)
{
    QStringList args{QStringLiteral("-s"), c.server, QStringLiteral("-l"), c.login};
    if (!c.password.isEmpty())
        args << QStringLiteral("--pwd") << c.password;
    return args;
}

} // namespace

QStringList LiniaArchiveArguments(const LiniaArchiveCamera& camera)
{
    return LiniaArchiveHead(camera) << QStringLiteral("-c") << camera.idx << QStringLiteral("-m") << QStringLiteral("-a");
}

QStringList LiniaArchiveArgumentsAt(const LiniaArchiveCamera& camera, const QDateTime& when)
{
    // The format has no AM/PM mark, so hh counts 24 hours: one in the afternoon gives "13:00:00".
    return LiniaArchiveHead(camera) << QStringLiteral("-c") << camera.idx << QStringLiteral("-t")
                               << when.toString(QStringLiteral("yyyy-MM-dd")) << when.toString(QStringLiteral("hh:mm:ss"))
                               << QStringLiteral("-a");
}

void SaveLiniaRegister(vessar::db::Session& main, bool moduleOn, const QVector<LiniaRegisterRow>& rows)
{
    using vessar::session::DbExec;
    vessar::db::Transaction tx(main);
    // Delete and insert together leave one row for 'linia', whether or not there was one before.
    DbExec(main, QStringLiteral("DELETE FROM fb_min WHERE name='linia'"));
    DbExec(main, QStringLiteral("INSERT INTO fb_min (name,act) VALUES ('linia',:act)"),
           Params{{QStringLiteral("act"), moduleOn ? 1 : 0}});
    for (const LiniaRegisterRow& row : rows) {
        const qint64 id = vessar::text::TextToInt64(row.id);
        if (row.state == QLatin1String("d")) {
            DbExec(main, QStringLiteral("DELETE FROM linia_cams WHERE id=:id"), Params{{QStringLiteral("id"), id}});
            continue;
        }
        if (row.state != QLatin1String("n") && row.state != QLatin1String("e"))
            continue;
        // One parameter set serves INSERT and UPDATE. The password must arrive in plain form,
        // since it is encrypted here on every save; an already encrypted one would be encrypted
        // twice.
        Params p{{QStringLiteral("id"), id},
                 {QStringLiteral("idx"), LiniaNumberOr0(row.idx)},
                 {QStringLiteral("name"), row.name},
                 {QStringLiteral("server"), row.server},
                 {QStringLiteral("port"), LiniaNumberOr0(row.port)},
                 {QStringLiteral("descr"), row.descr},
                 {QStringLiteral("login"), row.login},
                 {QStringLiteral("pass"), vessar::session::EncryptCameraPass(row.password)},
                 {QStringLiteral("imageuri"), row.imageUri},
                 {QStringLiteral("videouri"), row.videoUri},
                 {QStringLiteral("port2"), row.webPort}};
        // A new camera starts with rotate, posx, posy and flag 0 and plan_id -1; the UPDATE leaves
        // these five alone, so an edit keeps their stored values.
        if (row.state == QLatin1String("n"))
            DbExec(main, QStringLiteral("INSERT INTO linia_cams (id,idx,name,server,port,descr,login,pass,rotate,posx,posy,"
                                        "plan_id,flag,imageuri,videouri,port2) VALUES (:id,:idx,:name,:server,:port,:descr,"
                                        ":login,:pass,0,0,0,-1,0,:imageuri,:videouri,:port2)"),
                   p);
        else
            DbExec(main, QStringLiteral("UPDATE linia_cams SET idx=:idx,name=:name,server=:server,port=:port,descr=:descr,"
                                        "login=:login,pass=:pass,imageuri=:imageuri,videouri=:videouri,port2=:port2 "
                                        "WHERE id=:id"),
                   p);
    }
    // Reached only when no statement threw; an exception before this leaves the transaction
    // uncommitted.
    tx.commit();
}

} // namespace vessar::video
