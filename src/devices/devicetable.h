#pragma once
// What the devices table shows: the rows of the controllers the operator may see (49 cells each,
// most of them hidden settings the property pages read), the camera and reader choice lists, and
// the controller search with its stepping through the hits.
#include "devices/controllers.h"
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::devices {

inline constexpr int kDeviceTableColumns = 49;
// Columns of AdvStringGrid1 the devices section reads back.
enum DeviceTableColumn : int {
    ColChosenFlag = 0, // cell (0,0): 1 once a controller was chosen
    ColMac = 1,
    ColName = 2,
    ColState = 3,
    ColType = 4,       // vtype
    ColInputs = 42,    // input labels written by the live poll
};

// The shown headers (columns 0-3 and 42); every other header is empty.
QStringList DeviceTableHeaders();
// Columns 4..41 and 43..48 are hidden.
bool DeviceTableColumnHidden(int col);

// A controller is shown to the operator when AllowedDevices allows it and, for an observer
// (type 3), the first observer list does not deny it.
bool ControllerVisible(const QString& id);

// The 49 cells of one table row.
QStringList DeviceRowCells(const DvsRow& row);

// The rows of the visible controllers ("SELECT * FROM fb_dvs"), by name in the Russian order
// (vessar::text::RussianCompare). Throws DbError.
QVector<QStringList> LoadDeviceTableRows(vessar::db::Session& session);

// "<P align=\"right\">Показано контроллеров: <b>N</b></p>"
QString DeviceFooterText(int shown);

// One choice list of the property pages with the hidden list of ids beside it: position N of
// `names` and of `ids` mean the same entry; entry 0 is "не назначена"/"не назначен" with id "0".
struct ChoiceList {
    QStringList names;
    QStringList ids;
};
// Linia cameras ("SELECT id,name FROM linia_cams ORDER by name").
ChoiceList LoadLiniaCameraList(vessar::db::Session& session);
// Trassir cameras, each shown as "[" + server + "] " + name.
ChoiceList LoadTrassirCameraList(vessar::db::Session& session);
// Fingerprint readers ("SELECT id,name FROM smartec_rds ORDER by name").
ChoiceList LoadFingerprintReaderList(vessar::db::Session& session);

// The ids of the visible controllers whose name or id contains `text` (trimmed, letter case
// ignored, bound as a parameter), ordered by name. An empty text finds nothing. Throws DbError.
QStringList SearchControllers(vessar::db::Session& session, const QString& text);

// The hits of the last search and the one shown.
class ControllerSearch {
public:
    void setHits(const QStringList& ids); // index 0, or -1 without hits
    void clear();
    const QStringList& hits() const { return m_hits; }
    int index() const { return m_index; }
    QString current() const;              // empty without hits
    // Next after the last returns to the first; previous before the first goes to the last.
    QString next();
    QString previous();
    // "N из M"; empty without hits.
    QString counterText() const;

private:
    QStringList m_hits;
    int m_index = -1;
};

} // namespace vessar::devices
