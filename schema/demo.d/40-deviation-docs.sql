/*
  Demo data of "Документы отклонений": three document types (their index is the
  timesheet's day code) and documents of demo employees around today, one of
  them inactive.  Text literals carry the _UTF8 introducer; dates are relative
  to CURRENT_DATE.
*/
INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (1710000000001, _UTF8 'Больничный', _UTF8 'Б', 0);
INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (1710000000002, _UTF8 'Отпуск', _UTF8 'ОТ', 0);
INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (1710000000003, _UTF8 'Командировка', _UTF8 'К', 1);

INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1)
  VALUES (1710000000101, _UTF8 'ЛН-0412', CURRENT_DATE - 20 + TIME '10:15:00', 'admin', 1710000000001, 1700000000004,
          _UTF8 'Волкова Татьяна Николаевна', _UTF8 'Листок нетрудоспособности', '', CURRENT_DATE - 24, CURRENT_DATE - 18, 7, 1, 0);
INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1)
  VALUES (1710000000102, _UTF8 'О-17', CURRENT_DATE - 30 + TIME '09:40:00', 'admin', 1710000000002, 1700000000009,
          _UTF8 'Иванов Сергей Петрович', _UTF8 'Ежегодный оплачиваемый отпуск', _UTF8 'приказ 17-к', CURRENT_DATE - 14, CURRENT_DATE - 1, 14, 1, 0);
INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1)
  VALUES (1710000000103, _UTF8 'К-05', CURRENT_DATE - 8 + TIME '16:05:00', 'admin', 1710000000003, 1700000000010,
          _UTF8 'Смирнов Алексей Дмитриевич', _UTF8 'Переговоры с поставщиком', _UTF8 'Санкт-Петербург', CURRENT_DATE - 6, CURRENT_DATE - 4, 3, 1, 480);
INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1)
  VALUES (1710000000104, _UTF8 'К-06', CURRENT_DATE - 3 + TIME '11:20:00', 'admin', 1710000000003, 1700000000001,
          _UTF8 'Соколов Андрей Викторович', _UTF8 'Выставка', _UTF8 'Казань', CURRENT_DATE + 2, CURRENT_DATE + 3, 2, 1, 0);
INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1)
  VALUES (1710000000105, _UTF8 'ЛН-0388', CURRENT_DATE - 40 + TIME '08:55:00', 'operator', 1710000000001, 1700000000013,
          _UTF8 'Петрова Наталья Олеговна', _UTF8 'Отменён: выдан повторно', '', CURRENT_DATE - 45, CURRENT_DATE - 41, 5, 0, 0);
COMMIT;
