/*
  Main database CBASE.FDB: reconstruction of the installation server's schema.

  Firebird 3, SQL dialect 3, database default character set WIN1251.
  The caller creates the database (default character set WIN1251) in the
  same isql session and feeds this file right after that statement; the file
  itself only holds the DDL.

  Not created here:
  - FB_DVS_TREE: the workstation creates it at start-up when it is missing;
  - HIKVISION_/DAHUA_/UFACE_/TANK_BIO_DVS: created by the workstation when a
    terminal module is switched on for the first time;
  - ARCH_FB_EVN_<yyyymmddhhmmss>: event archive tables, made by the server;
  - DAHUA_EVENTS, DAHUA_AUTOSYNC (+ GEN_DAHUA_AUTOSYNC_ID), DAHUA_LOGS and
    DAHUA_BIO_DVS with LAST_UPD_ID: optional server-made objects, see
    cbase_optional.sql;
  - FB_EML: report mailing settings, never read by the workstation.

  Keys: only those no writer can violate.  Uniqueness that the workstation
  checks itself (tab number, web login, time-mode code, ...) is deliberately
  left out, because several paths knowingly store duplicates.
  Columns that some writer omits are nullable (or carry a default).
*/

/* ---------------------------------------------------------------------
   Operator accounts, operator journal, settings
   --------------------------------------------------------------------- */

/* Operator accounts.  Login uniqueness without regard to case is checked
   by the workstation; the primary key only forbids exact duplicates. */
CREATE TABLE FB_UZP (
    U_LOGIN     VARCHAR(100) NOT NULL,
    U_PASS      VARCHAR(32),            /* MD5, 32 upper-case hex digits */
    U_TYPE      SMALLINT,               /* 1..6, 50 */
    U_SET       VARCHAR(32),
    U_SET2      VARCHAR(1024),          /* department ids or a schedule id */
    U_SET3      BLOB SUB_TYPE 1,        /* deletion mode or observer scope */
    U_KEY       VARCHAR(32),
    U_DLIST     BLOB SUB_TYPE 1,        /* allowed controllers "id," ... */
    U_DVSR      BLOB SUB_TYPE 0,        /* 8-byte observer rights records */
    U_FAV       BLOB SUB_TYPE 1,        /* saved monitoring layout */
    CONSTRAINT PK_FB_UZP PRIMARY KEY (U_LOGIN)
);

/* Operator journal (insert only). */
CREATE TABLE FB_SYL (
    EVNT        VARCHAR(4096),
    EV_T        TIMESTAMP,
    USR         VARCHAR(100),
    SYNC        SMALLINT
);

/* Backup schedule: a single row, updated without WHERE. */
CREATE TABLE FB_BKP (
    PERIOD      SMALLINT,               /* 0 daily, 1 weekly, 2 monthly */
    DAYS        VARCHAR(7),             /* "0"/"1" per weekday, Monday first */
    DMONTH      SMALLINT,
    TIME_H      SMALLINT,
    TIME_M      SMALLINT,
    ACT         SMALLINT,
    LASTR       TIMESTAMP               /* written by the server */
);

/* Pending controller commands. */
CREATE TABLE FB_WTT (
    ID          BIGINT NOT NULL,
    DEV         VARCHAR(12),
    COMM        SMALLINT,
    TM          TIMESTAMP,
    ST          SMALLINT,               /* 0 pending, 1 done (server) */
    CONSTRAINT PK_FB_WTT PRIMARY KEY (ID)
);

/* Named installation settings ("sv1".."sv4": captions of extra properties). */
CREATE TABLE FB_INM (
    PAR         VARCHAR(64),
    VAL         VARCHAR(1024)
);

/* Module switches, one row per module. */
CREATE TABLE FB_MIN (
    NAME        VARCHAR(64),
    ACT         SMALLINT,
    DOP1        VARCHAR(1024)
);

/* ---------------------------------------------------------------------
   Event journal
   --------------------------------------------------------------------- */

/* Event journal.  No primary or unique key: the restore from an archive
   table inserts duplicates first and removes them afterwards by RDB$DB_KEY.
   Archive tables ARCH_FB_EVN_* have exactly this column order. */
CREATE TABLE FB_EVN (
    ID          BIGINT,
    DT          TIMESTAMP,
    DVS         VARCHAR(12),
    EVN         SMALLINT,
    EVNH        SMALLINT,
    UID         VARCHAR(16),            /* old-style key, 12 hex digits */
    IDH         BIGINT,
    USR         BIGINT,                 /* person id, 0 = none */
    EKEY        BIGINT,                 /* key number bit pattern, 0 = none */
    EKEYH       VARCHAR(64)             /* empty/NULL = old-style row */
);
CREATE INDEX FB_EVN_IDX_DT   ON FB_EVN (DT);
CREATE INDEX FB_EVN_IDX_USR  ON FB_EVN (USR);
CREATE INDEX FB_EVN_IDX_DVS  ON FB_EVN (DVS);
CREATE INDEX FB_EVN_IDX_EKEY ON FB_EVN (EKEY);

/* Registry of event archive tables (written by the server). */
CREATE TABLE FB_EVN_ARCH (
    TABLENAME   VARCHAR(31),
    STARTTIME   TIMESTAMP,
    FINISHTIME  TIMESTAMP,
    EVNCOUNT    INTEGER,
    COMPLEATE   INTEGER                 /* 1 done, 0 started, else 0xYYMMDD */
);

/* ---------------------------------------------------------------------
   Controllers and devices
   --------------------------------------------------------------------- */

/* One row per passage point.  Read by column name. */
CREATE TABLE FB_DVS (
    ID          VARCHAR(12) NOT NULL,   /* 12 upper-case hex digits */
    NAME        VARCHAR(255),
    STAT        SMALLINT,
    CTR         SMALLINT,
    VTYPE       SMALLINT,
    VOR         SMALLINT,
    VGK         SMALLINT,
    FLAG2       SMALLINT,
    VBK         SMALLINT,
    VTI         SMALLINT,
    VTO         SMALLINT,
    VTC         SMALLINT,
    VBT         SMALLINT,
    VSD         SMALLINT,
    WINT        SMALLINT,
    FLAG1       INTEGER,                /* max people inside, 0..10000 */
    FLAG3       SMALLINT,
    FLAG4       SMALLINT,
    FLAG5       SMALLINT,
    FLAG6       SMALLINT,
    FLAG7       SMALLINT,
    FLAG8       SMALLINT,
    FLAG9       SMALLINT,
    VOT         SMALLINT,
    FALARM      SMALLINT,
    CFR_T       SMALLINT,
    CFR_B       SMALLINT,
    CFR_T1      SMALLINT,
    CFR_A1      SMALLINT,
    CFR_TD      SMALLINT,
    CFR_PORT    INTEGER,
    CFR_B2      SMALLINT,
    CFR_TD2     SMALLINT,
    CFR_T2      SMALLINT,
    CFR_A2      SMALLINT,
    CFR_PORT2   INTEGER,
    RFID        VARCHAR(32),
    HST_O       SMALLINT,
    HST_C       SMALLINT,
    HST_U       SMALLINT,
    THR         SMALLINT,
    TDF         SMALLINT,
    TEMP_SENS   VARCHAR(14),
    ASEC        VARCHAR(8),
    MMACOFF     SMALLINT,
    GSMS        SMALLINT,
    IP          VARCHAR(8),             /* IPv4 as 8 hex digits */
    PORT        INTEGER,
    NMODE       SMALLINT,
    REMOTE      SMALLINT,
    TPN         SMALLINT,               /* 0 single, 1 first, 2 second point */
    KCAP        INTEGER,
    REL         SMALLINT,
    LAST_UPD_ID BIGINT,
    LAST_EVN_ID BIGINT,
    GROUP_ID    BIGINT,                 /* FB_DVS_TREE.ID, 0/NULL = top */
    CONSTRAINT PK_FB_DVS PRIMARY KEY (ID)
);

/* Fire-alarm links. */
CREATE TABLE FB_FAL (
    MDVS        VARCHAR(12),
    CDVS        VARCHAR(12)
);

/* Room owners. */
CREATE TABLE FB_HST (
    DVS         VARCHAR(12),
    USR         BIGINT
);

/* Change queue for the server; the id is given by the database. */
CREATE TABLE FB_UPD (
    ID          BIGINT GENERATED BY DEFAULT AS IDENTITY NOT NULL,
    TYPE_UPD    SMALLINT,
    ID_UPD      VARCHAR(64),
    FLAG_UPD    SMALLINT,
    TIME_UPD    TIMESTAMP
);

/* Controller-bound table renamed together with a controller. */
CREATE TABLE FB_IPD2 (
    DVS         VARCHAR(12)
);

/* ---------------------------------------------------------------------
   People register
   --------------------------------------------------------------------- */

/* People.  The column order matters: the restore from FB_USR_DEL inserts
   by position, and FIO must stay COMPUTED BY so that an implicit column
   list skips it.  Installation-added DOP5, DOP6, ... columns belong right
   after DOP4 (and identically in FB_USR_DEL). */
CREATE TABLE FB_USR (
    ID          BIGINT NOT NULL,
    TABNUM      VARCHAR(50),
    FNAME       VARCHAR(250),
    LNAME       VARCHAR(250),
    SNAME       VARCHAR(250),
    DOLZ        BIGINT DEFAULT 0,
    PODR        BIGINT DEFAULT 0,
    DOP1        VARCHAR(254),
    DOP2        VARCHAR(254),
    DOP3        VARCHAR(254),
    DOP4        VARCHAR(254),
    DIS         SMALLINT,
    FL          SMALLINT,
    GUEST       SMALLINT,
    FLAG1       SMALLINT,
    FLAG2       SMALLINT,
    WEB_LOGIN   VARCHAR(100),
    WEB_PASS    VARCHAR(32),
    PHT         SMALLINT,
    DIST_ACT    SMALLINT,
    DIST_DES    VARCHAR(250),
    DIST_DAT    DATE,
    BALANCE     DOUBLE PRECISION,
    PHONE       VARCHAR(20),
    EMAIL       VARCHAR(50),
    CREATE_DATE TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FIO         COMPUTED BY (TRIM(COALESCE(LNAME, '') || ' ' || COALESCE(FNAME, '') || ' ' || COALESCE(SNAME, ''))),
    CONSTRAINT PK_FB_USR PRIMARY KEY (ID)
);

/* Archive of deleted people, written and read by position: the columns of
   FB_USR without FIO (CREATE_DATE moved to the end), then the names and
   deletion data. */
CREATE TABLE FB_USR_DEL (
    ID          BIGINT,
    TABNUM      VARCHAR(50),
    FNAME       VARCHAR(250),
    LNAME       VARCHAR(250),
    SNAME       VARCHAR(250),
    DOLZ        BIGINT,
    PODR        BIGINT,
    DOP1        VARCHAR(254),
    DOP2        VARCHAR(254),
    DOP3        VARCHAR(254),
    DOP4        VARCHAR(254),
    DIS         SMALLINT,
    FL          SMALLINT,
    GUEST       SMALLINT,
    FLAG1       SMALLINT,
    FLAG2       SMALLINT,
    WEB_LOGIN   VARCHAR(100),
    WEB_PASS    VARCHAR(32),
    PHT         SMALLINT,
    DIST_ACT    SMALLINT,
    DIST_DES    VARCHAR(250),
    DIST_DAT    DATE,
    BALANCE     DOUBLE PRECISION,
    PHONE       VARCHAR(20),
    EMAIL       VARCHAR(50),
    DOLZTXT     VARCHAR(255),
    PODRTXT     VARCHAR(255),
    DELDATE     TIMESTAMP,
    DELAUTHOR   VARCHAR(100),
    CREATE_DATE TIMESTAMP
);

/* Positions. */
CREATE TABLE FB_DOL (
    ID          BIGINT NOT NULL,
    NAME        VARCHAR(255)
);
/* The people table joins positions and departments by id on every page. */
CREATE INDEX FB_DOL_IDX_ID ON FB_DOL (ID);

/* Departments: a tree under the virtual root 1001 (which has no row). */
CREATE TABLE FB_POD (
    ID          BIGINT NOT NULL,
    PARENT      BIGINT,
    NAME        VARCHAR(255),
    SNAME       VARCHAR(100),
    COLOR       VARCHAR(64)
);
CREATE INDEX FB_POD_IDX_ID ON FB_POD (ID);

/* Vehicles. */
CREATE TABLE FB_CARS (
    ID          BIGINT NOT NULL,
    RNT         VARCHAR(10),
    RN          VARCHAR(32),
    CNR         VARCHAR(16),
    MMT         VARCHAR(255),
    MAKE        INTEGER,
    MODEL       INTEGER,
    COLOR       VARCHAR(50),
    TTC         VARCHAR(50),
    CAT         VARCHAR(20),
    MYR         INTEGER,
    VIN         VARCHAR(17),
    PTC         VARCHAR(32),
    STC         VARCHAR(32),
    ITC         VARCHAR(100),
    IDT         DATE,
    DESCR       VARCHAR(500),
    PHT         SMALLINT,
    DOP1        VARCHAR(255),
    DOP2        VARCHAR(255),
    FLAG1       SMALLINT,
    FLAG2       SMALLINT
);

CREATE TABLE FB_CARS_MAKE (
    ID          INTEGER,
    NAME        VARCHAR(255)
);

/* Model ids are unique only within a make. */
CREATE TABLE FB_CARS_MODELS (
    ID          INTEGER,
    MAKE        INTEGER,
    NAME        VARCHAR(255)
);

/* Person - vehicle links. */
CREATE TABLE FB_CARS_USR (
    CAR         BIGINT,
    USR         BIGINT
);

/* People of the face-recognition system (status 3 = deleted). */
CREATE TABLE SMILART_USRS (
    UID         BIGINT,
    STATUS      SMALLINT
);

/* ---------------------------------------------------------------------
   Keys
   --------------------------------------------------------------------- */

/* Key directory.  ID is the unsigned 64-bit key number stored with the same
   bit pattern (negative values occur). */
CREATE TABLE FB_KEY (
    ID          BIGINT NOT NULL,
    UID         VARCHAR(32),
    EXPD        DATE,                   /* 1900-01-01 = no expiry */
    EXPT        INTEGER,                /* minute of day, -1 = no expiry */
    DESCR       VARCHAR(512),
    FBLOCK      SMALLINT,
    GDATE       DATE,                   /* 1900-01-01 = not issued */
    TIP         SMALLINT,
    GUID        BIGINT,                 /* holder, 0 = free */
    INHEX       VARCHAR(12),
    FLAG1       SMALLINT,               /* pass limit, 255/NULL = none */
    FLAG2       SMALLINT,               /* system action */
    FLAG3       SMALLINT,               /* 1 = guest key */
    FLAG4       SMALLINT,
    ODO         BIGINT,
    EXTCODE     INTEGER,
    CID         BIGINT,
    DN          SMALLINT,
    CONSTRAINT PK_FB_KEY PRIMARY KEY (ID)
);
/* Keys of one holder: the people lists that leave out key holders, and the per-person look-ups. */
CREATE INDEX FB_KEY_IDX_GUID ON FB_KEY (GUID);

/* Key issue history. */
CREATE TABLE FB_KEY_H (
    ID          BIGINT,
    ATT         TIMESTAMP,
    USR         BIGINT,
    USR_FN      VARCHAR(512),
    UID         VARCHAR(32)
);

/* Access schemes of guest keys. */
CREATE TABLE FB_GKEY_ODO (
    ODO         BIGINT,
    KEYID       BIGINT
);

/* ---------------------------------------------------------------------
   Access rights
   --------------------------------------------------------------------- */

/* Time modes.  FORK: 384 upper-case hex digits, 16 per hour from hour 0;
   the 64 bits of an hour, most significant bit of the first digit first,
   are its minute slots 0..63 (slots 60..63 always 0); 1 = passage allowed. */
CREATE TABLE FB_TRG (
    ID          BIGINT NOT NULL,
    ID2         SMALLINT,
    NAME        VARCHAR(255),
    COLOR       VARCHAR(64),
    FORK        VARCHAR(384)
);

/* Intervals of a time mode; FINISH 00:00 stands for 24:00. */
CREATE TABLE FB_TIN (
    ID          BIGINT,
    PARENT      BIGINT,
    START1      TIME,
    FINISH      TIME
);

/* Yearly schedules. */
CREATE TABLE FB_GRA (
    ID          BIGINT NOT NULL,
    ID2         SMALLINT,
    NAME        VARCHAR(255),
    VYEAR       INTEGER,
    PROST       VARCHAR(744),           /* 12 x 31 day codes, 2 hex each */
    FLAG1       SMALLINT,
    FLAG2       SMALLINT
);

/* Assigned days of a yearly schedule (TR = FB_TRG.ID). */
CREATE TABLE FB_GRA2 (
    GRAF        BIGINT,
    DAT         DATE,
    TR          BIGINT
);

/* Access schemes. */
CREATE TABLE FB_ODO (
    ID          BIGINT NOT NULL,
    NAME        VARCHAR(255),
    FLAG1       SMALLINT,
    FLAG2       SMALLINT,
    FLAG3       SMALLINT,
    EXTCODE     SMALLINT
);

/* Controllers of an access scheme. */
CREATE TABLE FB_ODO2 (
    OB          BIGINT,
    KONT        VARCHAR(12)
);

/* Common passage zones. */
CREATE TABLE FB_GZN (
    ID          BIGINT,
    NAME        VARCHAR(255),
    FLAG1       SMALLINT,
    FLAG2       SMALLINT
);

CREATE TABLE FB_GZN2 (
    OB          BIGINT,
    KONT        VARCHAR(12)
);

/* Access rows of a person: one row per scheme of an access.
   GRAPH1/GRAPH2: FB_GRA.ID, 8888 = always, 0 = none. */
CREATE TABLE FB_TDG (
    USERID      BIGINT,
    TD          BIGINT,
    GYEAR1      INTEGER,
    GRAPH1      BIGINT,
    GYEAR2      INTEGER,
    GRAPH2      BIGINT,
    FLAG1       SMALLINT                /* access number */
);
/* Access rows of one person. */
CREATE INDEX FB_TDG_IDX_USERID ON FB_TDG (USERID);

/* ---------------------------------------------------------------------
   Report schedules and deviation documents
   --------------------------------------------------------------------- */

CREATE TABLE FB_TRG_R (
    ID          BIGINT NOT NULL,
    ID2         SMALLINT,
    NAME        VARCHAR(255),
    COLOR       VARCHAR(64),
    FORK        VARCHAR(384)
);

CREATE TABLE FB_TIN_R (
    ID          BIGINT,
    PARENT      BIGINT,
    START1      TIME,
    FINISH      TIME
);

/* Report yearly schedules (read with SELECT *): no ID2, no FLAG2. */
CREATE TABLE FB_GRA_R (
    ID          BIGINT NOT NULL,
    NAME        VARCHAR(255),
    VYEAR       INTEGER,
    PROST       VARCHAR(744),
    FLAG1       SMALLINT
);

CREATE TABLE FB_GRA2_R (
    GRAF        BIGINT,
    DAT         DATE,
    TR          BIGINT
);

/* Report schedule of a person; GRAPH1 NULL = none, 8888 = no restriction. */
CREATE TABLE FB_TDG_R (
    USERID      BIGINT,
    GYEAR1      INTEGER,
    GRAPH1      BIGINT
);

/* Deviation document types. */
CREATE TABLE FB_DOT (
    ID          BIGINT,
    NAME        VARCHAR(255),
    ST          VARCHAR(2),
    FLAG1       SMALLINT
);

/* Deviation documents. */
CREATE TABLE FB_DO (
    ID          BIGINT,
    DNUM        VARCHAR(100),
    DCDATE      TIMESTAMP,
    DAUTHOR     VARCHAR(100),
    DTYPE       BIGINT,
    DUSR        BIGINT,
    DUSRS       VARCHAR(1024),
    DCOM        VARCHAR(4000),
    DDOP        VARCHAR(255),
    DD1         DATE,
    DD2         DATE,
    DDAYS       INTEGER,
    DACT        SMALLINT,
    FLAG1       INTEGER
);

/* ---------------------------------------------------------------------
   Plans, video, fire panel, notifications
   --------------------------------------------------------------------- */

/* Plans; FILENAME is the key of the picture in GBASE.SHG. */
CREATE TABLE FB_PLM (
    POS         INTEGER,
    NAME        VARCHAR(255),
    FILENAME    VARCHAR(20)
);

/* Plan icons: controller id or sub-device key "XXXXXX_n" (VARCHAR so that
   no blank padding is returned). */
CREATE TABLE FB_PLD (
    ID          VARCHAR(12),
    TOP_POS     INTEGER,
    LEFT_POS    INTEGER,
    PLAN_ID     INTEGER
);

CREATE TABLE LINIA_CAMS (
    ID          BIGINT,
    IDX         INTEGER,
    NAME        VARCHAR(255),
    SERVER      VARCHAR(255),
    PORT        INTEGER,
    DESCR       VARCHAR(255),
    LOGIN       VARCHAR(100),
    PASS        VARCHAR(512),
    ROTATE      SMALLINT,
    POSX        INTEGER,
    POSY        INTEGER,
    PLAN_ID     INTEGER,
    FLAG        SMALLINT,
    IMAGEURI    VARCHAR(1024),
    VIDEOURI    VARCHAR(1024),
    PORT2       VARCHAR(16)
);

CREATE TABLE LINIA_CDV (
    DVS         VARCHAR(12),
    RD1         BIGINT,
    RD2         BIGINT,
    ALR         BIGINT,
    RD1W        VARCHAR(8),
    RD2W        VARCHAR(8),
    ALRW        VARCHAR(1),
    CHGE        TIMESTAMP,
    CWTC1       INTEGER,
    CWTC2       INTEGER,
    CWTCA       INTEGER
);

CREATE TABLE TRASSIR_CDV (
    DVS         VARCHAR(12),
    RD1         BIGINT,
    RD2         BIGINT,
    ALR         BIGINT,
    RD1W        VARCHAR(8),
    RD2W        VARCHAR(8),
    ALRW        VARCHAR(1),
    CHGE        TIMESTAMP,
    CWTC1       INTEGER,
    CWTC2       INTEGER,
    CWTCA       INTEGER
);

CREATE TABLE TRASSIR_CAMS (
    ID          BIGINT,
    NAME        VARCHAR(255),
    GUID        VARCHAR(100),
    DESCR       VARCHAR(255),
    IDX         INTEGER,
    ROTATE      SMALLINT,
    POSX        INTEGER,
    POSY        INTEGER,
    PLAN_ID     INTEGER,
    FLAG        SMALLINT,
    IMAGEURI    VARCHAR(1024),
    VIDEOURI    VARCHAR(1024),
    DOP1        VARCHAR(255),
    SERVER      VARCHAR(255),
    PORT        INTEGER,
    LOGIN       VARCHAR(100),
    PASS        VARCHAR(512)
);

/* Fire-panel objects. */
CREATE TABLE UNITRONIK (
    ID          INTEGER,
    NAME        VARCHAR(255),
    PARENT_ID   INTEGER,
    PARENT_NAME VARCHAR(255),
    UPA_ID      INTEGER,
    TIP         SMALLINT,
    POSX        INTEGER,
    POSY        INTEGER,
    PLAN_ID     INTEGER,
    FLAG        SMALLINT,
    CONTROL     SMALLINT
);

/* Fire-panel journal (written by the server). */
CREATE TABLE UNITRONIK_LOGS (
    ID          INTEGER,
    DATA        TIMESTAMP,
    UID         INTEGER,
    WID         INTEGER,
    EVN         INTEGER,
    SHL         INTEGER
);

/* Video-monitor cameras. */
CREATE TABLE FB_CMS (
    CAM         INTEGER,
    DVS         VARCHAR(12),
    URL         VARCHAR(1024)
);

/* IP camera buttons 1..9. */
CREATE TABLE FB_IPC (
    ID          INTEGER,
    URL         VARCHAR(1024)
);

/* Notification rules. */
CREATE TABLE FB_NTF (
    ID          VARCHAR(20),
    DVS         VARCHAR(12),
    EVN         SMALLINT,
    DIR         SMALLINT,
    FRM         SMALLINT,
    MST         VARCHAR(250),
    SMSTXT      VARCHAR(500),
    EMLTXT      VARCHAR(500),
    DLY         INTEGER,
    RGM         SMALLINT,
    GRF         VARCHAR(20),
    SRV         SMALLINT,
    OZP         SMALLINT,
    SMTP_HOST   VARCHAR(255),
    SMTP_USR    VARCHAR(255),
    SMTP_PASS   VARCHAR(255),
    SMTP_PORT   INTEGER,
    SMTP_FLAG   SMALLINT,
    FLAG1       SMALLINT,
    FLAG2       SMALLINT
);

/* ---------------------------------------------------------------------
   Fingerprint readers, passport templates
   --------------------------------------------------------------------- */

CREATE TABLE SMARTEC_RDS (
    ID          BIGINT,
    NAME        VARCHAR(255),
    SERVER      VARCHAR(100),
    PORT        INTEGER,
    FLAG        SMALLINT,
    OV9         SMALLINT
);

CREATE TABLE SMARTEC_DVS (
    DVS         VARCHAR(12),
    RD1         BIGINT,
    RD2         BIGINT
);

CREATE TABLE SMARTEC_USR (
    USR         BIGINT,
    FPR         BLOB SUB_TYPE 1,
    FDX         SMALLINT
);

CREATE TABLE ABBYY_TMPLS (
    TMPL_ID     VARCHAR(255),
    TMPL_NAME   VARCHAR(255),
    DOP1        VARCHAR(1024),
    DOP2        VARCHAR(1024),
    DOP3        VARCHAR(1024),
    DOP4        VARCHAR(1024),
    SVPH        SMALLINT,
    SVIM        SMALLINT
);

CREATE TABLE PASSVIS_TMPLS (
    TMPL_ID     VARCHAR(255),
    TMPL_NAME   VARCHAR(255),
    DOP1        VARCHAR(1024),
    DOP2        VARCHAR(1024),
    DOP3        VARCHAR(1024),
    DOP4        VARCHAR(1024),
    SVPH        SMALLINT,
    SVIM        SMALLINT
);

/* Indexes the event journal's search and its key-history look-ups use. */
CREATE INDEX FB_EVN_IDX_DVS_DT ON FB_EVN (DVS, DT);
CREATE INDEX FB_EVN_IDX_USR_DT ON FB_EVN (USR, DT);
CREATE INDEX FB_EVN_IDX_ID ON FB_EVN (ID);
CREATE INDEX FB_KEY_H_IDX_ID_ATT ON FB_KEY_H (ID, ATT);
CREATE INDEX FB_KEY_H_IDX_UID_ATT ON FB_KEY_H (UID, ATT);

COMMIT;
