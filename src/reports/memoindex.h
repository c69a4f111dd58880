#pragma once
// The memos and bands of a report by name, looked up once when a manual build starts: layouts that
// refill memos and show bands for every row would otherwise search the whole report each time.
#include "platform/report/reportengine.h"
#include "platform/report/reportmodel.h"

#include <QHash>

namespace vessar::reports {

class MemoIndex {
public:
    explicit MemoIndex(vessar::report::Report& report) : m_report(report)
    {
        for (const auto& page : report.pages)
            for (const auto& band : page.bands)
                for (const auto& object : band.objects)
                    if (auto* m = dynamic_cast<vessar::report::Memo*>(object.get()))
                        m_memos.insert(m->name, m);
    }
    // Sets the text of the memo of that name, if the report has one.
    void set(const QString& name, const QString& text) const
    {
        if (vessar::report::Memo* m = m_memos.value(name))
            m->text = text;
    }
    // The memo named by a literal (found on first use, then by the literal's address), or null.
    vessar::report::Memo* memo(const char* name)
    {
        vessar::report::Memo*& m = m_byLiteral[name];
        if (!m)
            m = m_report.findAs<vessar::report::Memo>(QLatin1String(name));
        return m;
    }
    void set(const char* name, const QString& text)
    {
        if (vessar::report::Memo* m = memo(name))
            m->text = text;
    }
    // The band named by a literal (found on first use), or null.
    vessar::report::Band* band(const char* name)
    {
        vessar::report::Band*& band = m_bands[name];
        if (!band)
            band = m_report.findBand(QLatin1String(name));
        return band;
    }
    // Shows the band named by a literal.
    void showBand(vessar::report::ReportEngine& engine, const char* name)
    {
        if (const vessar::report::Band* b = band(name))
            engine.showBand(*b);
        else
            engine.showBand(QLatin1String(name));
    }

private:
    vessar::report::Report& m_report;
    QHash<QString, vessar::report::Memo*> m_memos;
    QHash<const char*, vessar::report::Memo*> m_byLiteral;
    QHash<const char*, vessar::report::Band*> m_bands;
};

} // namespace vessar::reports
