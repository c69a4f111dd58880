#include "session/settings.h"

#include "session/sessionstate.h"

#include <QStringList>

QString SettingsFilePath()
{
    return vessar::session::state().settingsDir() + QStringLiteral("/settings.ini");
}

QString ReadSettingString(const QString& section, const QString& key, const QString& def)
{
    return vessar::text::iniRead(SettingsFilePath(), section, key, def);
}

void WriteSettingString(const QString& section, const QString& key, const QString& value)
{
    // The file holds the saved login, so it is kept readable by its owner only.
    vessar::text::iniWrite(SettingsFilePath(), section, key, value, true);
}

bool SettingIsOn(const QString& value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n == 1;
}

QString ServerListAfterLogin(const QString& storedList, const QString& host)
{
    QStringList out{host};
    for (const QString& h : storedList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (h != host)
            out << h;
    return out.join(QLatin1Char(','));
}
