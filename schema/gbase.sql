/*
  Image database GBASE.FDB: reconstruction of the installation server's schema.

  Firebird 3, SQL dialect 3, database default character set WIN1251.
  The caller creates the database in the same isql session and feeds this
  file right after that statement; the file itself only holds the DDL.

  Not created here: the face and fingerprint tables of the terminal families
  (HIKVISION_/DAHUA_/UFACE_/TANK_FACES, HIKVISION_/DAHUA_/UFACE_FINGERS); the
  workstation creates them when a terminal module is switched on.
*/

/* Person photos (JPEG); USERID 0 is the default picture.
   Same columns and order as UPH_DEL (copied with SELECT *). */
CREATE TABLE UPH (
    USERID      BIGINT,
    PHOTO       BLOB SUB_TYPE 0
);
CREATE UNIQUE INDEX UPH_IDX1 ON UPH (USERID);

/* Scanned documents.  Same columns and order as UDC_DEL. */
CREATE TABLE UDC (
    USERID      BIGINT,
    DOCS        BLOB SUB_TYPE 0
);

/* Archive copies of the photos and documents of deleted people. */
CREATE TABLE UPH_DEL (
    USERID      BIGINT,
    PHOTO       BLOB SUB_TYPE 0
);

CREATE TABLE UDC_DEL (
    USERID      BIGINT,
    DOCS        BLOB SUB_TYPE 0
);

/* Vehicle photos. */
CREATE TABLE CPH (
    CARID       BIGINT,
    PHOTO       BLOB SUB_TYPE 0
);

/* Plan pictures; ID = FB_PLM.FILENAME of the main database. */
CREATE TABLE SHG (
    ID          VARCHAR(20),
    CNT         BLOB SUB_TYPE 0
);

COMMIT;
