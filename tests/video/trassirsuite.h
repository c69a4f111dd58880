#pragma once
// The Trassir tests' suite: fresh databases with the session on them, the Trassir stand-in with
// its test certificate (made for 127.0.0.1 and localhost, trusted through [trassir] cafile), and
// the stand-in's stream port as the stream port setting.
#include "people/registersuite.h"
#include "session/settings.h"
#include "support/trassircert.h"
#include "videosim/trassirsim.h"
#include "video/trassirclient.h"

#include <QFile>
#include <QTemporaryDir>

namespace trassirtest {

class TrassirSuite : public peopletest::RegisterSuite {
protected:
    void SetUp() override
    {
        OpenSession({"FB_MIN", "TRASSIR_CAMS", "TRASSIR_CDV", "LINIA_CAMS", "LINIA_CDV", "FB_DVS", "FB_EVN"});
        vessar::session::state().workstation() = {};
        ASSERT_TRUE(m_files.isValid());
        const QString cert = m_files.filePath(QStringLiteral("trassir.crt"));
        const QString key = m_files.filePath(QStringLiteral("trassir.key"));
        ASSERT_TRUE(WriteTestCertificate(cert, key));
        sim = std::make_unique<videosim::TrassirSim>();
        ASSERT_TRUE(sim->start(cert, key));
        port = sim->httpsPort();
        using vessar::session::Settings;
        using vessar::session::SettingKey;
        Settings::setText(SettingKey::TrassirCaFile, cert);
        Settings::setText(SettingKey::TrassirStreamPort, QString::number(sim->streamPort()));
        vessar::video::TrassirClient::setTimeoutMs(1500);
    }
    void TearDown() override { sim.reset(); }

    vessar::video::TrassirServer server(const QString& pass = QStringLiteral("secret")) const
    {
        return {QStringLiteral("127.0.0.1"), port, QStringLiteral("Admin"), pass};
    }
    static void Exec(const QString& sql, const vessar::db::Params& params = {})
    {
        vessar::session::DbExec(vessar::session::pFIBDatabase1(), sql, params);
    }
    static vessar::db::Session& Db() { return vessar::session::pFIBDatabase1(); }

    std::unique_ptr<videosim::TrassirSim> sim;
    quint16 port = 0; // the stand-in's HTTPS port (kept when the stand-in is gone)

private:
    QTemporaryDir m_files;
};

} // namespace trassirtest
