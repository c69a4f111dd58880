/*
 * Lays out guest passes page by page with one painter. A single routine draws both parts of a pass
 * into whatever rectangle it is given, so the stub is the same drawing under a rotated coordinate
 * system. Sizes derive from the rectangle's height, which keeps the layout independent of the
 * device's resolution.
 */
#include "people/guestpassprint.h"

#include <QDateTime>
#include <QPagedPaintDevice>
#include <QPainter>

namespace vessar::people {

namespace {

struct Field {
    const char* title;
    QString GuestPass::*text;
};
// Array order is print order. The letter is absent because paintPart draws it separately, in large
// type.
const Field kFields[] = {
    {"№ п/п", &GuestPass::number},     {"ФИО", &GuestPass::name},     {"Документ", &GuestPass::document},
    {"Организация", &GuestPass::organisation}, {"Авто", &GuestPass::vehicle}, {"По заявке", &GuestPass::request},
};

// One part of the pass (main or stub) in the rectangle, in device units.
void paintPart(QPainter& p, const QRectF& r, const GuestPass& pass, bool stub, const QString& firm)
{
    p.drawRect(r);
    // A tenth of the height is the unit for everything below: a height of 1000 gives rows of 100,
    // text of 45 pixels and a letter of 160.
    const qreal line = r.height() / 10;
    QFont f = p.font();
    f.setPixelSize(int(line * 0.45));
    p.setFont(f);
    p.drawText(QRectF(r.left(), r.top(), r.width(), line), Qt::AlignCenter, firm);
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        // The 1.2 leaves room for the firm's line, so the six fields span 1.2 to 7.2 units.
        const QRectF row(r.left() + line * 0.2, r.top() + line * (i + 1.2), r.width() - line * 0.4, line);
        const QString value = pass.*kFields[i].text;
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kFields[i].title) + QStringLiteral(": ")
                                                                + (stub ? value.trimmed() : value));
    }
    QFont big = f;
    big.setPixelSize(int(line * 1.6));
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRectF(r.right() - line * 2.2, r.bottom() - line * 2.2, line * 2, line * 2), Qt::AlignCenter,
               pass.letter.isEmpty() ? QStringLiteral("А") : pass.letter);
    // Drops the big bold font; otherwise the print time, and the next part, which starts from the
    // painter's font, would inherit it.
    p.setFont(f);
    p.drawText(QRectF(r.left() + line * 0.2, r.bottom() - line, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Напечатан: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

} // namespace

int PaintGuestPasses(QPagedPaintDevice& device, const QVector<GuestPass>& passes, const QString& firm)
{
    if (passes.isEmpty())
        return 0;
    QPainter p(&device);
    const QRectF page(0, 0, device.width(), device.height());
    int pages = 0;
    for (const GuestPass& pass : passes) {
        // The painter already starts on the first page, so only later passes need a new one.
        if (pages > 0)
            device.newPage();
        const QRectF main(page.left(), page.top(), page.width() * 0.62, page.height() * 0.5);
        paintPart(p, main, pass, false, firm);
        // The stub, turned by 90 degrees beside the main part.
        p.save();
        // After the turn, local x runs up the page and local y to the right, so the stub covers
        // 0.65 to 0.98 of the width in the upper half.
        p.translate(page.width() * 0.65, page.height() * 0.5);
        p.rotate(-90);
        paintPart(p, QRectF(0, 0, page.height() * 0.5, page.width() * 0.33), pass, true, firm);
        p.restore();
        ++pages;
    }
    return pages;
}

} // namespace vessar::people
