/*
  Optional server-made objects of the main database CBASE.FDB.

  The workstation tests their presence at run time (RDB$RELATIONS,
  RDB$RELATION_FIELDS) and works without them.  Apply this file after
  cbase.sql when a test or the demo needs the Dahua terminal objects:
  - DAHUA_EVENTS: face-terminal events (joined to DAHUA_BIO_DVS on DVS_SN = SN);
  - DAHUA_AUTOSYNC with its sequence GEN_DAHUA_AUTOSYNC_ID and trigger;
  - DAHUA_LOGS: results of a Dahua full synchronisation;
  - DAHUA_BIO_DVS with the server-added column LAST_UPD_ID (the workstation
    creates this table itself, without LAST_UPD_ID, when the Dahua module is
    first switched on and the table is missing).
  The image tables DAHUA_FACES / DAHUA_FINGERS (GBASE.FDB) are not part of it.
*/

/* Dahua terminals, including the server-added LAST_UPD_ID. */
CREATE TABLE DAHUA_BIO_DVS (
    IP          VARCHAR(15),
    NAME        VARCHAR(255),
    PORT        INTEGER,
    LOGIN       VARCHAR(64),
    PASS        VARCHAR(64),
    MODEL       VARCHAR(64),
    SN          VARCHAR(64),
    FW          VARCHAR(64),
    HW          VARCHAR(64),
    DVS         VARCHAR(12),
    DIR         SMALLINT,
    ADDDATE     TIMESTAMP,
    EDITDATE    TIMESTAMP,
    FLAG1       SMALLINT,
    FLAG2       SMALLINT,
    INFO        VARCHAR(255),
    LAST_UPD_ID BIGINT
);
CREATE INDEX DAHUA_BIO_DVS_IDX1 ON DAHUA_BIO_DVS (IP);
CREATE INDEX DAHUA_BIO_DVS_IDX_SN ON DAHUA_BIO_DVS (SN);

/* Face-terminal events. */
CREATE TABLE DAHUA_EVENTS (
    EID         BIGINT,
    DTIME       TIMESTAMP,
    ENTRY       INTEGER,
    MODE        INTEGER,
    CARD        VARCHAR(64),
    DVS_SN      VARCHAR(64),
    USERID      BIGINT,
    MASK        SMALLINT,
    TEMP        DOUBLE PRECISION
);
CREATE INDEX DAHUA_EVENTS_IDX_DTIME ON DAHUA_EVENTS (DTIME);

/* Dahua change queue; ID comes from GEN_DAHUA_AUTOSYNC_ID. */
CREATE SEQUENCE GEN_DAHUA_AUTOSYNC_ID;

CREATE TABLE DAHUA_AUTOSYNC (
    ID          BIGINT NOT NULL,
    DT          TIMESTAMP,
    UID         BIGINT,
    UTYPE       SMALLINT,
    FLAG1       SMALLINT
);

SET TERM ^ ;
CREATE TRIGGER DAHUA_AUTOSYNC_BI FOR DAHUA_AUTOSYNC
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = NEXT VALUE FOR GEN_DAHUA_AUTOSYNC_ID;
END^
SET TERM ; ^

/* Results of a Dahua full synchronisation (written by the server). */
CREATE TABLE DAHUA_LOGS (
    TASK_ID     VARCHAR(100),
    OPERATION   INTEGER,
    UID         BIGINT,
    RESULT      SMALLINT
);

COMMIT;
