#pragma once
// Passes: the three built-in layouts, the template list, and the build that shows one band per
// person with its colour, photo, barcodes and variables.
#include "platform/report/reportmodel.h"
#include "printing/passvariables.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vessar::printing {

enum BuiltInPassLayout { TwoSided = 0, OneSidedWithPhoto = 1, OneSidedWithoutPhoto = 2, FirstTemplate = 3 };

// The built-in report: Page1 (two-sided, MasterData1) and Page2 (one-sided, MasterData2 with a
// photo and MasterData3 without).
vessar::report::Report BuiltInPassReport();
// "templates" beside the program.
QString PassTemplatesDir();
// The three built-in names, then every "*.fr3" file of the folder (when it exists).
QStringList PassLayoutNames(const QString& templatesDir);
// The extra-line choices: none, position, department and the four property captions.
QStringList ExtraLineNames();

struct PassBuild {
    int layout = 0;                   // index into the layout list
    std::vector<PassVariables> people; // one pass each, in order
    std::function<QColor(const PassVariables&)> colorOf; // the shapes' colour of a pass
    std::function<QByteArray(qint64 personId)> photoOf;  // the JPEG, empty without one
    bool barcodes = false;            // templates on the card page set the key barcodes
};

// What went wrong while passes were built, to be told once afterwards.
struct PassBuildReport {
    QStringList photoErrors;
};

// Sets up `report` (the built-in report for layouts 0-2, a loaded template otherwise) to build
// the passes; the returned report fills while the engine runs.
std::shared_ptr<PassBuildReport> SetUpPassBuild(vessar::report::Report& report, const PassBuild& build);

// A photo turned a quarter clockwise (the two-sided layout prints it across the card).
QImage TurnClockwise(const QImage& image);

} // namespace vessar::printing
