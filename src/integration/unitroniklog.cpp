/*
 * Turns stored fire panel events into text for a table. A caller makes bounds from the hour and
 * minute edits, passes them to the database read, and then formats each returned row into five
 * cells with the help of the object list. Event texts come from a fixed table indexed by code, so
 * the order of its lines carries meaning. Nothing is kept between calls: the rows and the object
 * list stay with the caller.
 */
#include "integration/unitroniklog.h"

#include "platform/db/db.h"
#include "platform/text/timetext.h"
#include "session/dbconnections.h"

#include <iterator>

namespace vessar::integration {

namespace {

// The panel's event codes 1..143, in order.
const char* const kEventTexts[] = {
    "Внимание! (сработка одного датчика в объекте)",
    "Пожар!",
    "Тревога!",
    "Неисправность адресного устройства",
    "КЗ адресного шлейфа прибора (Линия Г)",
    "Обрыв адресного шлейфа прибора",
    "КЗ на массу",
    "Переход на резервное питание",
    "Разряд АКБ",
    "датчик восстановлен",
    "датчик восстановлен",
    "датчик восстановлен",
    "нет неисправности",
    "нет КЗ шлейфа (Линия Г)",
    "нет обрыва (Линия Г)",
    "нет КЗ на массу",
    "питание восстановлено",
    "Нет разряда АКБ",
    "отмена пожара",
    "отмена тревоги",
    "отмена пожара",
    "отмена всех пожаров",
    "КЗ адресного шлейфа прибора (Линия В)",
    "КЗ адресного шлейфа прибора (Линия Б)",
    "КЗ адресного шлейфа прибора (Линия А)",
    "Обрыв адресного шлейфа прибора (Линия В)",
    "Обрыв адресного шлейфа прибора (Линия Б)",
    "Обрыв адресного шлейфа прибора (Линия А)",
    "Нет КЗ адресного шлейфа прибора (Линия В)",
    "Нет КЗ адресного шлейфа прибора (Линия Б)",
    "Нет КЗ адресного шлейфа прибора (Линия А)",
    "Нет Обрыва адресного шлейфа прибора (Линия В)",
    "Нет Обрыва адресного шлейфа прибора (Линия Б)",
    "Нет Обрыва адресного шлейфа прибора (Линия А)",
    "Нет связи с контроллером линии А",
    "Нет связи с контроллером линии Б",
    "Нет связи с контроллером линии В",
    "Нет связи с контроллером линии Г",
    "Связь с КЛ А восстановлена",
    "Связь с КЛ Б восстановлена",
    "Связь с КЛ В восстановлена",
    "Связь с КЛ Г восстановлена",
    "нет связи с устройством",
    "связь с устройством восстановлена",
    "кз шлейфа метки",
    "восстановление",
    "обрыв шлейфа метки",
    "обслуживание от ДИП",
    "тест устройства (в журнал пишем на экран не показываем)",
    "создание нового объекта",
    "ожидание вывода на экран",
    "старт системы",
    "Пуск УПА",
    "отмена пусков",
    "КЗ считывателя КТМ",
    "Объект не готов",
    "изъятие АКБ",
    "Реле выкл.",
    "Реле вкл.",
    "Неисправность реле",
    "пуск УПА произведен",
    "КЗ считывателя дисплея",
    "Нет КЗ считывателя дисплея",
    "Нет 24 В",
    "Есть 24 В",
    "Неисправность шлейфа метки",
    "Неисправность шлейфа метки убрана",
    "Сообщение",
    "Контроль двери",
    "КДП (Кнопка дистанционного пуска)",
    "Обрыв контроля сирены",
    "норма контроля сирены (Обрыв сирены восстановлен)",
    "норма контроля сирены (КЗ сирены восстановлен)",
    "КЗ сирены",
    "Звук отключен",
    "продолжение пуска",
    "Обрыв управления",
    "Нет Сообщения",
    "Нет обрыва управления",
    "нет обрыва шлейфа метки",
    "нет кз шлейфа метки",
    "Оповещение включено!",
    "Опевещение выключено!",
    "Пожар!Пуск УПА",
    "Пожар!Пуск произведен",
    "Предупреждение!Пожар!",
    "Предупреждение!Тревога!",
    "Изменение базы конфигуратором",
    "Изменение базы наладчиком",
    "Объект включен",
    "Объект выключен",
    "Устройство включено",
    "Устройство выключено",
    "Вход в меню наладчика ПКП",
    "постановка объекта на автоматику",
    "снятие объекта с автоматики",
    "постановка объекта на охрану",
    "снятие объекта с охраны",
    "Ручной пуск упа",
    "Звук неисправностей выключен",
    "Сброс оповещений по пожару",
    "Сброс ПКП по Вниманию",
    "Взлом прибора",
    "Нет взлома прибора",
    "Взлом ВПУ 1",
    "Взлом ВПУ 2",
    "Взлом ВПУ 3",
    "Взлом ВПУ 4",
    "Взлом ВПУ 5",
    "Взлом ВПУ 6",
    "Взлом ВПУ 7",
    "ВПУ восстановлен",
    "Взлом АУ",
    "Нет взлома АУ",
    "Реле выкл. наладчиком",
    "Реле вкл. наладчиком",
    "Нет выходного напряжения",
    "Нет СЕТИ",
    "Неисправность АКБ",
    "Напряжение ОК ",
    "СЕТЬ ОК",
    "АКБ ОК",
    "Пуск остановлен",
    "Пуск продолжен",
    "Сообщение 1",
    "Нет Сообщения 1",
    "Порог 1",
    "Нет Порога 1",
    "Порог 2",
    "Нет Порога 2",
    "Сообщение 2",
    "Нет Сообщения 2",
    "Нет ВПУ 1",
    "Нет ВПУ 2",
    "Нет ВПУ 3",
    "Нет ВПУ 4",
    "Нет ВПУ 5",
    "Нет ВПУ 6",
    "Нет ВПУ 7",
    "ВПУ в системе",
    "Неисп. управления",
    "Упр. восстановлено",
    "Команда Мониторинга",
};
// Code n is found at index n - 1, so a line dropped or added in the middle would shift the text of
// each later code. This check stops the build when the count changes, but it can't notice two
// swapped lines.
static_assert(std::size(kEventTexts) == 143);

// Reads the trimmed text as a base 10 int, so " 08 " gives 8. Empty text, letters and numbers too
// large for an int make toInt report failure, and then the fallback is returned. The range is not
// checked here: "75" comes back as 75.
int numberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

// Code 1 gives the first text and 143 the last, while 0 and 144 give "[0]" and "[144]", so an
// unlisted code stays readable in the grid.
QString UnitronikEventText(int code)
{
    // Both ends are tested before indexing because the code comes from a database row and can be
    // any int. The cast keeps the comparison between signed numbers.
    if (code >= 1 && code <= int(std::size(kEventTexts)))
        return QString::fromUtf8(kEventTexts[code - 1]);
    return QStringLiteral("[%1]").arg(code);
}

// With the start edits empty and "18" and "30" at the end, the bounds are 00:00:00 and 18:30:59.
// The end takes second 59 because ReadUnitronikLog compares with <=, and so an event stamped
// 18:30:59 still belongs to the period.
UnitronikLogBounds UnitronikLogPeriod(const vessar::monitoring::JournalPeriodInput& in)
{
    UnitronikLogBounds b;
    b.start = QDateTime(in.startDate, QTime(numberOr(in.startHour, 0), numberOr(in.startMinute, 0), 0));
    b.end = QDateTime(in.endDate, QTime(numberOr(in.endHour, 23), numberOr(in.endMinute, 59), 59));
    // Out-of-range edits give no valid time; the day's own ends stand in for them.
    if (!b.start.isValid())
        b.start = QDateTime(in.startDate, QTime(0, 0, 0));
    if (!b.end.isValid())
        b.end = QDateTime(in.endDate, QTime(23, 59, 59));
    return b;
}

// Loads the whole period into memory with no row limit, so the cost grows with the period. Bounds
// in the wrong order match no row and give an empty vector.
QVector<UnitronikLogRow> ReadUnitronikLog(vessar::db::Session& db, const UnitronikLogBounds& bounds)
{
    // Sorting goes by id and not by data, so the times need not fall steadily down the list if the
    // two disagree. The values are bound as parameters, which spares any formatting of dates into
    // the SQL text.
    const vessar::db::Result r = vessar::session::DbQuery(
        db, QStringLiteral("SELECT data,uid,wid,evn,shl FROM unitronik_logs WHERE data>=:d1 AND data<=:d2 ORDER BY id DESC"),
        {{QStringLiteral("d1"), bounds.start}, {QStringLiteral("d2"), bounds.end}});
    QVector<UnitronikLogRow> rows;
    rows.reserve(r.size());
    // Columns are read by position and fill UnitronikLogRow in its member order: time, uid, wid,
    // evn, shl. A change to the SELECT list or to the struct has to be made in both places.
    for (int i = 0; i < r.size(); ++i)
        rows.push_back({r.value(i, 0).toDateTime(), r.value(i, 1).toInt(), r.value(i, 2).toInt(), r.value(i, 3).toInt(),
                        r.value(i, 4).toInt()});
    return rows;
}

// The object cell comes from wid and the device cell from uid, the reverse of their order in the
// row, and both names are looked up in the same list. With evn 2, wid 7 and uid 0 the cells are
// the time, "Пожар!", the name for 7 and two empty texts.
QStringList UnitronikLogCells(const UnitronikLogRow& row, const QVector<vessar::monitoring::UnitronikObject>& objects)
{
    return {vessar::text::DayTimeText(row.time), UnitronikEventText(row.evn),
            row.wid > 0 ? UnitronikObjectName(objects, row.wid) : QString(),
            row.uid > 0 ? UnitronikObjectName(objects, row.uid) : QString(), QString()};
}

} // namespace vessar::integration
