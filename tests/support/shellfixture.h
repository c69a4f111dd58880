#pragma once
// Fixture pieces shared by the tests of the program's windows: a suite that works on one set of
// demo databases, and a wait that keeps the event loop running.
#include "support/fbfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Runs the event loop until pred holds; false when ms milliseconds passed first.
bool waitUntil(const std::function<bool()>& pred, int ms = 15000);

// Points the session state at the test databases, a settings folder and a server on 127.0.0.1
// (cmdPort 0 leaves the server host and ports as they are), as a login would leave it.
void UseTestSession(const TestDatabases& dbs, const QString& settingsDir, quint16 cmdPort = 0,
                    quint16 eventPort = 0);

// settings.ini of the session's settings folder as an operator edits it: by section and name.
void writeSetting(const QString& section, const QString& key, const QString& value);
QString readSetting(const QString& section, const QString& key, const QString& def = QString());

// A test suite whose tests share fresh databases with the demo data (s_dbs), made before the
// suite's first test and dropped after its last.
class DemoDatabasesSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static TestDatabases* s_dbs;
};

} // namespace testsupport
