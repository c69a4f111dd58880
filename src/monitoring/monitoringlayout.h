#pragma once
// The operator's saved monitoring layout: the text u_fav of the operator's row in fb_uzp, 13
// lines separated by CR LF (no line end after the last). Line 1 holds fixed-width fields (upper
// case hexadecimal, zero-padded): the live plan page, the plan and photo panel sizes, whether
// monitoring and the photo monitor ran, the screen size, the photo monitor's window, options and
// 16 cell bindings, and the filter switch. Line 2 lists the controllers left out of the filter
// (last 6 hexadecimal digits each), line 3 the direction ticks, lines 4-11 the eight conditions,
// line 12 the grid's columns, line 13 the menu pin. "Запомнить расположение элементов" (or
// Ctrl+Alt+F in the monitoring section) writes it, "Сбросить" empties it, and the main window's
// start applies it.
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace vessar::db { class Session; }

namespace vessar::monitoring {

inline constexpr int kPhotoMonitorCells = 16;

// The photo monitor's part of line 1.
struct PhotoMonitorLayout {
    int width = 0;
    int height = 0;
    int top = 0;   // 0 when it was maximised
    int left = 0;  // 0 when it was maximised
    int cellChoice = 0;       // item index of "1", "2", "4", "8", "15"
    int extraLine = 0;        // "Дополнительно выводить" 0 .. 9
    bool keepProportions = false;
    std::array<QString, kPhotoMonitorCells> cells{}; // 12-hex controller ids; empty = unbound
};

struct FilterConditionLayout {
    bool ticked = false;
    QString text;
};

struct MonitoringLayout {
    // ---- line 1
    int planPage = 0;
    int pagerHeight = 0;
    int photoPanelWidth = 0;
    bool monitoringRunning = false;
    bool photoMonitorShown = false;
    int screenWidth = 0;
    int screenHeight = 0;
    PhotoMonitorLayout photoMonitor; // all zero when the photo monitor was not shown
    bool filterOn = false;
    // ---- lines 2-13; each is nothing when the text did not have that line
    std::optional<QStringList> excludedControllers; // 6 hexadecimal digits each
    std::optional<bool> entryTicked;
    std::optional<bool> exitTicked;
    std::array<std::optional<FilterConditionLayout>, 8> conditions{};
    std::optional<QString> gridColumns;
    std::optional<bool> menuPinned;
};

// The text of the layout (13 lines, CR LF between them). Values wider than their field keep
// their lowest digits.
QString EncodeMonitoringLayout(const MonitoringLayout& layout);
// Reads a layout text; fields that are missing or not hexadecimal read as 0, missing lines stay
// unset.
MonitoringLayout DecodeMonitoringLayout(const QString& text);

// The scale factor of a stored screen size for the current one (exactly 1 when equal or when the
// stored size is 0).
double LayoutScale(int current, int stored);

// ---- the grid's columns (line 12) ------------------------------------------------------------

// The columns of the event grid as line 12 keeps them; the grid itself is read and set by the
// monitoring panel's side (ui/gridcolumnstate.h).
struct GridColumnLayout {
    QList<int> widths;  // per logical column
    QList<int> order;   // the logical column shown at each place
    QList<bool> shown;  // per logical column
};

// "15#" + widths + "#" + order + "#" + visibility flags (each list separated by ",").
QString EncodeGridColumns(const GridColumnLayout& columns);
// Reads a text written by EncodeGridColumns for a grid of columnCount columns. Nothing when the
// text does not fit that count, is not readable, repeats a place or shows no column at all.
std::optional<GridColumnLayout> DecodeGridColumns(const QString& text, int columnCount);

// ---- storage in fb_uzp ------------------------------------------------------------------------

// The account is matched as the login matches it: whatever the letter case.
inline constexpr char kLayoutReadSql[] = "SELECT u_fav FROM fb_uzp WHERE UPPER(u_login)=:v1";
inline constexpr char kLayoutWriteSql[] = "UPDATE fb_uzp SET u_fav=:v1 where UPPER(u_login)=UPPER(:v2)";

// The saved layout of the login; empty when there is none. Throws DbError.
QString LoadLayoutText(vessar::db::Session& db, const QString& login);
// Writes the text (empty = reset) for the login and commits it; the number of rows changed (0 when
// the account was not found). Throws DbError.
long long StoreLayoutText(vessar::db::Session& db, const QString& login, const QString& text);

inline constexpr char kLayoutSavedText[] = "Расположение элементов и настройка фильтра сохранены.";
inline constexpr char kLayoutResetText[] =
    "Расположение элементов сброшено к первоначальному виду.\r\nДля вступления изменений в силу, необходимо "
    "перезапустить программу.";
inline constexpr char kLayoutNoAccountText[] =
    "Не удалось сохранить расположение элементов: учетная запись оператора не найдена.";
inline constexpr char kLayoutResetNoAccountText[] =
    "Не удалось сбросить расположение элементов: учетная запись оператора не найдена.";
inline constexpr char kMonitoringStartFailedText[] = "Не удалось запустить мониторинг.";

} // namespace vessar::monitoring
