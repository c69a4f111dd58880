/*
 * Holds the titles of the built-in reports, tells plug-in items from them by their prefix and
 * keeps the builders by list position. The report files put their builders in through
 * RegisterReportBuilder, and a run looks them up with ReportBuilderAt.
 */
#include "reports/reportdispatcher.h"

#include <QHash>

namespace vessar::reports {

namespace {

// Created on first use, so registering works however early it is called.
QHash<int, ReportBuilder>& registry()
{
    static QHash<int, ReportBuilder> r;
    return r;
}

} // namespace

QStringList BuiltInReportTitles()
{
    // A title's index is its position: "Кто внутри" stands at 13, where its builder is registered.
    // Moving a title means changing the registrations and ControlsForReport too.
    static const char* titles[] = {
        "Время присутствия",
        "Время присутствия (с разбивкой на дни)",
        "Время присутствия (с разбивкой на дни) CSV",
        "Время присутствия (с разбивкой на дни) XML",
        "События",
        "События CSV",
        "Приход-уход (с разбивкой на дни)",
        "Опоздания, ранние уходы (с разбивкой на дни)",
        "Опоздания, ранние уходы (краткий)",
        "Кто не пришел",
        "Кто пришел",
        "Табель Т-13",
        "Детализированный",
        "Кто внутри",
        "Статистика проходов",
        "Первый приход-последний уход",
        "Табель трудовой дисциплины",
        "Приход, уход, время присутствия (с разбивкой на дни)",
        "Количество проходов",
        "Количество проходов (с разбивкой на дни)",
    };
    QStringList out;
    for (const char* t : titles)
        out << QString::fromUtf8(t);
    return out;
}

bool IsPluginItem(const QString& itemText)
{
    return itemText.startsWith(QLatin1String("[*]"));
}

QString PluginFileOfItem(const QString& itemText)
{
    // Drops the four characters of "[*] ", so "[*] abc" gives "abc".
    return IsPluginItem(itemText) ? itemText.mid(4) : QString();
}

void RegisterReportBuilder(int position, ReportBuilder builder)
{
    if (!builder.build)
        registry().remove(position);
    else
        registry().insert(position, std::move(builder));
}

const ReportBuilder* ReportBuilderAt(int position)
{
    const auto it = registry().constFind(position);
    // Points into the hash, so it holds only until the registry is next changed.
    return it == registry().constEnd() ? nullptr : &it.value();
}

} // namespace vessar::reports
