#pragma once
// The backup schedule of the main database: the one-row table fb_bkp that the installation's
// server reads (it writes lastr after every successful backup), and the immediate backup that
// the server runs as the task backup_now.
#include "platform/db/db.h"
#include "session/taskrunner.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

namespace vessar::database {

// Periods of fb_bkp.period, in the order of the period chooser.
enum class BackupPeriod { Daily = 0, Weekly = 1, Monthly = 2 };

using BackupWeekdays = std::array<bool, 7>; // Monday first

struct BackupSettings {
    bool exists = false;          // fb_bkp has a row
    BackupPeriod period = BackupPeriod::Daily; // as stored: may lie outside the known periods
    QString days = QStringLiteral("0000000");
    int dmonth = 1;
    int hour = 0;
    int minute = 0;
    bool active = false;          // act = 1
    QDateTime lastr;              // invalid when never set
};

// The first fb_bkp row ("SELECT * FROM fb_bkp"); exists = false when the table is empty.
BackupSettings LoadBackupSettings(vessar::db::Session& session);

// Text of the last successful backup: local date and time, empty for no value or the zero date
// (30.12.1899).
QString LastBackupText(const QDateTime& lastr);

// Weekday ticks from the days text: position i + 1 is "1" (missing characters count as "0").
BackupWeekdays BackupWeekdaysFromText(const QString& days);
// "1" for every ticked weekday, "0" otherwise, Monday first.
QString BackupDaysText(const BackupWeekdays& days);

// Inserts the default row when "select count(act) from FB_BKP" is below 1.
void EnsureBackupRow(vessar::db::Session& session);

enum class BackupApplyResult {
    Saved,
    NoWeekdays,  // weekly period without a weekday: nothing stored but the default row
};

// "Применить": ensures the row, then stores the schedule in every row, with dmonth = the day of
// `today` (the monthly backup runs on the day of the month on which the schedule was applied).
BackupApplyResult ApplyBackupSchedule(vessar::db::Session& session, BackupPeriod period, const BackupWeekdays& days,
                                      int hour, int minute, bool active, const QDate& today);

// Note for the operator: the day of the month a monthly schedule applied on `today` will use.
QString MonthlyBackupDayNote(const QDate& today);

// The JSON command of the immediate backup with the session's access key.
QString BackupNowCommand();

// Runs a task command with a time-out in seconds and returns how it ended. The panel passes the
// task window (ServerTaskDialog::run), so that this logic never opens a window itself.
using BackupTaskRunner = std::function<vessar::session::TaskOutcome(const QString& command, int timeoutSeconds)>;
inline constexpr int kBackupTimeoutSeconds = 600;

// The immediate backup: ensures the row, then runs backup_now through runTask with the time-out
// of 600 s.
vessar::session::TaskOutcome RunForcedBackup(vessar::db::Session& session, const BackupTaskRunner& runTask);

} // namespace vessar::database
