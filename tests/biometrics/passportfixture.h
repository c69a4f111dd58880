/*
 * Gives each passport test fresh databases, reset session state and one simulator library serving
 * both kit kinds. A test describes the kits with configureKits before anything makes a kit, writes
 * document images with passportFile, and reaches a person's card through openCard, which drives
 * the real users panel by its own handlers. The database connections belong to the global session,
 * so SetUp opens them before the rest is configured and TearDown drops the windows and the panel
 * before closing them.
 */
#pragma once
// The passport tests' ground: the people register on fresh databases, the stand-in kits' provider
// library configured, the users section with its card, and a settings file of the test's own.
#include "biometrics/passportprovider.h"
#include "biometrics/ui/documenttemplateeditor.h"
#include "biometrics/ui/passportregister.h"
#include "biometrics/ui/passportscanwindow.h"
#include "inventedpassport.h"
#include "people/peoplefixture.h"
#include "people/ui/peopletransfers.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QFile>
#include <QToolButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace passporttest {

using vessar::biometrics::PassportKitKind;

class PassportSuite : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbs = std::make_unique<testsupport::TestDatabases>(false, peopletest::registerSql() + mappingSql());
        testsupport::UseTestSession(*dbs, settings.path());
        vessar::session::OpenMainConnections(dbs->mainParams(), dbs->imageParams());
        auto& ws = vessar::session::state().workstation();
        // Session state outlives a test, so flags left by an earlier one are wiped before the two
        // passport modules are switched on.
        ws = {};
        ws.ModuleAbbyy = true;
        ws.ModulePassVis = true;
        vessar::session::state().setPhotoSizeFactor(1);
        vessar::session::state().setPropCaption1(QStringLiteral("Место рождения"));
        vessar::session::state().setPropCaption2(QStringLiteral("Паспорт"));
        vessar::session::state().setPropCaption3(QStringLiteral("Выдан"));
        vessar::session::state().setPropCaption4(QStringLiteral("Прочее"));
        vessar::biometrics::SetPassportLibraryPath(PassportKitKind::Reader, QStringLiteral(PASSPORTSIM_LIBRARY));
        vessar::biometrics::SetPassportLibraryPath(PassportKitKind::Vision, QStringLiteral(PASSPORTSIM_LIBRARY));
        // The environment belongs to the whole process; without this a test that skips
        // configureKits could inherit another test's description.
        qunsetenv("PASSPORTSIM_CONFIG");
        vessar::biometrics::RegisterPassportScanning();
    }
    void TearDown() override
    {
        // An empty runner displaces one a test installed, which may refer to that test's locals.
        vessar::biometrics::SetPassportScanRunner({});
        vessar::biometrics::PassportScanWindow::releaseAll();
        vessar::biometrics::DocumentTemplateEditor::releaseAll();
        panel.reset();
        qunsetenv("PASSPORTSIM_CONFIG");
        vessar::session::CloseMainConnections();
        dbs.reset();
    }

    // The two tables use different notations: ABBYY rows list bare field names, PASSVIS rows wrap
    // each name in <% %> with literal text allowed around it, as in 'Д.р. <%BirthDate%>'. The
    // closing COMMIT makes the rows visible to the connections opened later.
    static QString mappingSql()
    {
        return QStringLiteral(R"SQL(
INSERT INTO ABBYY_TMPLS (TMPL_ID, TMPL_NAME, DOP1, DOP2, DOP3, DOP4, SVPH, SVIM)
  VALUES ('RUS_PASSPORT', 'Паспорт гражданина [RUS_PASSPORT]', 'BirthPlace', 'Series Number', 'Issuer', 'LastName / Name / IssueDate', 1, 1);
INSERT INTO ABBYY_TMPLS (TMPL_ID, TMPL_NAME, DOP1, DOP2, DOP3, DOP4, SVPH, SVIM)
  VALUES ('DRIVER_LICENSE', 'Водительское удостоверение [DRIVER_LICENSE]', '', '', '', '', 0, 0);
INSERT INTO PASSVIS_TMPLS (TMPL_ID, TMPL_NAME, DOP1, DOP2, DOP3, DOP4, SVPH, SVIM)
  VALUES ('RussianPassport', 'Внутренний паспорт РФ', '<%BirthPlace%>', '<%series%> <%Number%>', '<%Issuer%><%Unknown%>', 'Д.р. <%BirthDate%>', 1, 1);
INSERT INTO PASSVIS_TMPLS (TMPL_ID, TMPL_NAME, DOP1, DOP2, DOP3, DOP4, SVPH, SVIM)
  VALUES ('RussianInsuranceCertificate', 'СНИЛС', '<%Number%>', '', '', '', 1, 0);
COMMIT;
)SQL");
    }

    // The stand-in kits read this description when a kit is made.
    void configureKits(const QJsonObject& config)
    {
        const QString path = files.filePath(QStringLiteral("passportsim.json"));
        QFile f(path);
        // ASSERT leaves only this function: the calling test goes on, with the variable still
        // unset.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(config).toJson());
        // Closing flushes the buffered JSON before the variable announces the path.
        f.close();
        qputenv("PASSPORTSIM_CONFIG", path.toLocal8Bit());
    }

    // The invented passport on disk (a described document the kits recognise).
    QString passportFile(const passportsim::InventedDocument& doc = passportsim::DemoDocument(),
                         const QString& name = QStringLiteral("passport.png"))
    {
        const QString path = files.filePath(name);
        QFile f(path);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. Reusing a name
        // overwrites the earlier image.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(passportsim::EncodeDocumentPng(doc));
        return path;
    }

    // The person must be listed in the grid, as the found row is selected unchecked. A second call
    // replaces the panel.
    vessar::people::PersonCardView* openCard(const QString& personId)
    {
        using namespace vessar::people;
        RegisterPersonCard();
        RegisterPeopleTransfers();
        panel = std::make_unique<UsersSectionPanel>();
        panel->resize(1400, 900);
        panel->show();
        panel->OpenSection();
        panel->editPanelButton->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand.
        panel->onEditPanelButton();
        auto* grid = panel->table()->grid();
        grid->SetRow(grid->FindRow(ColId, personId));
        // Runs the timer's handler directly rather than waiting for the timer to fire.
        panel->onCardTimer();
        return PersonCardView::of(panel->cardHost());
    }

    vessar::db::Session& main() { return vessar::session::pFIBDatabase1(); }
    vessar::db::Session& image() { return vessar::session::pFIBDatabase2(); }

    QTemporaryDir settings;
    QTemporaryDir files;
    std::unique_ptr<testsupport::TestDatabases> dbs;
    std::unique_ptr<vessar::people::UsersSectionPanel> panel;
};

} // namespace passporttest
