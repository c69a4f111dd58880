/* Report demo: a month of passes of the demo employees before the ten days that demo.sql writes
   (days 11 to 35 back from today, Monday to Friday): in at the main entrance between 08:00 and
   09:15, out for lunch at 13:00 and back by 14:00, out between 17:30 and 19:30; one person in ten
   is away on a given day. Journal ids from 1820000000001 on, apart from every other demo row. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER;
  DECLARE d DATE;
  DECLARE seed BIGINT = 20240301;
  DECLARE eid BIGINT = 1820000000000;
  DECLARE uid BIGINT;
  DECLARE kid BIGINT;
  DECLARE t TIMESTAMP;
BEGIN
  n = 35;
  WHILE (n >= 11) DO
  BEGIN
    d = CURRENT_DATE - n;
    IF (EXTRACT(WEEKDAY FROM d) BETWEEN 1 AND 5) THEN
    BEGIN
      FOR SELECT u.ID, MIN(k.ID)
            FROM FB_USR u
            JOIN FB_KEY k ON k.GUID = u.ID
           WHERE COALESCE(u.GUEST, 0) = 0
           GROUP BY u.ID
           ORDER BY u.ID
          INTO :uid, :kid DO
      BEGIN
        seed = MOD(seed * 1103515245 + 12345, 2147483648);
        IF (MOD(seed / 65536, 10) <> 0) THEN
        BEGIN
          t = DATEADD(28800 + MOD(seed, 4500) SECOND TO CAST(d AS TIMESTAMP));
          eid = eid + 1;
          INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH)
            VALUES (:eid, :t, '00003A1B2C01', 3, 0, '000000000000', 0, :uid, :kid, '0000000000000000');
          t = DATEADD(46800 + MOD(seed, 900) SECOND TO CAST(d AS TIMESTAMP));
          eid = eid + 1;
          INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH)
            VALUES (:eid, :t, '00003A1B2C01', 5, 0, '000000000000', 0, :uid, :kid, '0000000000000000');
          t = DATEADD(49500 + MOD(seed, 900) SECOND TO CAST(d AS TIMESTAMP));
          eid = eid + 1;
          INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH)
            VALUES (:eid, :t, '00003A1B2C01', 3, 0, '000000000000', 0, :uid, :kid, '0000000000000000');
          seed = MOD(seed * 1103515245 + 12345, 2147483648);
          t = DATEADD(63000 + MOD(seed, 7200) SECOND TO CAST(d AS TIMESTAMP));
          eid = eid + 1;
          INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH)
            VALUES (:eid, :t, '00003A1B2C01', 5, 0, '000000000000', 0, :uid, :kid, '0000000000000000');
        END
      END
    END
    n = n - 1;
  END
END^
SET TERM ; ^
COMMIT;
