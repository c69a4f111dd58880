// Draws a small portrait for every person of the demo databases who has none yet (a head and
// shoulders on a background of the person's own colour, with the initials) and stores it as the
// program keeps photos: a JPEG in UPH of GBASE.FDB, and PHT = 1 in FB_USR of CBASE.FDB.
//
//   vessar-demophotos --db-location 127.0.0.1:/path/to/folder --db-password masterkey
#include "platform/db/db.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QByteArray portrait(qint64 id, const QString& initials)
{
    QImage img(120, 160, QImage::Format_RGB32);
    const int hue = static_cast<int>((id * 47) % 360);
    img.fill(QColor::fromHsv(hue, 60, 225));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor clothes = QColor::fromHsv((hue + 180) % 360, 120, 110);
    const QColor skin = QColor::fromHsv(25, 70 + static_cast<int>(id % 50), 235 - static_cast<int>(id % 60));
    QPainterPath shoulders;
    shoulders.moveTo(10, 160);
    shoulders.cubicTo(14, 118, 40, 108, 60, 108);
    shoulders.cubicTo(80, 108, 106, 118, 110, 160);
    shoulders.closeSubpath();
    p.fillPath(shoulders, clothes);
    p.setBrush(skin);
    p.setPen(Qt::NoPen);
    p.drawRect(50, 92, 20, 20);               // neck
    p.drawEllipse(QPointF(60, 66), 27, 33);    // face
    p.setBrush(QColor::fromHsv(30, 120, 40 + static_cast<int>(id % 80)));
    p.drawChord(QRectF(32, 30, 56, 50), 0, 180 * 16); // hair
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.drawText(QRectF(0, 128, 120, 28), Qt::AlignCenter, initials);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Portraits for the people of the demo databases"));
    parser.addHelpOption();
    const QCommandLineOption location(QStringLiteral("db-location"), QStringLiteral("host:folder of the databases"),
                                      QStringLiteral("location"));
    const QCommandLineOption password(QStringLiteral("db-password"), QStringLiteral("SYSDBA password"),
                                      QStringLiteral("password"));
    parser.addOptions({location, password});
    parser.process(app);

    vessar::db::ConnectionParams main;
    main.location = parser.value(location);
    main.file = QStringLiteral("CBASE.FDB");
    main.password = parser.value(password);
    vessar::db::ConnectionParams image = main;
    image.file = QStringLiteral("GBASE.FDB");
    try {
        vessar::db::Session people;
        people.open(main);
        vessar::db::Session photos;
        photos.open(image);
        const vessar::db::Result persons =
            people.query(QStringLiteral("SELECT id, fname, lname FROM fb_usr WHERE id>0 ORDER BY id"));
        vessar::db::Transaction pt(photos);
        vessar::db::Transaction ut(people);
        int drawn = 0;
        for (int i = 0; i < persons.size(); ++i) {
            const qint64 id = persons.value(i, 0).toLongLong();
            if (photos.scalar(QStringLiteral("SELECT count(*) FROM uph WHERE userid=:id"), {{QStringLiteral("id"), id}}, 0)
                    .toInt()
                > 0)
                continue;
            const QString initials = persons.value(i, 2).toString().trimmed().left(1)
                + persons.value(i, 1).toString().trimmed().left(1);
            photos.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:id, :p)"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("p"), portrait(id, initials)}});
            people.exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:id"), {{QStringLiteral("id"), id}});
            ++drawn;
        }
        pt.commit();
        ut.commit();
        std::printf("demo: %d portraits drawn\n", drawn);
    } catch (const vessar::db::DbError& e) {
        std::fprintf(stderr, "demo: portraits not stored: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
