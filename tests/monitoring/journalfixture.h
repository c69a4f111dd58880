#pragma once
// A small event journal on a fresh database: two named controllers, one event of a controller
// that has no row, an employee and a guest, keys with and without issue history (new and old
// style), an archive table, a table named like one that is no archive table, and terminal events
// (one whose id equals an event id), all on 05.03.2024.
#include "support/fbfixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace journaltest {

inline const QString kEntrance = QStringLiteral("00003A000001"); // "Вход", reader 1 is the entry
inline const QString kStore = QStringLiteral("00003A000002");    // "Склад", reversed
inline const QString kMissing = QStringLiteral("FFFFFFFFFF99");  // no fb_dvs row
inline const QDate kDay(2024, 3, 5);
inline const QDate kCapDay(2024, 4, 1); // 30 001 events of kEntrance

inline QString fixtureSql()
{
    QString sql = testsupport::readSchemaFile(QStringLiteral("cbase_optional.sql"));
    sql += QStringLiteral(R"SQL(
INSERT INTO FB_DVS (ID, NAME, VOR) VALUES ('00003A000001', 'Вход', 1);
INSERT INTO FB_DVS (ID, NAME, VOR) VALUES ('00003A000002', 'Склад', 2);
INSERT INTO FB_DOL (ID, NAME) VALUES (11, 'Инженер');
INSERT INTO FB_POD (ID, PARENT, NAME) VALUES (21, 1001, 'Отдел');
INSERT INTO FB_USR (ID, TABNUM, FNAME, LNAME, SNAME, DOLZ, PODR, GUEST, DOP1, PHONE, BALANCE)
  VALUES (1001, 'T1', 'Иван', 'Иванов', 'Иванович', 11, 21, 0, 'св1', '123', 12.5);
INSERT INTO FB_USR (ID, TABNUM, FNAME, LNAME, SNAME, DOLZ, PODR, GUEST) VALUES (1002, 'T2', 'Анна', 'Петрова', 'Сергеевна', 11, 21, 1);
INSERT INTO FB_KEY_H (ID, ATT, USR, USR_FN) VALUES (555, '2024-03-01 08:00:00', 1003, 'Сидоров Пётр');
INSERT INTO FB_KEY_H (ID, ATT, USR, USR_FN) VALUES (555, '2024-03-10 08:00:00', 1004, 'Позднее Имя');
INSERT INTO FB_KEY_H (ID, ATT, USR, USR_FN, UID) VALUES (0, '2024-03-01 08:00:00', 1005, 'Старый Ключ', '010-00123');
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (1, '2024-03-05 10:00:00', '00003A000001', 2, 0, NULL, 1001, 1000001, '0');
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (2, '2024-03-05 10:01:00', '00003A000002', 2, 0, NULL, 1002, 1000002, '0');
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (3, '2024-03-05 10:02:00', '00003A000001', 2, 2, NULL, 0, 555, '0');
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (4, '2024-03-05 10:03:00', '00003A000001', 2, 2, NULL, 0, 777, '0');
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (5, '2024-03-05 10:04:00', '00003A000001', 2, 2, '0000000A007B', 0, 0, NULL);
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (6, '2024-03-05 10:05:00', '00003A000001', 2, 2, '0000000B0001', 0, 0, NULL);
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (7, '2024-03-05 10:06:00', 'FFFFFFFFFF99', 101, 101, NULL, 0, 0, '0');
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (8, '2024-03-05 10:07:00', '00003A000001', 128, 255, NULL, 0, 0, '0');
INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, USR, EKEY, EKEYH) VALUES (9, '2024-03-05 09:00:00.250', '00003A000002', 3, 0, NULL, 1001, 1000001, '0');
CREATE TABLE ARCH_FB_EVN_20240301000000 (ID BIGINT, DT TIMESTAMP, DVS VARCHAR(12), EVN SMALLINT, EVNH SMALLINT,
  UID VARCHAR(16), IDH BIGINT, USR BIGINT, EKEY BIGINT, EKEYH VARCHAR(64));
CREATE TABLE "ARCH_FB_EVN_2024; DROP" (ID BIGINT, DT TIMESTAMP, DVS VARCHAR(12), EVN SMALLINT, EVNH SMALLINT,
  UID VARCHAR(16), IDH BIGINT, USR BIGINT, EKEY BIGINT, EKEYH VARCHAR(64));
COMMIT;
INSERT INTO ARCH_FB_EVN_20240301000000 (ID, DT, DVS, EVN, EVNH, USR, EKEY, EKEYH) VALUES (100, '2024-03-05 11:00:00', '00003A000001', 3, 0, 1001, 1000001, '0');
INSERT INTO "ARCH_FB_EVN_2024; DROP" (ID, DT, DVS, EVN, EVNH, USR, EKEY, EKEYH) VALUES (200, '2024-03-05 11:30:00', '00003A000001', 3, 0, 1001, 1000001, '0');
INSERT INTO DAHUA_BIO_DVS (SN, NAME, DIR) VALUES ('SN1', 'Терминал', 0);
INSERT INTO DAHUA_EVENTS (EID, DTIME, ENTRY, MODE, CARD, DVS_SN, USERID, MASK, TEMP) VALUES (1, '2024-03-05 10:30:00', 101, 0, '1000001', 'SN1', 1001, 2, 37.8);
INSERT INTO DAHUA_EVENTS (EID, DTIME, ENTRY, MODE, CARD, DVS_SN, USERID, MASK, TEMP) VALUES (2, '2024-03-05 10:31:00', 0, 0, '0', 'SN1', 0, 0, 0);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE i INTEGER = 0;
BEGIN
  WHILE (i < 30001) DO BEGIN
    INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, USR, EKEY, EKEYH)
      VALUES (:i + 100000, DATEADD(:i MILLISECOND TO TIMESTAMP '2024-04-01 08:00:00'), '00003A000001', 8, 0, 0, 0, '0');
    i = i + 1;
  END
END^
SET TERM ; ^
)SQL");
    return sql;
}

// With VESSAR_SCREENSHOT_DIR set, the window's picture goes there as <name>.png (a look at the
// layout; no test reads it).
inline void screenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline testsupport::TestDatabases& databases()
{
    static const std::unique_ptr<testsupport::TestDatabases> dbs =
        std::make_unique<testsupport::TestDatabases>(false, fixtureSql());
    return *dbs;
}

} // namespace journaltest
