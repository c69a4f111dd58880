#include "support/shellfixture.h"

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

} // namespace testsupport
