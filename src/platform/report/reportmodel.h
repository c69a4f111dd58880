#pragma once
// The banded report: pages in millimetres, bands of named objects, the build hooks and the value
// callback. A built-in layout is C++ code that fills one of these; a template file is read into
// one by Fr3Reader.
#include "platform/report/reportobjects.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace vessar::report {

class ReportEngine;

enum class BandType { ReportTitle, PageHeader, Header, GroupHeader, MasterData, GroupFooter, Summary, PageFooter };

struct Band {
    Band() = default;
    Band(BandType t, QString n, double h) : type(t), name(std::move(n)), height(h) {}
    Band(const Band& other);
    Band& operator=(const Band& other);
    Band(Band&&) = default;
    Band& operator=(Band&&) = default;

    BandType type = BandType::MasterData;
    QString name;
    double height = 10;     // mm
    bool visible = true;
    bool stretch = false;   // grows with its stretching memos
    bool reprintOnNewPage = false; // a Header or GroupHeader repeated on every page
    int rowCount = 0;       // a MasterData band of an automatic build is shown this many times
    // A GroupHeader of an automatic build: the group's value for a record (1-based); a new group
    // starts where it changes, and the GroupFooter after the data band closes the previous one.
    std::function<QVariant(int record)> groupCondition;
    std::vector<std::unique_ptr<ReportObject>> objects;

    template <class T> T& add(QString objectName, QRectF rect) {
        auto o = std::make_unique<T>();
        o->name = std::move(objectName);
        o->rect = rect;
        T& ref = *o;
        objects.push_back(std::move(o));
        return ref;
    }
    ReportObject* find(const QString& objectName) const;
};

struct ReportPage {
    QString name;
    QSizeF paper{210, 297}; // mm, portrait sides; landscape swaps them
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    bool endless = false;   // one page that grows downwards to hold everything
    bool endlessWidth = false; // the page grows sideways to hold a wide cross-tab
    bool visible = true;
    std::vector<Band> bands;

    QSizeF size() const { return landscape ? QSizeF(paper.height(), paper.width()) : paper; }
    Band& addBand(BandType type, QString bandName, double height);
    Band* band(const QString& bandName);
    Band* bandOf(BandType type);
};

struct Report {
    std::vector<ReportPage> pages;
    // Answers a [name] of a memo; names compare without regard to case, so the callback gets the
    // name as written and decides itself. An invalid QVariant leaves the text empty.
    std::function<QVariant(const QString& name)> getValue;
    // Builds the pages by hand (showBand per record). Without it every MasterData band is shown
    // rowCount times between the title and the summary.
    std::function<void(ReportEngine&)> manualBuild;
    // Called with the copy of each object about to be laid out (after variables are filled).
    std::function<void(ReportObject&)> beforePrint;

    ReportPage& addPage(QString pageName, QSizeF paper = {210, 297}, bool landscape = false);
    ReportPage* page(const QString& pageName);
    // The first object of that name on any page, or null.
    ReportObject* find(const QString& objectName) const;
    Band* findBand(const QString& bandName);
    template <class T> T* findAs(const QString& objectName) const { return dynamic_cast<T*>(find(objectName)); }
};

} // namespace vessar::report
