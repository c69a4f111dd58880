#pragma once
// An invented identity document for the passport-scanning stand-ins: a drawn page with a
// portrait, and the description of what a recognition kit reads from it, carried inside the PNG
// so that a picture file on disk recognises as what it shows.
#include <QImage>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QVector>

namespace passportsim {

struct InventedField {
    QString id;
    QString text;
};

struct InventedDocument {
    QVector<InventedField> fields;
    QRect portrait;          // empty: the page has no portrait
    int portraitBytes = 0;   // above 0: the kit hands out only a stub of that many bytes
};

// The demo person: an invented name, birth date, number and issuer, with multi-line texts.
InventedDocument DemoDocument();

// The drawn page (needs a QGuiApplication for its text).
QImage DrawDocument(const InventedDocument& doc);

// The page as PNG bytes carrying the description; and the description read back from a picture
// file's bytes (nothing when the picture carries none).
QByteArray EncodeDocumentPng(const InventedDocument& doc);
bool ReadDocumentDescription(const QImage& picture, InventedDocument* doc);

QJsonObject ToJson(const InventedDocument& doc);
InventedDocument FromJson(const QJsonObject& o);

} // namespace passportsim
