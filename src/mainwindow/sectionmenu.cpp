/*
 * Holds the designed left menu and derives from it what an operator may see and where the window
 * starts. PlanMenu copies the designed visibility, narrows it by operator type and then by the
 * disable_section list, and returns the result as a MenuPlan without touching any widget. Groups
 * and items are addressed by their 0-based place in MenuLayout, whereas disable_section and
 * DisabledGroupSection count groups from 1. The auto-hide rule is a separate calculation from the
 * cursor position.
 */
#include "mainwindow/sectionmenu.h"

#include <QSet>

namespace vessar::mainwindow {

const QVector<MenuGroupDef>& MenuLayout()
{
    // The order is part of the logic: PlanMenu and the group tables below refer to groups and
    // items by index, so inserting or moving an entry means adjusting those indexes too. A section
    // may appear twice, as Utilities does in the fifth and sixth groups.
    static const QVector<MenuGroupDef> layout = {
        {QStringLiteral("1. Конфигурация"), true,
         {{QStringLiteral("Устройства"), Section::Devices, true},
          {QStringLiteral("Учетные записи"), Section::Accounts, true},
          {QStringLiteral("Схемы доступа"), Section::AccessSchemes, true},
          {QStringLiteral("Общие зоны прохода"), Section::CommonZones, true},
          {QStringLiteral("Редактор планов"), Section::PlanEditor, true},
          {QStringLiteral("Модули и интеграция"), Section::Modules, true},
          {QStringLiteral("Прочие настройки"), Section::OtherSettings, false}}},
        {QStringLiteral("2. Бюро пропусков"), true,
         {{QStringLiteral("Пользователи"), Section::People, true},
          {QStringLiteral("Ключи"), Section::Keys, true},
          {QStringLiteral("Графики доступа"), Section::AccessSchedules, true},
          {QStringLiteral("Должности / Подразделения"), Section::Departments, true},
          {QStringLiteral("Документы отклонений"), Section::DeviationDocuments, true},
          {QStringLiteral("Автотранспорт"), Section::Vehicles, true},
          {QStringLiteral("Удаленные пользователи"), Section::RemoteUsers, false}}},
        {QStringLiteral("3. События"), true,
         {{QStringLiteral("Мониторинг"), Section::Monitoring, true},
          {QStringLiteral("Журнал событий"), Section::EventJournal, true},
          {QStringLiteral("Уведомления"), Section::Notifications, true},
          {QStringLiteral("Рассылка уведомлений"), Section::NotificationMailing, true},
          {QStringLiteral("Журнал Юнитроник"), Section::FirePanelJournal, true}}},
        {QStringLiteral("4. Отчеты"), true,
         {{QStringLiteral("Отчеты"), Section::Reports, true}, {QStringLiteral("Графики для отчетов"), Section::ReportSchedules, true}}},
        {QStringLiteral("5. Дополнительно"), true,
         {{QStringLiteral("Работа с базой данных"), Section::Database, true},
          {QStringLiteral("Рассылка отчетов"), Section::ReportMailing, false},
          {QStringLiteral("Утилиты"), Section::Utilities, true}}},
        {QStringLiteral("6. Справка"), false,
         {{QStringLiteral("О программе"), Section::SystemJournal, false},
          {QStringLiteral("Обновления"), Section::Utilities, true},
          {QStringLiteral("Справка"), Section::Help, false}}},
    };
    return layout;
}

std::optional<Section> GroupFirstSection(int group)
{
    static const Section first[6] = {Section::Devices, Section::People, Section::Monitoring,
                                     Section::Reports, Section::Database, Section::Utilities};
    if (group < 0 || group >= 6)
        return std::nullopt;
    return first[group];
}

int GroupOpenItem(int group)
{
    // In group 5 the item at index 0 is hidden by design, so index 1 is selected, which is the
    // item that leads to the section GroupFirstSection gives for that group.
    return group == 5 ? 1 : 0;
}

std::optional<Section> DisabledGroupSection(int g)
{
    // Not interchangeable with GroupFirstSection: the number here is 1-based, and the fifth entry
    // is ReportMailing where the other table has Database.
    static const Section marked[6] = {Section::Devices, Section::People, Section::Monitoring,
                                      Section::Reports, Section::ReportMailing, Section::Utilities};
    if (g < 1 || g > 6)
        return std::nullopt;
    return marked[g - 1];
}

MenuPlan PlanMenu(int operatorType, bool moduleUnitronik, bool schemesForType2, const QString& disableSection)
{
    const auto& layout = MenuLayout();
    MenuPlan p;
    for (const auto& g : layout) {
        p.groupVisible << g.visibleAsDesigned;
        QVector<bool> items;
        for (const auto& it : g.items)
            items << it.visibleAsDesigned;
        p.itemVisible << items;
    }
    // Only hides: an item listed in keep retains the visibility it had, so one hidden by design
    // does not appear through this call.
    auto hideAllItemsBut = [&](int group, QSet<int> keep) {
        for (int i = 0; i < p.itemVisible[group].size(); ++i)
            if (!keep.contains(i))
                p.itemVisible[group][i] = false;
    };
    // Group 2 item 4: the fire-panel journal; group 1 item 6: deleted people.
    if (!moduleUnitronik)
        p.itemVisible[2][4] = false;
    // Overrides the design, where this item is hidden, so types 1 and 2 get to see it.
    p.itemVisible[1][6] = operatorType == 1 || operatorType == 2;

    switch (operatorType) {
    case 2:
        // Index 0 is the devices item and index 2 the access schemes item, which type 2 keeps only
        // with schemesForType2.
        hideAllItemsBut(0, schemesForType2 ? QSet<int>{0, 2} : QSet<int>{0});
        p.itemVisible[2][3] = false;
        p.groupVisible[4] = false;
        p.startGroup = 1;
        p.startSection = Section::People;
        break;
    case 3:
        hideAllItemsBut(0, {0});
        p.groupVisible[1] = false;
        p.itemVisible[2][3] = false;
        hideAllItemsBut(3, {0});
        p.groupVisible[4] = false;
        p.startGroup = 2;
        p.startSection = Section::Monitoring;
        break;
    case 4:
        // Type 4 is left with the group at index 3 alone, and in it only the first item.
        for (int g = 0; g < p.groupVisible.size(); ++g)
            p.groupVisible[g] = g == 3;
        hideAllItemsBut(3, {0});
        p.startGroup = 3;
        p.startSection = Section::Reports;
        break;
    // Type 1 and any value outside 2..4 keep the designed menu and start at the devices.
    default:
        p.startGroup = 0;
        p.startSection = Section::Devices;
        break;
    }

    if (operatorType == 2 || operatorType == 3 || operatorType == 4) {
        auto digit = [](QChar c) { return c.isDigit() ? c.digitValue() : -1; };
        // An entry is either a group digit or a group digit, one separator character of any kind
        // and an item digit, both counted from 1. For type 2, "2,3.2" hides the second group,
        // blocks People and sets startBlocked, then hides the second item of the third group.
        // Entries of other lengths are passed over.
        for (const QString& raw : disableSection.split(QLatin1Char(','))) {
            const QString e = raw.trimmed();
            if (e.size() == 1) {
                const int g = digit(e.at(0));
                // Drops 0 as well as non-digits, for which the lambda gives -1. Digits 7 to 9
                // pass, but then fail the size check and get no section, so they change nothing.
                if (g < 1)
                    continue;
                if (g <= p.groupVisible.size())
                    p.groupVisible[g - 1] = false;
                if (const auto s = DisabledGroupSection(g)) {
                    p.blockedSections.insert(*s);
                    // Types 2, 3 and 4 start in groups 1, 2 and 3 counted from 0, so the 1-based
                    // number of the start group equals the operator type. Changing a startGroup
                    // above breaks this comparison.
                    if (g == operatorType)
                        p.startBlocked = true;
                }
            } else if (e.size() == 3) {
                const int g = digit(e.at(0));
                const int i = digit(e.at(2));
                if (g < 1 || i < 1)
                    continue;
                if (g <= p.itemVisible.size() && i <= p.itemVisible[g - 1].size())
                    p.itemVisible[g - 1][i - 1] = false;
                // Item 1 also blocks the section marked for its group, exactly as disabling the
                // whole group does; any other item merely disappears from the menu.
                if (i == 1) {
                    if (const auto s = DisabledGroupSection(g)) {
                        p.blockedSections.insert(*s);
                        if (g == operatorType)
                            p.startBlocked = true;
                    }
                }
            }
        }
    }
    return p;
}

std::optional<int> MenuAutoHideWidth(int width, int x, int y, int clientHeight, int openWidth)
{
    const bool inBand = y >= 90 && y <= clientHeight - 20;
    // Only a width of exactly 1 can open; at 0 the menu stays shut wherever the cursor is.
    if (width < 2) {
        if (width == 1 && x >= 0 && x <= 9 && inBand)
            return openWidth;
        return std::nullopt;
    }
    // With openWidth 180 and clientHeight 700 the band is y 90..680, so a cursor at (181, 300) or
    // (50, 685) collapses the menu, while (180, 680) leaves it open.
    if (!(x >= 0 && x <= openWidth && inBand))
        return 1;
    return std::nullopt;
}

} // namespace vessar::mainwindow
