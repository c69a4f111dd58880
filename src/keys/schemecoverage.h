#pragma once
// The controllers covered by the ticked access schemes of a guest key: one key may reach a
// controller through one scheme only, so ticking a scheme that meets the covered controllers is
// refused. Shared by every list of guest-key schemes.
#include <QString>
#include <QStringList>

namespace vessar::keys {

class SchemeCoverage {
public:
    // Ticking a scheme with these controllers: false (and nothing changes) when one of them is
    // covered already; else they become covered.
    bool tick(const QStringList& controllers);
    // Unticking: the first equal line of each controller leaves the covered list.
    void untick(const QStringList& controllers);
    void clear() { covered_.clear(); }
    void add(const QStringList& controllers) { covered_ << controllers; }
    const QStringList& covered() const { return covered_; }

private:
    QStringList covered_;
};

// "Данное действие вызовет пересечение схем доступа."
QString SchemeOverlapText();

} // namespace vessar::keys
