#pragma once
// The photo monitor's rules: the cell grid for each cell count, the texts of the two caption
// bands, the "Время внутри" figure, the photo and last-entry reads, and the controller menu of a
// cell.
#include "integration/choice.h"
#include "monitoring/eventreception.h"

#include <QByteArray>
#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::db { class Session; }

namespace vessar::integration {

inline constexpr int kCellWidth = 200;
inline constexpr int kCellHeight = 267;
inline constexpr int kMaxCells = 16;
// The counts of "Количество ячеек", in menu order.
inline constexpr int kCellCounts[] = {1, 2, 4, 8, 15};

struct CellGrid {
    int cols = 1;
    int rows = 1;
};
// 1 -> 1 x 1, 2 -> 2 x 1, 4 -> 4 x 1, 8 -> 4 x 2, 15 -> 5 x 3.
CellGrid CellGridFor(int count);
// Cell `index` (row by row) of the grid with cells of w x h.
QRect CellRect(int index, int count, int w = kCellWidth, int h = kCellHeight);
// The area the cells need at their start size (the window's smallest client area).
QSize CellAreaSize(int count);
// Index in kCellCounts, -1 for another count.
int CellCountChoice(int count);

// [dops] photomontime as seconds: a text that is not a positive number counts as 600.
int PhotoMonitorSeconds(const QString& setting);

// Kinds of the extra line ("Дополнительно выводить").
enum ExtraLineKind { ExtraNone = 0, ExtraTabnum = 1, ExtraPosition = 2, ExtraDepartment = 3, ExtraProp1 = 4,
                     ExtraProp4 = 7, ExtraController = 8, ExtraTimeInside = 9, ExtraLoadTime = 99 };
// The top band for kinds 0..8 (kind 8 from the cell caption without its bracketed id); nothing
// for 9 and 99, whose text the event's handling makes.
std::optional<QString> ExtraLineText(int kind, const vessar::monitoring::TUserCard& card, const QString& cellCaption);
// "[" + time + "] " + direction + CR LF + surname + " " + first name.
QString BottomBandText(const QString& timeText, const QString& direction, const vessar::monitoring::TUserCard& card);
// Whole seconds as minutes ":" two-digit seconds ("125:07"); "-" for none.
QString TimeInsideText(std::optional<qint64> seconds);
// Whether "Время внутри" is computed for the event: an exit passage (code 03 or 05).
bool IsExitPassage(const QString& direction, const QString& code);

// The person's last entry at the controller. Throws DbError.
std::optional<QDateTime> LastEntryAt(vessar::db::Session& db, const QString& dvs, const QString& userId);
// The photo of uph (userid 0: the default picture); empty when there is no row. Throws DbError.
QByteArray ReadPhoto(vessar::db::Session& imageDb, qint64 userId);

// One entry of a cell's "Выбрать контроллер" menu.
struct CellMenuItem {
    QString caption;
    QString id;          // controller id, or the section id of a submenu
    bool section = false;
    bool submenu = false; // a section holding something
    bool enabled = true;
};
// The items under the section `sectionHint` (empty: the top): sections first, then the
// controllers the operator may see (AllowedDevices; an observer's first and second lists),
// disabled when already bound or of passage-point type 9. Throws DbError.
QVector<CellMenuItem> CellMenuItems(vessar::db::Session& db, const QString& sectionHint, const QString& boundList,
                                    const QString& allowedDevices, int operatorType, const QStringList& observerLists);

} // namespace vessar::integration
