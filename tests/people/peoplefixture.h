#pragma once
// A small register on a fresh main database, shared by the people tests: three departments (one
// below another), two positions, and people whose values exercise the conditions, the sort (empty
// values, a missing position) and the search (apostrophe, LIKE signs, Cyrillic case).
#include "support/fbfixture.h"

#include <QString>
#include <QStringList>

namespace peopletest {

inline const QString kCeh = QStringLiteral("1700000000001");     // "Цех" under the organisation
inline const QString kUchastok = QStringLiteral("1700000000002"); // "Участок" under "Цех"
inline const QString kOffice = QStringLiteral("1700000000003");  // "Офис" under the organisation
inline const QString kFitter = QStringLiteral("1700000000101");  // "Слесарь"
inline const QString kClerk = QStringLiteral("1700000000102");   // "Бухгалтер"

inline const QString kIvanov = QStringLiteral("1700000001001");
inline const QString kYolkin = QStringLiteral("1700000001002");  // guest
inline const QString kONeil = QStringLiteral("1700000001003");   // no position, no department
inline const QString kPetrov = QStringLiteral("1700000001004");  // guest column empty
inline const QString kIvanova = QStringLiteral("1700000001005");
inline const QString kNoName = QStringLiteral("1700000001006");  // guest without a surname
inline const QString kSidorov = QStringLiteral("1700000001007"); // position id with no row

inline QString registerSql()
{
    return QStringLiteral(R"SQL(
INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (1700000000001, 1001, 'Цех', 'Ц', 'clSkyBlue');
INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (1700000000002, 1700000000001, 'Участок', 'У', '$000000FF');
INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (1700000000003, 1001, 'Офис', 'О', '');
INSERT INTO FB_DOL (ID, NAME) VALUES (1700000000101, 'Слесарь');
INSERT INTO FB_DOL (ID, NAME) VALUES (1700000000102, 'Бухгалтер');
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, DOLZ, PODR, DOP1, GUEST, BALANCE, PHONE, EMAIL, DIST_DES, DIST_DAT)
  VALUES (1700000001001, '001', 'Иванов', 'Иван', 'Иванович', 1700000000101, 1700000000001, 'A', 0, 10, '111', 'iv@x.ru', '+7900', '2030-01-31');
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, DOLZ, PODR, DOP1, GUEST, BALANCE, PHONE, EMAIL, DIST_DES, DIST_DAT)
  VALUES (1700000001002, '002', 'Ёлкин', 'Пётр', NULL, 1700000000102, 1700000000002, '100%', 1, 0, '222', NULL, NULL, '2030-01-31');
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, DOLZ, PODR, DOP1, GUEST, BALANCE)
  VALUES (1700000001003, '003', 'O''Neil', 'John', NULL, 0, 0, 'a_b', 0, NULL);
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, DOLZ, PODR, DOP1, GUEST, BALANCE)
  VALUES (1700000001004, '004', 'Петров', 'Иван', 'Сергеевич', 1700000000101, 1700000000003, NULL, NULL, -5);
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, DOLZ, PODR, DOP1, GUEST, BALANCE, EMAIL)
  VALUES (1700000001005, NULL, 'Иванова', 'Анна', NULL, 1700000000102, 1700000000001, 'A', 0, 10, 'anna@x.ru');
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, DOLZ, PODR, DOP1, GUEST, BALANCE)
  VALUES (1700000001006, '006', NULL, 'Безфамильный', NULL, 1700000000101, 0, NULL, 1, NULL);
INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, DOLZ, PODR, DOP1, GUEST, BALANCE, PHONE)
  VALUES (1700000001007, '007', 'Сидоров', 'Иван', NULL, 999, 1700000000002, 'B', 0, 3.5, '333');
COMMIT;
)SQL");
}

} // namespace peopletest
