#pragma once
// The memos of a report by name, looked up once when a manual build starts: layouts that refill
// hundreds of memos per band would otherwise search the report for each one.
#include "platform/report/reportmodel.h"

#include <QHash>

namespace vessar::reports {

class MemoIndex {
public:
    explicit MemoIndex(const vessar::report::Report& report)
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

private:
    QHash<QString, vessar::report::Memo*> m_memos;
};

} // namespace vessar::reports
