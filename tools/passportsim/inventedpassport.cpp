/*
 * Draws an invented identity page and hides a machine-readable description of it in the same PNG,
 * so that a picture can later be "recognised" without any real recognition. On the way out,
 * EncodeDocumentPng draws the page, turns the document into JSON and stores that as Base64 in the
 * image's text. On the way back, ReadDocumentDescription takes the text from a loaded picture and
 * rebuilds the document through FromJson. The drawing itself is not read back, so what is seen and
 * what is recognised agree just because both come from one InventedDocument.
 */
#include "inventedpassport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

namespace passportsim {

namespace {
// Writer and reader share this key. After a change, PNG files written earlier count as pictures
// without a description.
const char kTextKey[] = "vessar-passport";
}

InventedDocument DemoDocument()
{
    InventedDocument d;
    // The line breaks and outer spaces in some texts go into the description as they are, so a
    // reader of the fields has to cope with them. DrawDocument tidies them for the page alone.
    d.fields = {
        {QStringLiteral("LastName"), QStringLiteral("Солнцева")},
        {QStringLiteral("FirstName"), QStringLiteral("Дарина")},
        {QStringLiteral("MiddleName"), QStringLiteral("Игоревна")},
        {QStringLiteral("BirthDate"), QStringLiteral("14.03.1991")},
        {QStringLiteral("BirthPlace"), QStringLiteral("гор. Заречный\r\nСеверной обл.")},
        {QStringLiteral("Series"), QStringLiteral("99 07")},
        {QStringLiteral("Number"), QStringLiteral("123456")},
        {QStringLiteral("IssueDate"), QStringLiteral("02.09.2015")},
        {QStringLiteral("Issuer"), QStringLiteral("  Отделом выдачи документов\nгор. Заречный  ")},
        {QStringLiteral("Name"), QStringLiteral("Дарина Солнцева")},
    };
    d.portrait = QRect(60, 320, 300, 400);
    return d;
}

QImage DrawDocument(const InventedDocument& doc)
{
    QImage page(1000, 760, QImage::Format_RGB32);
    page.fill(QColor(236, 226, 214));
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 90, 80), 3));
    // drawRect reaches one pixel beyond the rectangle's width and height, hence 11 against 10: the
    // frame's line runs from 10 to 989 on a page 1000 wide, equally far from both edges.
    p.drawRect(page.rect().adjusted(10, 10, -11, -11));
    QFont title = p.font();
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 30, page.width(), 50), Qt::AlignCenter, QStringLiteral("ОБРАЗЕЦ ДОКУМЕНТА"));
    QFont small = p.font();
    small.setPixelSize(18);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, 80, page.width(), 30), Qt::AlignCenter, QStringLiteral("вымышленный документ для демонстрации"));
    if (!doc.portrait.isEmpty()) {
        p.fillRect(doc.portrait, QColor(200, 214, 228));
        const QRect r = doc.portrait;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 70, 60));
        // Hair, face and shoulders are ellipses sized as fractions of the frame, each painted over
        // the one before. For the demo frame of 300x400 the hair is 150x150 and the face 120x140.
        p.drawEllipse(QRect(r.center().x() - r.width() / 4, r.top() + r.height() / 8, r.width() / 2, r.height() * 3 / 8));
        p.setBrush(QColor(240, 200, 170));
        p.drawEllipse(QRect(r.center().x() - r.width() / 5, r.top() + r.height() / 5, r.width() * 2 / 5, r.height() * 7 / 20));
        p.setBrush(QColor(60, 90, 140));
        p.drawEllipse(QRect(r.left() + r.width() / 8, r.top() + r.height() * 3 / 5, r.width() * 3 / 4, r.height() * 3 / 5));
        // The shoulders start at 3/5 of the frame's height and are 3/5 high, so they stick out
        // below: 240 + 240 = 480 in a frame of 400. Page colour covers the excess, and the outline
        // follows last.
        p.fillRect(QRect(r.left(), r.bottom() + 1, r.width(), page.height()), QColor(236, 226, 214));
        p.setPen(QPen(QColor(150, 90, 80), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    p.setPen(Qt::black);
    int y = 150;
    for (const InventedField& f : doc.fields) {
        // The full name repeats the first and last name, so it gets no row, yet it stays in the
        // description.
        if (f.id == QLatin1String("Name"))
            continue;
        p.setFont(small);
        p.drawText(QRect(400, y, 180, 26), Qt::AlignLeft | Qt::AlignVCenter, f.id);
        QFont value = small;
        value.setPixelSize(22);
        value.setBold(true);
        p.setFont(value);
        // Joins multi-line texts with single spaces, as a row is just 26 pixels high.
        QString shown = f.text.simplified();
        p.drawText(QRect(580, y, 400, 26), Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += 52;
    }
    return page;
}

QJsonObject ToJson(const InventedDocument& doc)
{
    QJsonArray fields;
    for (const InventedField& f : doc.fields)
        fields.append(QJsonObject{{QStringLiteral("id"), f.id}, {QStringLiteral("text"), f.text}});
    QJsonObject o{{QStringLiteral("fields"), fields}, {QStringLiteral("portraitBytes"), doc.portraitBytes}};
    // An empty rectangle is left out, and FromJson turns the missing key back into an empty one.
    if (!doc.portrait.isEmpty())
        o.insert(QStringLiteral("portrait"), QJsonArray{doc.portrait.x(), doc.portrait.y(), doc.portrait.width(), doc.portrait.height()});
    return o;
}

// Missing or mistyped entries become empty texts, an empty frame or 0 instead of an error. A frame
// needs exactly four numbers.
InventedDocument FromJson(const QJsonObject& o)
{
    InventedDocument d;
    for (const QJsonValue& v : o.value(QStringLiteral("fields")).toArray())
        d.fields.push_back({v.toObject().value(QStringLiteral("id")).toString(), v.toObject().value(QStringLiteral("text")).toString()});
    const QJsonArray r = o.value(QStringLiteral("portrait")).toArray();
    if (r.size() == 4)
        d.portrait = QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
    d.portraitBytes = o.value(QStringLiteral("portraitBytes")).toInt();
    return d;
}

QByteArray EncodeDocumentPng(const InventedDocument& doc)
{
    QImage page = DrawDocument(doc);
    // Base64 keeps the description Latin-1, as a PNG text chunk wants it.
    page.setText(QString::fromLatin1(kTextKey),
                 QString::fromLatin1(QJsonDocument(ToJson(doc)).toJson(QJsonDocument::Compact).toBase64()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

// Returns false and leaves doc untouched when the text is missing or isn't a JSON object.
// fromBase64 skips invalid characters without complaint, so the object test is what catches
// damaged text.
bool ReadDocumentDescription(const QImage& picture, InventedDocument* doc)
{
    const QString text = picture.text(QString::fromLatin1(kTextKey));
    if (text.isEmpty())
        return false;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromBase64(text.toLatin1()));
    if (!json.isObject())
        return false;
    *doc = FromJson(json.object());
    return true;
}

} // namespace passportsim
