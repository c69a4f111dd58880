/*
 * Turns the settings a controller's pages show into lines of text and writes them to disk. The
 * values arrive as ready display texts, grouped by section, and are matched to the captions by
 * position alone, so the lists in ControllerExportValues and the captions here must change
 * together. The lines stay Unicode until the write step, which encodes them and adds the line
 * ends.
 */
#include "devices/controllerexport.h"

#include "platform/text/cp1251.h"

#include <QSaveFile>

namespace vessar::devices {

namespace {

void section(QStringList& out, const char* title) { out << QString::fromUtf8(title); }

// The captions decide how many lines come out: a value missing from a short list leaves nothing
// after the tab, and surplus values are dropped.
void settings(QStringList& out, std::initializer_list<const char*> captions, const QStringList& values)
{
    int i = 0;
    for (const char* c : captions)
        out << QString::fromUtf8(c) + QLatin1Char('\t') + values.value(i++);
}

} // namespace

QStringList ControllerExportLines(const ControllerExportValues& v)
{
    QStringList out{v.displayId};
    section(out, "//---------------------- Основные параметры ----------------------------------");
    settings(out,
             {"Наименование контроллера:", "Тип точки прохода:", "Ориентация считывателей:", "Кнопка открытия замка:",
              "Геркон:", "Длительность управляющего импульса (секунд):", "Длительность ожидания открытия двери (секунд):",
              "Длительность ожидания закрытия двери (cекунд):"},
             v.main);
    section(out, "//---------------------- Дополнительные параметры ----------------------------");
    settings(out,
             {"Повторный проход:", "Проходы при открытой двери:", "Лимит проходов ключей:", "Одноразовым ключам выход:",
              "Выход вне графика:", "Максимальное число пользователей внутри точки прохода:", "Звуковая индикация:",
              "Переход на летнее время:"},
             v.extra);
    section(out, "//---------------------- Подтверждение доступа -------------------------------");
    // Reader 1 and reader 2 alternate, so index 2 of confirm is the first reader's filter and
    // index 3 the second's.
    settings(out,
             {"[считыватель №1]Время ожидания подтверждения (секунд):", "[считыватель №2]Время ожидания подтверждения (секунд):",
              "[считыватель №1]Ожидать подтверждение для:", "[считыватель №2]Ожидать подтверждение для:",
              "[считыватель №1]По окончании ожидания:", "[считыватель №2]По окончании ожидания:",
              "[считыватель №1]Кнопка во время ожидания:", "[считыватель №2]Кнопка во время ожидания:",
              "[считыватель №1]Термодатчик во время ожидания:", "[считыватель №2]Термодатчик во время ожидания:",
              "[считыватель №1]Отправлять запрос на UDP-порт:", "[считыватель №2]Отправлять запрос на UDP-порт:"},
             v.confirm);
    section(out, "//---------------------- Пожарная тревога -------------------------------");
    out << QStringLiteral("Срабатывание пожарной тревоги:\t") + v.fireTrigger;
    if (v.model3C)
        out << QStringLiteral("Уведомлять о пожарной тревоге другие контроллеры:\t") + v.fireLinkNames.join(QLatin1Char(';'));
    return out;
}

bool WriteControllerExport(const QString& path, const QStringList& lines, QString* error)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += vessar::text::toCp1251(l) + "\r\n";
    // QSaveFile writes to a temporary file that commit puts in the target's place, so a failed
    // open, a short write or a failed commit all end in the same branch with the target untouched.
    // Without Text mode the CR LF pairs pass through unchanged.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace vessar::devices
