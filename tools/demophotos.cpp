// Draws a small portrait for every person of the demo databases who has none yet (a head and
// shoulders on a background of the person's own colour, with the initials) and stores it as the
// program keeps photos: a JPEG in UPH of GBASE.FDB, and PHT = 1 in FB_USR of CBASE.FDB.
// Each demo plan without its picture gets a drawn floor plan, stored under its FB_PLM.FILENAME
// in SHG of GBASE.FDB.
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

// The picture depends on nothing but the id and the initials, so the same person gets the same
// colours whenever it is drawn.
QByteArray portrait(qint64 id, const QString& initials)
{
    QImage img(120, 160, QImage::Format_RGB32);
    // 47 shares no factor with 360, so 360 consecutive ids get 360 different hues: id 1 gives 47,
    // id 2 gives 94, id 8 gives 376 % 360 = 16. The remainder is taken in 64 bits before the cast.
    // The query in main() passes ids above 0, which keeps the hue in the 0 to 359 that fromHsv
    // accepts.
    const int hue = static_cast<int>((id * 47) % 360);
    img.fill(QColor::fromHsv(hue, 60, 225));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The opposite side of the colour wheel, so the clothes stand out from the background: hue 16
    // gives 196, hue 300 gives 480 % 360 = 120.
    const QColor clothes = QColor::fromHsv((hue + 180) % 360, 120, 110);
    // The remainders keep saturation within 70 to 119 and value within 176 to 235, whatever the
    // id.
    const QColor skin = QColor::fromHsv(25, 70 + static_cast<int>(id % 50), 235 - static_cast<int>(id % 60));
    QPainterPath shoulders;
    shoulders.moveTo(10, 160);
    shoulders.cubicTo(14, 118, 40, 108, 60, 108);
    shoulders.cubicTo(80, 108, 106, 118, 110, 160);
    shoulders.closeSubpath();
    p.fillPath(shoulders, clothes);
    p.setBrush(skin);
    p.setPen(Qt::NoPen);
    // The painting order hides the joints: the neck (y 92 to 112) covers the top of the shoulders,
    // which peak at y 108, and the face (y 33 to 99) then covers the top of the neck.
    p.drawRect(50, 92, 20, 20);               // neck
    p.drawEllipse(QPointF(60, 66), 27, 33);    // face
    p.setBrush(QColor::fromHsv(30, 120, 40 + static_cast<int>(id % 80)));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so 180 * 16 is
    // the upper half of the ellipse. It ends in a straight edge at y 55, across the forehead.
    p.drawChord(QRectF(32, 30, 56, 50), 0, 180 * 16); // hair
    // The shapes were drawn with NoPen, and text takes its colour from the pen, so without this
    // line the initials would not appear.
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.drawText(QRectF(0, 128, 120, 28), Qt::AlignCenter, initials);
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return bytes;
}

// A floor plan: outer walls, rooms with their names, doors as gaps, the plan's name as title.
QByteArray floorPlan(int index, const QString& title)
{
    QImage img(640, 420, QImage::Format_RGB32);
    img.fill(QColor(250, 248, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(225, 225, 215), 1));
    // The grid goes first, so the opaque room fills cover it. It stays visible outside the rooms:
    // in the margin and, in the first layout, right of the corridor at y 200 to 260.
    for (int x = 0; x < img.width(); x += 20)
        p.drawLine(x, 0, x, img.height());
    for (int y = 0; y < img.height(); y += 20)
        p.drawLine(0, y, img.width(), y);
    struct Room {
        QRect r;
        const char* name;
    };
    // Two layouts of five rooms. The 5 is repeated in the fill colours and in the loop below, so a
    // further room needs all three changed.
    static const Room floors[2][5] = {
        {{{20, 20, 200, 120}, "Вестибюль"}, {{220, 20, 200, 120}, "Проходная"}, {{420, 20, 200, 180}, "Пост охраны"},
         {{20, 140, 400, 120}, "Коридор"}, {{20, 260, 600, 140}, "Склад"}},
        {{{20, 20, 200, 160}, "Офис"}, {{220, 20, 200, 160}, "Серверная"}, {{420, 20, 200, 160}, "Переговорная"},
         {{20, 180, 600, 80}, "Коридор"}, {{20, 260, 600, 140}, "Архив"}},
    };
    const QColor fills[5] = {QColor(232, 240, 250), QColor(240, 250, 232), QColor(250, 236, 232), QColor(245, 245, 245),
                             QColor(250, 246, 226)};
    QFont f = p.font();
    f.setPixelSize(14);
    p.setFont(f);
    for (int i = 0; i < 5; ++i) {
        const Room& room = floors[index % 2][i];
        // Fill before outline, room after room: neighbours share an edge, so a later fill wipes
        // half of the 4 pixel wall already there, and the later outline draws it again.
        p.fillRect(room.r, fills[i]);
        p.setPen(QPen(QColor(70, 70, 80), 4));
        p.drawRect(room.r);
        p.setPen(QColor(110, 110, 120));
        p.drawText(room.r.adjusted(8, 0, -8, -6), Qt::AlignBottom | Qt::AlignRight, QString::fromUtf8(room.name));
    }
    // Doors: gaps in the walls between the rooms and the corridor.
    p.setPen(QPen(QColor(250, 248, 240), 6));
    // The corridor's upper wall is at y 180 in the odd layout and at 140 in the even one. A 6
    // pixel line in the background colour covers the 4 pixel wall over a width of 36. The lower
    // wall is at 260 in both, so the next door needs no choice.
    for (int x : {90, 300, 500})
        p.drawLine(x, index % 2 ? 180 : 140, x + 36, index % 2 ? 180 : 140);
    p.drawLine(300, 260, 340, 260);
    p.setPen(QColor(60, 60, 70));
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    p.drawText(QRect(0, 0, img.width() - 12, 18), Qt::AlignRight | Qt::AlignTop, title);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform plugin in the constructor. The
    // application object is needed for drawing text, though no window is shown.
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
    // Copied once location and password are filled in, so the two connections differ just in the
    // file name.
    vessar::db::ConnectionParams image = main;
    image.file = QStringLiteral("GBASE.FDB");
    try {
        vessar::db::Session people;
        people.open(main);
        vessar::db::Session photos;
        photos.open(image);
        const vessar::db::Result persons =
            people.query(QStringLiteral("SELECT id, fname, lname FROM fb_usr WHERE id>0 ORDER BY id"));
        // One transaction per database, both open until the two loops are through. An error on the
        // way jumps to the handler and passes by both commits.
        vessar::db::Transaction pt(photos);
        vessar::db::Transaction ut(people);
        int drawn = 0;
        for (int i = 0; i < persons.size(); ++i) {
            const qint64 id = persons.value(i, 0).toLongLong();
            // People with a photo are left alone, their flag included, so a repeated run adds just
            // what is missing.
            if (photos.scalar(QStringLiteral("SELECT count(*) FROM uph WHERE userid=:id"), {{QStringLiteral("id"), id}}, 0)
                    .toInt()
                > 0)
                continue;
            // Last name first: fname "Дарина" and lname "Солнцева" give "СД". left(1) of an empty
            // name is empty, so one missing name leaves one letter.
            const QString initials = persons.value(i, 2).toString().trimmed().left(1)
                + persons.value(i, 1).toString().trimmed().left(1);
            photos.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (:id, :p)"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("p"), portrait(id, initials)}});
            people.exec(QStringLiteral("UPDATE fb_usr SET pht=1 WHERE id=:id"), {{QStringLiteral("id"), id}});
            ++drawn;
        }
        const vessar::db::Result plans = people.query(QStringLiteral("SELECT pos, name, filename FROM fb_plm ORDER BY pos"));
        int plansDrawn = 0;
        for (int i = 0; i < plans.size(); ++i) {
            const QString key = plans.value(i, 2).toString();
            // A plan without a file name has no key to store a picture under. The test comes
            // first, so no query is made for it.
            if (key.isEmpty()
                || photos.scalar(QStringLiteral("SELECT count(*) FROM shg WHERE id=:id"), {{QStringLiteral("id"), key}}, 0)
                           .toInt()
                    > 0)
                continue;
            // The plan's pos chooses the layout, so neighbouring even and odd positions look
            // different.
            photos.exec(QStringLiteral("INSERT INTO shg (id, cnt) VALUES (:id, :c)"),
                        {{QStringLiteral("id"), key},
                         {QStringLiteral("c"), floorPlan(plans.value(i, 0).toInt(), plans.value(i, 1).toString())}});
            ++plansDrawn;
        }
        // The two databases commit separately. Photos go first, so pht = 1 isn't committed ahead
        // of the photo it announces.
        pt.commit();
        ut.commit();
        std::printf("demo: %d portraits and %d plan pictures drawn\n", drawn, plansDrawn);
    } catch (const vessar::db::DbError& e) {
        std::fprintf(stderr, "demo: portraits not stored: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
