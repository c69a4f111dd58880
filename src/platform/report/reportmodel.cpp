/*
 * Builds, copies and searches the tree of a report: pages own bands, and bands own objects. Layout
 * code appends pages and bands and fills them through the returned references. Lookups by name
 * ignore case and scan in insertion order, so the first of several duplicates wins, and no match
 * gives null.
 */
#include "platform/report/reportmodel.h"

#include "platform/report/crosstab.h"

namespace vessar::report {

// Converts pixels to points: 16 gives 16 * 72 / 96 = 12 pt.
QFont Memo::defaultFont(double pixelHeight, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    // Sizes are given as the screen pixels of the original layouts (96 per inch).
    f.setPointSizeF(pixelHeight * 72.0 / 96.0);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

CrossTabObject::CrossTabObject() : ReportObject(ObjectKind::CrossTab), crossTab(std::make_shared<CrossTab>()) {}
CrossTabObject::~CrossTabObject() = default;
// Copies the shared pointer, so both objects refer to one CrossTab.
CrossTabObject::CrossTabObject(const CrossTabObject& other) = default;

// Fields are listed by hand; one added to Band but not here is lost in copies. Objects are
// uniquely owned, hence cloned.
Band::Band(const Band& other)
    : type(other.type), name(other.name), height(other.height), visible(other.visible), stretch(other.stretch),
      reprintOnNewPage(other.reprintOnNewPage), rowCount(other.rowCount), groupCondition(other.groupCondition) {
    for (const auto& o : other.objects) objects.push_back(o->clone());
}

Band& Band::operator=(const Band& other) {
    if (this != &other) {
        // Cloning finishes before this band changes, so an exception there leaves it intact.
        Band copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ReportObject* Band::find(const QString& objectName) const {
    for (const auto& o : objects)
        if (o->name.compare(objectName, Qt::CaseInsensitive) == 0) return o.get();
    return nullptr;
}

Band& ReportPage::addBand(BandType type, QString bandName, double height) {
    // May reallocate the vector, invalidating references from earlier addBand calls on this page.
    bands.emplace_back(type, std::move(bandName), height);
    return bands.back();
}

Band* ReportPage::band(const QString& bandName) {
    for (auto& b : bands)
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

Band* ReportPage::bandOf(BandType type) {
    for (auto& b : bands)
        if (b.type == type) return &b;
    return nullptr;
}

ReportPage& Report::addPage(QString pageName, QSizeF paper, bool landscape) {
    // References to earlier pages may likewise dangle after this.
    pages.emplace_back();
    pages.back().name = std::move(pageName);
    pages.back().paper = paper;
    pages.back().landscape = landscape;
    return pages.back();
}

ReportPage* Report::page(const QString& pageName) {
    for (auto& p : pages)
        if (p.name.compare(pageName, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

ReportObject* Report::find(const QString& objectName) const {
    for (const auto& p : pages)
        for (const auto& b : p.bands)
            if (auto* o = b.find(objectName)) return o;
    return nullptr;
}

Band* Report::findBand(const QString& bandName) {
    for (auto& p : pages)
        if (auto* b = p.band(bandName)) return b;
    return nullptr;
}

} // namespace vessar::report
