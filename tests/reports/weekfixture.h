#pragma once
// The report week: a small installation whose journal covers Thursday 29 February and the week
// Monday 4 to Sunday 10 March 2024, shared by the tests of every report. Each person stands for
// one case the reports must handle:
//
//   tab  person (id)              passes (evnh 0; A, B, C controllers below)
//   001  Дневной Иван (kDay)       Mon 4 .. Thu 7 and Thu 29 Feb: in 09:00:00 (A evn 3),
//                                  out 18:00:00 (A evn 5); Fri 8 March is a holiday: no passes;
//                                  Tue 5 also an "other" event (evn 7 at A) that is no pass
//   002  Ночной Пётр (kNight)      out Mon 4 06:00 (left the Sunday night shift), in Mon 22:00,
//                                  out Tue 06:00, in Tue 22:00, out Wed 06:00, in Sun 10 22:00
//                                  (all at A)
//   003  Обратный Олег (kReverse)  Mon 4 .. Wed 6 at B (vor 2): evn 5 at 08:30 (an entry there),
//                                  evn 3 at 17:30 (an exit); Thu 7 at C (vor 0): evn 3 at 08:30
//                                  (entry), evn 5 at 17:00 (exit)
//   004  Двойнов Дмитрий (kDouble) Mon 4 and Tue 5 at A: in 09:00:00 and again 09:00:40, out
//                                  18:00:00 and again 18:00:20
//   005  Безграфиков Борис         Wed 6: in 10:00 at A, out 12:00 at D (known only from the
//        (kNoSchedule)             journal); Thu 7: in and out at A in the same second 13:00:00;
//                                  no report schedule
//   006  Гостев Григорий (kGuest)  a guest (GUEST=1); Tue 5: in 10:00, out 12:30 at A
//
// Controllers: A "Главный вход" vor 1, B "Турникет обратный" vor 2, C "Калитка" vor 0, and D,
// which the journal names but fb_dvs no longer holds. Access scheme "Офис" holds A, B and C (every
// person has it, for every day); scheme "Пустая" holds none.
//
// The archive table ARCH_FB_EVN_20240311000000 repeats every journal row of Monday 4 March (a
// report reading it must count them once) and holds one row the journal lost: Гостев in at
// 14:00 and out at 15:00 on Monday 4 March at A.
//
// Report schedules of 2024: two report time modes, kModeDay (09:00-18:00, id2 1) and kModeBreak
// (09:00-13:00 and 14:00-18:00, id2 2); the yearly schedule kScheduleDay gives kModeDay to every
// Monday to Friday and kScheduleBreak gives kModeBreak, both "00" on weekends and on 8 March
// (holiday); fb_gra2_r holds the same days. Дневной, Ночной and Двойнов have kScheduleDay,
// Обратный kScheduleBreak, Безграфиков and Гостев none.
//
// Deviation documents (fb_dot rule in brackets): kTripType "Командировка" st "К" (+1),
// kSickType "Больничный" st "Б" (-1), kLeaveType "Отгул" st "ОТ" (0). Documents: Дневной on a trip
// Thu 7 March (flag1 0: the scheduled time); Обратный sick Tue 5 .. Wed 6 (120 minutes a day);
// Двойнов on leave Wed 6; and an inactive sick document of Дневной on Mon 4.
#include "support/fbfixture.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace weekfixture {

inline constexpr qint64 kDay = 1810000000001;
inline constexpr qint64 kNight = 1810000000002;
inline constexpr qint64 kReverse = 1810000000003;
inline constexpr qint64 kDouble = 1810000000004;
inline constexpr qint64 kNoSchedule = 1810000000005;
inline constexpr qint64 kGuest = 1810000000006;
inline constexpr qint64 kDepartment = 1810000000101; // "Цех"
inline constexpr qint64 kPosition = 1810000000201;   // "Слесарь"
inline constexpr qint64 kScheme = 1810000000301;     // "Офис"
inline constexpr qint64 kEmptyScheme = 1810000000302; // "Пустая"
inline constexpr qint64 kModeDay = 1810000000401;
inline constexpr qint64 kModeBreak = 1810000000402;
inline constexpr qint64 kScheduleDay = 1810000000501;
inline constexpr qint64 kScheduleBreak = 1810000000502;
inline constexpr qint64 kTripType = 1810000000601;
inline constexpr qint64 kSickType = 1810000000602;
inline constexpr qint64 kLeaveType = 1810000000603;

inline const QString kCtrlA = QStringLiteral("0000000000A1");
inline const QString kCtrlB = QStringLiteral("0000000000B2");
inline const QString kCtrlC = QStringLiteral("0000000000C0");
inline const QString kCtrlGone = QStringLiteral("0000000000D4");
inline const QString kArchive = QStringLiteral("ARCH_FB_EVN_20240311000000");

inline const QDate kMonday(2024, 3, 4);
inline const QDate kSunday(2024, 3, 10);
inline const QDate kLeapDay(2024, 2, 29);

// The whole week as one isql script (for TestDatabases' extra SQL).
QString WeekSql();
// A report time mode's fork: 24 hours of 16 hexadecimal digits each, the first 60 bits of an
// hour one per minute ("F" four set minutes), the minutes of the intervals [from, to) set.
QString Fork(const QList<std::pair<int, int>>& minuteIntervals);
// A yearly report schedule's day codes: 12 months of 31 two-digit codes, Monday to Friday `code`,
// weekends, 8 March and the days a month lacks "00".
QString YearDayCodes(int year, const QString& code);

// A suite on one pair of databases holding the week, made before its first test: the session
// points at them and the main connections are open for every test.
class WeekSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    static testsupport::TestDatabases* s_dbs;
    static QTemporaryDir* s_settings;
};

} // namespace weekfixture
