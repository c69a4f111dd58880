#pragma once
// Lays passes out for a layout of the list: the built-in report or the template file, built for
// the people given; tells the operator once what failed (template missing or unloadable, parts of
// a template that do not print, photos that could not be read).
#include "platform/report/preparedreport.h"
#include "printing/passreport.h"

#include <functional>
#include <memory>

class QWidget;

namespace vessar::printing {

// Nothing (after a message) when the template cannot be used.
std::shared_ptr<const vessar::report::PreparedReport> PreparePasses(const QString& templatesDir, const QStringList& layoutNames,
                                                                    const PassBuild& build, QWidget* parent = nullptr);

// Reads photos from the image database; a failed read is told and the pass prints without it.
std::function<QByteArray(qint64)> PhotoReader(QWidget* parent);

} // namespace vessar::printing
