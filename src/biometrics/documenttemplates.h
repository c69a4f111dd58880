#pragma once
// The template mappings of the two passport kits (abbyy_tmpls, passvis_tmpls): how the fields a
// template recognises make up the person's four extra properties, and whether the portrait and
// the document picture go into the card by default.
#include "biometrics/passportprovider.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::db { class Session; }

namespace vessar::biometrics {

struct TemplateMapping {
    QString id;          // tmpl_id
    QString name;        // tmpl_name
    QString patterns[4]; // dop1 .. dop4
    bool savePhoto = false;    // svph 1
    bool saveDocument = false; // svim 1
};

// The rows of the kit's table ordered by name. Throws DbError.
QVector<TemplateMapping> ReadTemplateMappings(vessar::db::Session& db, PassportKitKind kind);

// The page grid's columns (row 0 is the header; rows as the grid holds them).
enum MappingColumn { MapColName = 0, MapColPattern1 = 1, MapColPhoto = 5, MapColDocument = 6, MapColId = 7, MapColState = 8, MappingColumnCount = 9 };
inline const QString kStateNew = QStringLiteral("n");
inline const QString kStateEdited = QStringLiteral("e");
inline const QString kStateDeleted = QStringLiteral("d");
QString YesNo(bool on);

// The module switch and every marked row written in one transaction: "d" deleted, "n" inserted,
// "e" updated, unmarked rows left alone. A failure rolls everything back (the caller keeps the
// marks, so a second try writes each row once). Throws DbError.
void SaveTemplateMappings(vessar::db::Session& db, PassportKitKind kind, bool moduleOn, const QVector<QStringList>& rows);

// The fb_min row switching the kit's module ("abbyy", "passvis").
QString ModuleKey(PassportKitKind kind);

// PassportVision's three document types: identifier, caption shown, in the catalogue's order.
struct VisionDocumentKind {
    QString id;
    QString caption;
};
const QVector<VisionDocumentKind>& VisionDocumentKinds();
// The catalogue's type for an identifier (nullptr for any other identifier).
VisionDocumentTypeRef VisionTypeFor(PassportVisionKit& service, const QString& id);

} // namespace vessar::biometrics
