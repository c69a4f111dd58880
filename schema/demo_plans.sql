/* Demo plans: two floors with controllers, sub-devices of a control board, cameras of both video
   systems and fire-panel objects. Their pictures (SHG of GBASE.FDB, keys DEMOPLAN1 and DEMOPLAN2)
   are drawn by vessar-demophotos, which scripts/demo runs after making the databases. */
INSERT INTO FB_DVS (ID, NAME, STAT, CTR, VTYPE, TPN, KCAP, REL, GROUP_ID) VALUES ('000B3C1A2B3C', _UTF8 'Плата управления', 0, 0, 9, 0, 0, 0, 0);

INSERT INTO FB_PLM (POS, NAME, FILENAME) VALUES (0, _UTF8 'Первый этаж', 'DEMOPLAN1');
INSERT INTO FB_PLM (POS, NAME, FILENAME) VALUES (1, _UTF8 'Второй этаж', 'DEMOPLAN2');

INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('00003A1B2C01', 60, 80, 0);
INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('00003B1B2C02', 60, 260, 0);
INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('00CA3A1B2C07', 180, 80, 0);
INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('000B3C1A2B3C', 180, 260, 0);
INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('1A2B3C_1', 230, 250, 0);
INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('1A2B3C_2', 230, 280, 0);
INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('00003C1B2C03', 60, 80, 1);
INSERT INTO FB_PLD (ID, TOP_POS, LEFT_POS, PLAN_ID) VALUES ('00003D1B2C04', 60, 260, 1);

INSERT INTO LINIA_CAMS (ID, NAME, POSX, POSY, PLAN_ID, ROTATE) VALUES (1, _UTF8 'Камера у входа', 160, 40, 0, 90);
INSERT INTO LINIA_CAMS (ID, NAME, POSX, POSY, PLAN_ID, ROTATE) VALUES (2, _UTF8 'Камера склада', 0, 0, -1, 0);
INSERT INTO TRASSIR_CAMS (ID, NAME, GUID, SERVER, POSX, POSY, PLAN_ID, ROTATE) VALUES (1, _UTF8 'Коридор', 'demo-guid-1', '127.0.0.1', 160, 140, 1, 225);
INSERT INTO UNITRONIK (ID, NAME, PARENT_ID, TIP, POSX, POSY, PLAN_ID) VALUES (1, _UTF8 'ППК-1', 0, 2, 360, 60, 0);
INSERT INTO UNITRONIK (ID, NAME, PARENT_ID, TIP, POSX, POSY, PLAN_ID) VALUES (2, _UTF8 'ППК-2', 0, 2, 0, 0, -1);
INSERT INTO UNITRONIK (ID, NAME, PARENT_ID, TIP, POSX, POSY, PLAN_ID) VALUES (21, _UTF8 'Дымовой датчик', 2, 25, 360, 60, 1);
INSERT INTO UNITRONIK (ID, NAME, PARENT_ID, TIP, POSX, POSY, PLAN_ID) VALUES (22, _UTF8 'Ручной извещатель', 2, 26, 0, 0, -1);

/* Both video systems and the fire panel are switched on, so that their icons show on the plans. */
UPDATE FB_MIN SET ACT=1 WHERE NAME IN ('linia', 'trassir', 'unitronik496');

COMMIT;

/* Linia video, IP cameras and the video monitor: the demo cameras play the streams of
   vessar-camerasim on 127.0.0.1:9786 (scripts/demo starts it; Linia login demo / demo). */
UPDATE LINIA_CAMS SET IDX=1, SERVER='127.0.0.1', PORT=9780, PORT2='9786', LOGIN='demo', PASS='demo', DESCR=_UTF8 'холл',
    IMAGEURI='/image/1', VIDEOURI='/video/1', FLAG=0 WHERE ID=1;
UPDATE LINIA_CAMS SET IDX=2, SERVER='127.0.0.1', PORT=9780, PORT2='9786', LOGIN='demo', PASS='demo', DESCR=_UTF8 'рампа',
    IMAGEURI='/image/2', VIDEOURI='/video/2', FLAG=0 WHERE ID=2;
INSERT INTO FB_CMS (CAM, DVS, URL) VALUES (1, '', 'http://127.0.0.1:9786/cam1');
INSERT INTO FB_CMS (CAM, DVS, URL) VALUES (2, '', 'http://127.0.0.1:9786/cam2');
INSERT INTO FB_IPC (ID, URL) VALUES (1, 'http://127.0.0.1:9786/cam1');
INSERT INTO FB_IPC (ID, URL) VALUES (2, 'http://127.0.0.1:9786/cam2');
/* Trassir video: the two demo cameras are served by the Trassir stand-in of scripts/demo
   (HTTPS on 127.0.0.1:8443, password "secret"); the main entrance's reader 1 opens the first
   camera on every passage and every unknown key, closing it after 15 seconds. */
UPDATE TRASSIR_CAMS SET PORT=8443, LOGIN='Admin', PASS='secret', DESCR=_UTF8 'у поста охраны' WHERE ID=1;
INSERT INTO TRASSIR_CAMS (ID, NAME, GUID, DESCR, IDX, SERVER, PORT, LOGIN, PASS, POSX, POSY, PLAN_ID, ROTATE, FLAG)
    VALUES (2, _UTF8 'Склад', 'demo-guid-2', '', 0, '127.0.0.1', 8443, 'Admin', 'secret', 0, 0, -1, 0, 0);
INSERT INTO TRASSIR_CDV (DVS, RD1, RD1W, RD2, RD2W, ALR, ALRW, CHGE, CWTC1, CWTC2, CWTCA)
    VALUES ('00003A1B2C01', 1, '11000001', 2, '00000000', 0, '0', CURRENT_TIMESTAMP - 1, 15, 0, 0);
COMMIT;
