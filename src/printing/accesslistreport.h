#pragma once
// The two prints of a person's access page: the access list (each access with its key, control key
// and schemes with their schedules) and the person's keys by controller. The page hands over what
// it shows; the reports are built by their own manual builds, not from a dataset.
#include "platform/report/reportmodel.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace vessar::printing {

// A shown cell with its font style (bold: a system key, italic: a guest key).
struct StyledText {
    QString text;
    bool bold = false;
    bool italic = false;
};

struct AccessListEntry {
    StyledText key;
    StyledText control;
    // Scheme, this year's schedule, next year's schedule (captions as the page shows them).
    QVector<std::array<QString, 3>> schemes;
};

// UserODOlist: Memo9 title, Memo2 the person; MasterData1 (Memo3 "Доступ №n", Memo5/Memo6 key,
// Memo7/Memo4 control key), MasterData2 the scheme headers once per access with schemes,
// MasterData3 (Memo15, Memo13, Memo14) one per scheme; page footer with the page count and time.
vessar::report::Report AccessListReport(const QString& personName, const QVector<AccessListEntry>& accesses);

struct ControllerKeysEntry {
    QString controller; // "name (MAC)"
    QStringList keys;
};
// frxReport3: Memo9 title, Memo2 the person; MasterData1 (Memo3) per controller, MasterData3
// (Memo15) per key.
vessar::report::Report ControllerKeysReport(const QString& personName, const QVector<ControllerKeysEntry>& controllers);

} // namespace vessar::printing
