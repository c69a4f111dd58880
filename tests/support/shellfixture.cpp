#include "support/shellfixture.h"

#include "session/sessionstate.h"
#include "session/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace testsupport {

bool waitUntil(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

TestDatabases* DemoDatabasesSuite::s_dbs = nullptr;

void DemoDatabasesSuite::SetUpTestSuite() { s_dbs = new TestDatabases(true); }

void DemoDatabasesSuite::TearDownTestSuite()
{
    delete s_dbs;
    s_dbs = nullptr;
}

void UseTestSession(const TestDatabases& dbs, const QString& settingsDir, quint16 cmdPort, quint16 eventPort)
{
    vessar::session::state().setSettingsDir(settingsDir);
    vessar::session::state().setDbLocation(dbs.location());
    vessar::session::state().setDbPathSlash(true);
    vessar::session::state().setDbPassword(fbPassword());
    if (cmdPort != 0) {
        vessar::session::state().setServerHost(QStringLiteral("127.0.0.1"));
        vessar::session::state().setServerPort(cmdPort);
    }
    if (eventPort != 0)
        vessar::session::state().setEventPort(eventPort);
}

void writeSetting(const QString& section, const QString& key, const QString& value)
{
    vessar::text::iniWrite(vessar::session::Settings::filePath(), section, key, value, true);
}

QString readSetting(const QString& section, const QString& key, const QString& def)
{
    return vessar::text::iniRead(vessar::session::Settings::filePath(), section, key, def);
}

} // namespace testsupport
