/*
 * Reads and writes the template mappings of the two passport kits, and ties the identifiers of the
 * vision document kinds to the kit's type objects. The kit kind selects the page, the module key
 * and the table, while rows travel as string lists indexed by the MapCol constants. Reading turns
 * the yes/no texts of a row into flags, and saving turns them into 1 or 0 for the database. Saving
 * acts on the state mark each row carries and commits once, after the last row.
 */
#include "biometrics/documenttemplates.h"

#include "integration/modulepages.h"
#include "platform/db/db.h"
#include "session/dbconnections.h"

namespace vessar::biometrics {

using vessar::db::Params;
using vessar::integration::ModulePage;

namespace {

ModulePage mappingPageOf(PassportKitKind kind) { return kind == PassportKitKind::Reader ? ModulePage::Abbyy : ModulePage::PassVis; }

// Only the exact text YesNo(true) gives counts as 1; "нет", an empty cell or any other spelling
// becomes 0.
int mappingFlagOf(const QString& yesNo) { return yesNo == YesNo(true) ? 1 : 0; }

} // namespace

QString YesNo(bool on) { return on ? QStringLiteral("да") : QStringLiteral("нет"); }

QString ModuleKey(PassportKitKind kind) { return vessar::integration::PageInfo(mappingPageOf(kind)).key; }

QVector<TemplateMapping> ReadTemplateMappings(vessar::db::Session& db, PassportKitKind kind)
{
    // The page's own reading of the table, so the window and the page show the same rows.
    QVector<TemplateMapping> out;
    for (const QStringList& row : vessar::integration::ReadPageRows(db, mappingPageOf(kind))) {
        TemplateMapping m;
        // QStringList::value() gives an empty string for a column the row lacks, so a short row
        // yields empty fields instead of an index failure.
        m.name = row.value(MapColName);
        for (int i = 0; i < 4; ++i)
            m.patterns[i] = row.value(MapColPattern1 + i);
        m.savePhoto = mappingFlagOf(row.value(MapColPhoto)) == 1;
        m.saveDocument = mappingFlagOf(row.value(MapColDocument)) == 1;
        m.id = row.value(MapColId);
        out << m;
    }
    return out;
}

void SaveTemplateMappings(vessar::db::Session& db, PassportKitKind kind, bool moduleOn, const QVector<QStringList>& rows)
{
    const bool reader = kind == PassportKitKind::Reader;
    // The module switch and the rows share this transaction; an exception on the way leaves before
    // commit() is reached.
    vessar::db::Transaction tx(db);
    vessar::integration::WriteModuleSwitch(db, ModuleKey(kind), moduleOn);
    for (const QStringList& row : rows) {
        const QString state = row.value(MapColState);
        if (state == kStateDeleted) {
            vessar::session::DbExec(db,
                                    reader ? QStringLiteral("DELETE FROM abbyy_tmpls WHERE tmpl_id=:id")
                                           : QStringLiteral("DELETE FROM passvis_tmpls WHERE tmpl_id=:id"),
                                    Params{{QStringLiteral("id"), row.value(MapColId)}});
            continue;
        }
        // An unmarked row has nothing to store, and without this test it would fall into the
        // UPDATE branch below.
        if (state != kStateNew && state != kStateEdited)
            continue;
        // The values common to INSERT and UPDATE; the name, v2, is added for a new row only, as
        // the UPDATE has no :v2 and so leaves tmpl_name as stored.
        Params p{{QStringLiteral("v1"), row.value(MapColId)},
                 {QStringLiteral("v3"), row.value(MapColPattern1)},
                 {QStringLiteral("v4"), row.value(MapColPattern1 + 1)},
                 {QStringLiteral("v5"), row.value(MapColPattern1 + 2)},
                 {QStringLiteral("v6"), row.value(MapColPattern1 + 3)},
                 {QStringLiteral("v7"), mappingFlagOf(row.value(MapColPhoto))},
                 {QStringLiteral("v8"), mappingFlagOf(row.value(MapColDocument))}};
        if (state == kStateNew) {
            p.set(QStringLiteral("v2"), row.value(MapColName));
            vessar::session::DbExec(
                db,
                reader ? QStringLiteral("INSERT INTO abbyy_tmpls (tmpl_id,tmpl_name,dop1,dop2,dop3,dop4,svph,svim) "
                                        "VALUES (:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)")
                       : QStringLiteral("INSERT INTO passvis_tmpls (tmpl_id,tmpl_name,dop1,dop2,dop3,dop4,svph,svim) "
                                        "VALUES (:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
                p);
        } else {
            vessar::session::DbExec(
                db,
                reader ? QStringLiteral("UPDATE abbyy_tmpls SET dop1=:v3,dop2=:v4,dop3=:v5,dop4=:v6,svph=:v7,svim=:v8 WHERE tmpl_id=:v1")
                       : QStringLiteral("UPDATE passvis_tmpls SET dop1=:v3,dop2=:v4,dop3=:v5,dop4=:v6,svph=:v7,svim=:v8 WHERE tmpl_id=:v1"),
                p);
        }
    }
    tx.commit();
}

const QVector<VisionDocumentKind>& VisionDocumentKinds()
{
    // VisionTypeFor() picks entries by their position, 0 to 2, so a change of order here must be
    // matched there.
    static const QVector<VisionDocumentKind> kinds{
        {QStringLiteral("RussianPassport"), QStringLiteral("Внутренний паспорт РФ")},
        {QStringLiteral("RussianForeignPassport"), QStringLiteral("Заграничный паспорт РФ")},
        {QStringLiteral("RussianInsuranceCertificate"), QStringLiteral("СНИЛС")},
    };
    return kinds;
}

VisionDocumentTypeRef VisionTypeFor(PassportVisionKit& service, const QString& id)
{
    // The group is fetched from the service on each call; the comparison of identifiers is exact
    // and case-sensitive.
    const auto group = service.documentCatalogue()->documentGroup();
    if (id == VisionDocumentKinds()[0].id)
        return group->internalPassport();
    if (id == VisionDocumentKinds()[1].id)
        return group->foreignPassport();
    if (id == VisionDocumentKinds()[2].id)
        return group->insuranceCertificate();
    return {};
}

} // namespace vessar::biometrics
