/*
 * Keeps one flat list of covered controllers, extended by tick and shortened by untick.
 */
#include "keys/schemecoverage.h"

namespace vessar::keys {

bool SchemeCoverage::tick(const QStringList& controllers)
{
    if (covered_.isEmpty()) {
        covered_ = controllers;
        return true;
    }
    // The test runs before the append: with A covered, ticking B and A adds neither.
    for (const QString& c : controllers)
        if (covered_.contains(c))
            return false;
    covered_ << controllers;
    return true;
}

void SchemeCoverage::untick(const QStringList& controllers)
{
    for (const QString& c : controllers)
        covered_.removeOne(c);
}

QString SchemeOverlapText() { return QString::fromUtf8("Данное действие вызовет пересечение схем доступа."); }

} // namespace vessar::keys
