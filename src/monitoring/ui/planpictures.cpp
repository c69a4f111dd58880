/*
 * Paints the plan icons with QPainter and hands them out by name. PlanPicture lower-cases the name
 * and asks a process-wide cache; on a miss draw() picks a painting function by exact name or by
 * prefix, and the result is kept, even when it is null. PlanIconPictureName turns a plan icon into
 * such a name, and MakePlanPageBox builds the scroll area that shows the plan's own picture. The
 * cache has no lock and QPixmap belongs to the GUI thread, so call PlanPicture from there.
 */
#include "monitoring/ui/planpictures.h"

#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QPainter>
#include <QPainterPath>

namespace vessar::monitoring {

namespace {

QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    // A new QPixmap holds undefined pixels, so without this fill there would be garbage around the
    // drawn shapes.
    pm.fill(Qt::transparent);
    return pm;
}

// A door in its frame: green in control, light open door, red closed door, grey when cut off.
QPixmap controller(const QString& mode, const QString& guard)
{
    QPixmap pm = canvas(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // "open" gives green, "close" red and "out" grey; "control" and any other mode fall through to
    // blue.
    QColor body = mode == QLatin1String("open") ? QColor(60, 170, 60)
                : mode == QLatin1String("close") ? QColor(200, 50, 40)
                : mode == QLatin1String("out") ? QColor(150, 150, 150)
                                               : QColor(40, 110, 200);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(QRectF(4.5, 2.5, 23, 27));
    p.setBrush(body);
    // Only "open" gets the slanted leaf. The other modes, "out" included, share the closed door
    // with a white knob and differ by colour alone.
    if (mode == QLatin1String("open")) {
        QPolygonF leaf;
        leaf << QPointF(8, 4) << QPointF(18, 8) << QPointF(18, 30) << QPointF(8, 28);
        p.drawPolygon(leaf);
    } else {
        p.drawRect(QRectF(8, 5, 16, 22));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(20.5, 16.5), 1.5, 1.5);
    }
    // An empty guard means no shield. "alarm" is red, "sound" amber, and any other non-empty
    // value, such as "sec", dark blue.
    if (!guard.isEmpty()) {
        // The shield of an armed controller, coloured by its inputs.
        const QColor shield = guard == QLatin1String("alarm") ? QColor(230, 30, 30)
                            : guard == QLatin1String("sound") ? QColor(250, 190, 20)
                                                              : QColor(20, 60, 150);
        QPainterPath path;
        path.moveTo(23, 17);
        path.lineTo(31, 19);
        path.lineTo(31, 25);
        path.quadTo(31, 30, 27, 32);
        path.quadTo(23, 30, 23, 25);
        path.closeSubpath();
        // The white outline keeps the shield apart from the door it partly covers, so the shield
        // has to be painted after the door.
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(shield);
        p.drawPath(path);
    }
    return pm;
}

QPixmap canController(bool connected)
{
    QPixmap pm = canvas(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(connected ? QColor(0, 140, 170) : QColor(160, 160, 160));
    p.drawRoundedRect(QRectF(2.5, 6.5, 27, 19), 4, 4);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(2, 6, 28, 20), Qt::AlignCenter, QStringLiteral("CAN"));
    // The stroke is drawn last so that it crosses over the lettering.
    if (!connected) {
        p.setPen(QPen(QColor(200, 30, 30), 2.5));
        p.drawLine(QPointF(5, 27), QPointF(27, 5));
    }
    return pm;
}

// Lit and unlit plates share one geometry and differ only in the two fill colours.
QPixmap plate(bool lit)
{
    QPixmap pm = canvas(16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(50, 50, 50), 1));
    p.setBrush(lit ? QColor(255, 210, 0) : QColor(120, 130, 140));
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    p.setBrush(lit ? QColor(255, 80, 0) : QColor(60, 60, 60));
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    return pm;
}

// A camera body pointing up before rotation (0 degrees), turned clockwise by the angle.
QPixmap camera(int angle, const QColor& colour)
{
    QPixmap pm = canvas(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin moved to the centre first, the rotation turns the camera about the middle of
    // the picture. The lens tip at (0, -13) lands on pixel (16, 3) at 0 degrees and on (29, 16) at
    // 90. The farthest corner, (8, -13), is about 15.3 from the centre, so the camera fits the
    // 32-pixel canvas at every angle.
    p.translate(16, 16);
    p.rotate(angle);
    p.setPen(QPen(QColor(30, 30, 30), 1.2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(-6, -4, 12, 16), 2, 2);
    QPolygonF lens;
    lens << QPointF(-4, -4) << QPointF(4, -4) << QPointF(8, -13) << QPointF(-8, -13);
    p.setBrush(colour.lighter(150));
    p.drawPolygon(lens);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(0, -9), 2.5, 2.5);
    return pm;
}

QPixmap unitronik(int kind, bool grey)
{
    QPixmap pm = canvas(24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Grey replaces only the red parts; outline and white areas stay the same, so the shape still
    // tells the kind.
    const QColor red = grey ? QColor(140, 140, 140) : QColor(210, 40, 30);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    if (kind == 2) { // the panel: a box with a flame
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(QRectF(2.5, 2.5, 19, 19));
        QPainterPath flame;
        flame.moveTo(12, 5);
        flame.quadTo(18, 12, 15, 18);
        flame.quadTo(12, 20, 9, 18);
        flame.quadTo(6, 12, 12, 5);
        p.setBrush(red);
        p.drawPath(flame);
    } else if (kind == 0) { // smoke sensor: a round head
        p.setBrush(red);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
    } else { // manual call point: a square with a button
        p.setBrush(red);
        p.drawRect(QRectF(3.5, 3.5, 17, 17));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8.5, 8.5, 7, 7));
    }
    return pm;
}

QPixmap menuPicture(int n)
{
    // 46 is the panel, 0 the smoke sensor and every other number the call point. The 24-pixel
    // drawing is scaled down smoothly to 16.
    if (n == 46)
        return unitronik(2, false).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return unitronik(n == 0 ? 0 : 1, false).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap draw(const QString& name)
{
    // Exact names mapped to the mode and guard arguments of controller(). The keys are lower case,
    // so the name must arrive already lower-cased, as PlanPicture passes it.
    static const QHash<QString, std::pair<const char*, const char*>> controllers = {
        {"image_lib", {"control", ""}},           {"image_lib_open", {"open", ""}},
        {"image_lib_close", {"close", ""}},       {"image_lib_sec", {"control", "sec"}},
        {"image_lib_sec_alarm", {"control", "alarm"}}, {"image_lib_sec_sound", {"control", "sound"}},
        {"image_lib_open_sec", {"open", "sec"}},  {"image_lib_open_sec_alarm", {"open", "alarm"}},
        {"image_lib_open_sec_sound", {"open", "sound"}}, {"image_lib_close_sec", {"close", "sec"}},
        {"image_lib_close_sec_alarm", {"close", "alarm"}}, {"image_lib_close_sec_sound", {"close", "sound"}},
        {"image_lib_out", {"out", ""}},
    };
    if (const auto it = controllers.constFind(name); it != controllers.constEnd())
        return controller(QLatin1String(it->first), QLatin1String(it->second));
    if (name == QLatin1String("image_can"))
        return canController(true);
    if (name == QLatin1String("image_can_disconnect"))
        return canController(false);
    if (name == QLatin1String("image_controlplate"))
        return plate(false);
    if (name == QLatin1String("image_controlplate_a"))
        return plate(true);
    for (const char* kind : {"image_linia", "image_trassir"}) {
        if (name.startsWith(QLatin1String(kind))) {
            bool ok = false;
            // What follows the prefix must be a plain number: "image_linia45" gives 45, while
            // "image_linia" alone fails the conversion and gives a null pixmap.
            const int angle = name.mid(int(qstrlen(kind))).toInt(&ok);
            // Eight directions pass, 0 to 315 in steps of 45; 30 and 360 are both refused.
            if (!ok || angle % 45 != 0 || angle < 0 || angle > 315)
                return {};
            return camera(angle, qstrcmp(kind, "image_linia") == 0 ? QColor(70, 130, 70) : QColor(60, 90, 160));
        }
    }
    if (name.startsWith(QLatin1String("image_unitronik"))) {
        // 15 is the length of "image_unitronik". For "image_unitronik2_grey" the rest is "2_grey",
        // so kind is 2 and grey is true. Without a leading digit toInt() gives 0, the smoke
        // sensor.
        const QString rest = name.mid(15);
        const bool grey = rest.endsWith(QLatin1String("_grey"));
        const int kind = rest.left(1).toInt();
        return unitronik(kind, grey);
    }
    // A tail that is not a number also converts to 0 and so shows the smoke sensor.
    if (name.startsWith(QLatin1String("menu")))
        return menuPicture(name.mid(4).toInt());
    return {};
}

} // namespace

QPixmap PlanPicture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    const QString key = name.toLower();
    auto it = cache.find(key);
    // Null pixmaps are stored too, so an unknown name runs through draw() only once. Entries are
    // not removed, so the cache grows with the number of different names.
    if (it == cache.end())
        it = cache.insert(key, draw(key));
    return *it;
}

QString PlanIconPictureName(const PlanIcon& icon)
{
    // The mixed case of "Image_lib" does no harm because PlanPicture lower-cases it. The camera
    // angle is appended unchecked: a rotate of 30 gives "image_linia30", for which PlanPicture
    // returns a null pixmap.
    switch (icon.kind) {
    case IconKind::Controller: return IsCanController(icon.id) ? QStringLiteral("image_can") : QStringLiteral("Image_lib");
    case IconKind::SubDevice: return QStringLiteral("image_controlplate");
    case IconKind::Linia: return QStringLiteral("image_linia") + QString::number(icon.rotate);
    case IconKind::Trassir: return QStringLiteral("image_trassir") + QString::number(icon.rotate);
    case IconKind::Unitronik:
        return icon.tip == 25 ? QStringLiteral("image_unitronik0")
             : icon.tip == 26 ? QStringLiteral("image_unitronik1")
                              : QStringLiteral("image_unitronik2");
    }
    return {};
}

// The box is created without a parent, so the caller must take ownership; the label then belongs
// to the box through setWidget(). The picture pointer is written unconditionally and must not be
// null.
QScrollArea* MakePlanPageBox(const QByteArray& jpeg, const QSize& emptySize, QLabel** picture)
{
    auto* box = new QScrollArea;
    box->setFrameShape(QFrame::NoFrame);
    QPalette pal = box->palette();
    // The decimal number is 0xF9F5F3 with blue in the high byte, hence red 0xF3, green 0xF5 and
    // blue 0xF9 here.
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF9)); // the plans' page colour 16381427
    box->setPalette(pal);
    box->viewport()->setPalette(pal);
    auto* label = new QLabel;
    QPixmap pm;
    // Empty data means a plan without a picture and gives no tool tip; only bytes that fail to
    // decode set it. The format is detected from the data, not forced to JPEG.
    if (!jpeg.isEmpty() && !pm.loadFromData(jpeg))
        label->setToolTip(QStringLiteral("Изображение плана не читается"));
    label->setPixmap(pm);
    // The scroll area does not resize its widget by default, so the label's own size decides the
    // scroll range and is set before setWidget().
    label->resize(pm.isNull() ? emptySize : pm.size());
    box->setWidget(label);
    *picture = label;
    return box;
}

} // namespace vessar::monitoring
