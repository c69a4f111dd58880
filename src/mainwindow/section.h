#pragma once
// The 26 sections of the main window, numbered as the left menu and the main panels know them.
#include <QString>

namespace vessar::mainwindow {

enum class Section : int {
    Devices = 1,            // "Устройства"
    Accounts = 2,           // "Учетные записи"
    PlanEditor = 3,         // "Редактор планов"
    Monitoring = 4,         // "Мониторинг"
    SystemJournal = 5,      // "Системный журнал"
    Utilities = 6,          // "Утилиты" (also "Обновления")
    People = 7,             // "Пользователи"
    Departments = 8,        // "Должности / Подразделения"
    Keys = 9,               // "Ключи"
    AccessSchedules = 10,   // "Графики доступа"
    AccessSchemes = 11,     // "Схемы доступа"
    ReportSchedules = 12,   // "Графики для отчетов"
    Reports = 13,           // "Отчеты"
    EventJournal = 14,      // "Журнал событий"
    Help = 15,              // "Справка"
    Database = 16,          // "Работа с базой данных"
    ReportMailing = 17,     // "Рассылка отчетов"
    CommonZones = 18,       // "Общие зоны прохода"
    Notifications = 19,     // "Уведомления"
    DeviationDocuments = 20, // "Документы отклонений"
    NotificationMailing = 21, // "Рассылка уведомлений"
    Modules = 22,           // "Модули и интеграция"
    Vehicles = 23,          // "Автотранспорт"
    FirePanelJournal = 24,  // "Журнал Юнитроник"
    RemoteUsers = 25,       // "Удаленные пользователи"
    OtherSettings = 26,     // "Прочие настройки"
};

inline constexpr int kSectionCount = 26;

// The section's number 1..26.
constexpr int SectionNumber(Section s) { return static_cast<int>(s); }

// The documented objectName of the main panel of section 1..26 ("panel1_1", "Panel5_2", ...);
// empty for other numbers.
QString MainPanelName(int section);
// The section's title: the caption of its menu item ("Устройства", ...); empty for other numbers.
QString SectionTitle(int section);

} // namespace vessar::mainwindow
