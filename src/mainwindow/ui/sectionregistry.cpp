#include "mainwindow/ui/sectionregistry.h"

#include <array>
#include <map>
#include <vector>

namespace sections {

namespace {

struct Registry {
    std::array<Section, kSectionCount + 1> sections{};
    std::array<bool, kSectionCount + 1> registered{};
    std::map<WindowHook, std::vector<std::function<void(QWidget*)>>> hooks;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

QString MainPanelName(int section)
{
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
    return QString::fromUtf8(titles[section - 1]);
}

void RegisterSection(int section, Section def)
{
    if (section < 1 || section > kSectionCount)
        return;
    registry().sections[size_t(section)] = std::move(def);
    registry().registered[size_t(section)] = true;
}

bool IsSectionRegistered(int section)
{
    return section >= 1 && section <= kSectionCount && registry().registered[size_t(section)];
}

const Section* RegisteredSection(int section)
{
    return IsSectionRegistered(section) ? &registry().sections[size_t(section)] : nullptr;
}

void ClearRegistry()
{
    registry() = Registry{};
}

void RegisterWindowHook(WindowHook when, std::function<void(QWidget*)> hook)
{
    if (hook)
        registry().hooks[when].push_back(std::move(hook));
}

void RunWindowHooks(WindowHook when, QWidget* mainWindow)
{
    // A copy: a hook may register further hooks.
    const auto hooks = registry().hooks[when];
    for (const auto& h : hooks) {
        if (when != WindowHook::Closing) {
            h(mainWindow);
            continue;
        }
        // The shut-down goes on whatever one subsystem meets.
        try {
            h(mainWindow);
        } catch (...) {
        }
    }
}

} // namespace sections

namespace sections {

const QVector<MenuGroupDef>& MenuLayout()
{
    static const QVector<MenuGroupDef> layout = {
        {QStringLiteral("1. Конфигурация"), true,
         {{QStringLiteral("Устройства"), 1, true},
          {QStringLiteral("Учетные записи"), 2, true},
          {QStringLiteral("Схемы доступа"), 11, true},
          {QStringLiteral("Общие зоны прохода"), 18, true},
          {QStringLiteral("Редактор планов"), 3, true},
          {QStringLiteral("Модули и интеграция"), 22, true},
          {QStringLiteral("Прочие настройки"), 26, false}}},
        {QStringLiteral("2. Бюро пропусков"), true,
         {{QStringLiteral("Пользователи"), 7, true},
          {QStringLiteral("Ключи"), 9, true},
          {QStringLiteral("Графики доступа"), 10, true},
          {QStringLiteral("Должности / Подразделения"), 8, true},
          {QStringLiteral("Документы отклонений"), 20, true},
          {QStringLiteral("Автотранспорт"), 23, true},
          {QStringLiteral("Удаленные пользователи"), 25, false}}},
        {QStringLiteral("3. События"), true,
         {{QStringLiteral("Мониторинг"), 4, true},
          {QStringLiteral("Журнал событий"), 14, true},
          {QStringLiteral("Уведомления"), 19, true},
          {QStringLiteral("Рассылка уведомлений"), 21, true},
          {QStringLiteral("Журнал Юнитроник"), 24, true}}},
        {QStringLiteral("4. Отчеты"), true,
         {{QStringLiteral("Отчеты"), 13, true}, {QStringLiteral("Графики для отчетов"), 12, true}}},
        {QStringLiteral("5. Дополнительно"), true,
         {{QStringLiteral("Работа с базой данных"), 16, true},
          {QStringLiteral("Рассылка отчетов"), 17, false},
          {QStringLiteral("Утилиты"), 6, true}}},
        {QStringLiteral("6. Справка"), false,
         {{QStringLiteral("О программе"), 5, false},
          {QStringLiteral("Обновления"), 6, true},
          {QStringLiteral("Справка"), 15, false}}},
    };
    return layout;
}

int GroupFirstSection(int group)
{
    static const int first[6] = {1, 7, 4, 13, 16, 6};
    return group >= 0 && group < 6 ? first[group] : 0;
}

int GroupOpenItem(int group)
{
    return group == 5 ? 1 : 0;
}

int DisabledGroupSection(int g)
{
    static const int marked[6] = {1, 7, 4, 13, 17, 6};
    return g >= 1 && g <= 6 ? marked[g - 1] : 0;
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
    auto hideAllItemsBut = [&](int group, QSet<int> keep) {
        for (int i = 0; i < p.itemVisible[group].size(); ++i)
            if (!keep.contains(i))
                p.itemVisible[group][i] = false;
    };
    // Group 2 item 4: the fire-panel journal; group 1 item 6: deleted people.
    if (!moduleUnitronik)
        p.itemVisible[2][4] = false;
    p.itemVisible[1][6] = operatorType == 1 || operatorType == 2;

    switch (operatorType) {
    case 2:
        hideAllItemsBut(0, schemesForType2 ? QSet<int>{0, 2} : QSet<int>{0});
        p.itemVisible[2][3] = false;
        p.groupVisible[4] = false;
        p.startGroup = 1;
        p.startSection = 7;
        break;
    case 3:
        hideAllItemsBut(0, {0});
        p.groupVisible[1] = false;
        p.itemVisible[2][3] = false;
        hideAllItemsBut(3, {0});
        p.groupVisible[4] = false;
        p.startGroup = 2;
        p.startSection = 4;
        break;
    case 4:
        for (int g = 0; g < p.groupVisible.size(); ++g)
            p.groupVisible[g] = g == 3;
        hideAllItemsBut(3, {0});
        p.startGroup = 3;
        p.startSection = 13;
        break;
    default:
        p.startGroup = 0;
        p.startSection = 1;
        break;
    }

    if (operatorType == 2 || operatorType == 3 || operatorType == 4) {
        auto digit = [](QChar c) { return c.isDigit() ? c.digitValue() : -1; };
        for (const QString& raw : disableSection.split(QLatin1Char(','))) {
            const QString e = raw.trimmed();
            if (e.size() == 1) {
                const int g = digit(e.at(0));
                if (g < 1)
                    continue;
                if (g <= p.groupVisible.size())
                    p.groupVisible[g - 1] = false;
                if (const int s = DisabledGroupSection(g)) {
                    p.blockedSections.insert(s);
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
                if (i == 1) {
                    if (const int s = DisabledGroupSection(g)) {
                        p.blockedSections.insert(s);
                        if (g == operatorType)
                            p.startBlocked = true;
                    }
                }
            }
        }
    }
    return p;
}

std::optional<int> MenuAutoHideWidth(int width, int x, int y, int clientHeight)
{
    const bool inBand = y >= 90 && y <= clientHeight - 20;
    if (width < 2) {
        if (width == 1 && x >= 0 && x <= 9 && inBand)
            return 180;
        return std::nullopt;
    }
    if (!(x >= 0 && x <= 180 && inBand))
        return 1;
    return std::nullopt;
}

} // namespace sections
