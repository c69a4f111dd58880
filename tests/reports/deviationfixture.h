#pragma once
// A small register for the deviation documents: two departments under the organisation (one
// with a sub-department), three employees, three document types and four documents, one of them
// inactive and one whose person is gone. Every test starts from these rows.
#include "people/registersuite.h"

namespace devdocstest {

inline constexpr qint64 kCeh = 1800000000001;      // "Цех" under the organisation
inline constexpr qint64 kUchastok = 1800000000002; // "Участок" under "Цех"
inline constexpr qint64 kOffice = 1800000000003;   // "Офис" under the organisation
inline constexpr qint64 kIvanov = 1800000001001;   // in "Цех"
inline constexpr qint64 kPetrov = 1800000001002;   // in "Участок"
inline constexpr qint64 kSidorova = 1800000001003; // in "Офис"
inline constexpr qint64 kSick = 1800000000101;     // "Больничный" (Б), rule 0
inline constexpr qint64 kLeave = 1800000000102;    // "Отпуск" (ОТ), rule -1
inline constexpr qint64 kTrip = 1800000000103;     // "Командировка" (К), rule 1
inline constexpr qint64 kDocIvanov = 1800000002001;   // Б-1, 01.03.2026 - 10.03.2026, active
inline constexpr qint64 kDocPetrov = 1800000002002;   // К-7, 05.04.2026 - 06.04.2026, inactive, 90 minutes
inline constexpr qint64 kDocSidorova = 1800000002003; // ОТ 12, 01.02.2026 - 14.02.2026, active
inline constexpr qint64 kDocOrphan = 1800000002004;   // Б-9, 10.01.2026, person gone

inline const char* const kRegisterSql = R"SQL(
INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (1800000000001, 1001, 'Цех', 'Ц', '');
INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (1800000000002, 1800000000001, 'Участок', 'У', '');
INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (1800000000003, 1001, 'Офис', 'О', '');
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, PODR, GUEST) VALUES (1800000001001, '001', 'Иванов', 'Иван', 'Иванович', 1800000000001, 0);
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, PODR, GUEST) VALUES (1800000001002, '002', 'Петров', 'Пётр', 'Петрович', 1800000000002, 0);
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, PODR, GUEST) VALUES (1800000001003, '003', 'Сидорова', 'Анна', 'Сергеевна', 1800000000003, 0);
COMMIT;
)SQL";

// The types and documents, put back before every test.
inline const char* const kDocumentRows[] = {
    "INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (1800000000101, 'Больничный', 'Б', 0)",
    "INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (1800000000102, 'Отпуск', 'ОТ', -1)",
    "INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (1800000000103, 'Командировка', 'К', 1)",
    "INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1) VALUES "
    "(1800000002001, 'Б-1', '2026-02-28 10:00:00', 'admin', 1800000000101, 1800000001001, 'Иванов Иван Иванович', "
    "'по гриппу', 'справка', '2026-03-01', '2026-03-10', 10, 1, 0)",
    "INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1) VALUES "
    "(1800000002002, 'К-7', '2026-04-01 09:30:00', 'admin', 1800000000103, 1800000001002, 'Петров Пётр Петрович', "
    "'Москва', '', '2026-04-05', '2026-04-06', 2, 0, 90)",
    "INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1) VALUES "
    "(1800000002003, 'ОТ 12', '2026-01-20 12:00:00', 'kadry', 1800000000102, 1800000001003, 'Сидорова Анна Сергеевна', "
    "'', 'ежегодный', '2026-02-01', '2026-02-14', 14, 1, 0)",
    "INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1) VALUES "
    "(1800000002004, 'Б-9', '2026-01-09 08:00:00', 'admin', 1800000000101, 1800000009999, 'Удалённый', "
    "'', '', '2026-01-10', '2026-01-10', 1, 1, 0)",
};

inline const QString kLogin = QStringLiteral("оператор1");

class DeviationSuite : public peopletest::RegisterSuite {
protected:
    static void SetUpTestSuite() { StartSuite(QString::fromUtf8(kRegisterSql)); }
    void SetUp() override
    {
        OpenSession({"fb_do", "fb_dot"});
        vessar::session::state().setOperatorLogin(kLogin);
        vessar::session::state().workstation().DepartmentFilter.clear();
        for (const char* sql : kDocumentRows)
            db().exec(QString::fromUtf8(sql));
    }
    static vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    static qint64 count(const QString& sql, const vessar::db::Params& params = {})
    {
        return db().scalar(sql, params, 0).toLongLong();
    }
};

} // namespace devdocstest
