/*
 * Turns a section number into the object name of its main panel and into its title, each looked up
 * in a fixed table. Both tables are indexed by the number minus one, so their order must follow
 * the values of Section.
 */
#include "mainwindow/section.h"

namespace vessar::mainwindow {

QString MainPanelName(int section)
{
    // Keep the mixed spelling ("Panel5_2" but "panel5_1"): Qt compares object names
    // case-sensitively.
    static const char* const names[kSectionCount] = {
        "panel1_1", "panel1_2", "panel1_3", "panel3_1", "panel5_1", "Panel5_2", "panel2_1",
        "panel2_4", "panel2_2", "panel2_3", "panel2_5", "panel4_1", "Panel4_2", "panel3_2",
        "panel5_3", "panel1_4", "panel1_5", "panel2_6", "panel3_3", "panel2_7", "panel1_6",
        "panel1_7", "panel2_8", "panel3_4", "panel2_9", "panel1_8"};
    if (section < 1 || section > kSectionCount)
        return {};
    return QString::fromLatin1(names[section - 1]);
}

QString SectionTitle(int section)
{
    static const char* const titles[kSectionCount] = {
        "Устройства", "Учетные записи", "Редактор планов", "Мониторинг", "Системный журнал",
        "Утилиты", "Пользователи", "Должности / Подразделения", "Ключи", "Графики доступа",
        "Схемы доступа", "Графики для отчетов", "Отчеты", "Журнал событий", "Справка",
        "Работа с базой данных", "Рассылка отчетов", "Общие зоны прохода", "Уведомления",
        "Документы отклонений", "Рассылка уведомлений", "Модули и интеграция", "Автотранспорт",
        "Журнал Юнитроник", "Удаленные пользователи", "Прочие настройки"};
    if (section < 1 || section > kSectionCount)
        return {};
    // The titles are Cyrillic, so they are decoded as UTF-8; Latin-1, enough for the ASCII panel
    // names, would garble them.
    return QString::fromUtf8(titles[section - 1]);
}

} // namespace vessar::mainwindow
