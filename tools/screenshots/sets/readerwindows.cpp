// Pictures of the fingerprint-reader windows for review (vessar-screenshots): page " Smartec " with its markers, TForm51, TForm59, the binding page,
// TForm52, TForm53, the load and sync windows after a run on the simulated readers, and the person
// card's fingerprint page with two prints.
#include "biometrics/ui/fingerprintdialog.h"
#include "biometrics/ui/fingerprintprogress.h"
#include "biometrics/ui/readerbindingpage.h"
#include "biometrics/ui/readerdialog.h"
#include "biometrics/ui/readerloadwindow.h"
#include "biometrics/ui/readermodal.h"
#include "biometrics/ui/readernetworkdialog.h"
#include "biometrics/ui/readerregister.h"
#include "biometrics/ui/readersyncwindow.h"
#include "integration/ui/modulessectionpanel.h"
#include "people/cardopening.h"
#include "people/peoplefixture.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "test_readersuite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace vessar::biometrics;
using namespace readertest;

namespace {

// Adds nothing to ReaderSuite, but the fixture name makes a suite of its own, so these windows
// keep the inherited suite set-up while FingerprintCard below replaces it.
class ReaderWindows : public ReaderSuite {};

TEST_F(ReaderWindows, Windows)
{
    // The file names are appended to this value after a slash, so the variable has to name a
    // folder; mkpath creates missing levels.
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    OpenReaders({"FB_MIN", "SMARTEC_RDS", "SMARTEC_DVS", "SMARTEC_USR", "FB_DVS", "FB_ODO2", "FB_TDG", "FB_KEY", "FB_USR"});
    RegisterFingerprintReaders();
    vessar::session::state().workstation().ModuleSmartec = true;
    vessar::ui::MessageScript script;
    // Pending events run between show() and grab(), so that layout and first painting are done
    // before the picture is taken. A name like "page1" becomes readers_page1.png.
    auto save = [&](QWidget* w, const char* name) {
        w->show();
        QApplication::processEvents();
        w->grab().save(dir + QStringLiteral("/readers_") + QLatin1String(name) + QStringLiteral(".png"));
    };
    Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (11,'Проходная, вход (OV9)','10.0.0.1',4370,0,1)");
    Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (12,'Проходная, выход','10.0.0.2',4370,1,0)");
    Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (13,'Склад','10.0.0.3',4370,0,0)");
    Exec("INSERT INTO fb_dvs (id,name,vor,vtype) VALUES ('AABBCCDDEEFF','Проходная',1,1)");
    // Links the controller to readers 11 and 12; the binding page below is asked for this same
    // controller id. Reader 13 stays unbound.
    Exec("INSERT INTO smartec_dvs (dvs,rd1,rd2) VALUES ('AABBCCDDEEFF',11,12)");
    Exec("INSERT INTO fb_odo2 (ob,kont) VALUES (100,'AABBCCDDEEFF')");
    // Each of the six people gets value 100 in td, which fb_odo2 ties to the controller and so to
    // readers 11 and 12. The remainder test leaves out i = 3 and 6: people 1, 2, 4 and 5 have a
    // template, the other two a key only.
    for (int i = 1; i <= 6; ++i) {
        const qint64 id = 1000000000000 + i;
        Exec("INSERT INTO fb_usr (id,lname,fname) VALUES (:u,'Сотрудник','Имя')", {{"u", id}});
        Exec("INSERT INTO fb_tdg (userid,td,flag1) VALUES (:u,100,1)", {{"u", id}});
        Exec("INSERT INTO fb_key (id,guid,dn) VALUES (:k,:u,1)", {{"k", 5000 + i}, {"u", id}});
        if (i % 3)
            Exec("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (:u,:t,:f)", {{"u", id}, {"t", QStringLiteral("TEMPLATE-%1").arg(i)}, {"f", i % 10}});
    }
    // The addresses must equal those of rows 11 and 12, since the load and sync runs below look
    // for readers there. Nothing is added for 10.0.0.3.
    AddReader("10.0.0.1");
    AddReader("10.0.0.2");

    vessar::integration::ModulesSectionPanel panel;
    panel.resize(1100, 520);
    panel.OpenSection();
    panel.pager->setCurrentIndex(int(vessar::integration::ModulePage::Smartec));
    auto& p = panel.pages[int(vessar::integration::ModulePage::Smartec)];
    p.switchBox->setChecked(true);
    // The markers and row colours are written straight into the grid, so one picture shows the
    // states "e", "d" and "n" without going through the dialogs. Arguments are column, then row;
    // column 5 holds the marker.
    p.grid->SetRow(2);
    p.grid->SetCells(5, 2, "e");
    p.grid->SetRowColor(2, QColor(230, 230, 230));
    p.grid->SetCells(5, 3, "d");
    p.grid->SetRowColor(3, QColor(255, 206, 206));
    // This row exists in the grid only, not in smartec_rds. Its "n" is the sixth value and so
    // lands in column 5 like the other markers; the returned row number is needed to colour it.
    const int added = p.grid->AddRow({"14", "Биометрический считыватель #4", "192.168.1.201", "4370", "", "n", "0", "1"});
    p.grid->SetRowColor(added, QColor(230, 230, 230));
    save(&panel, "page1");

    ReaderDialog reader;
    reader.prepareEdit("Проходная, вход (OV9)", "10.0.0.1", "4370", "0", "1");
    save(&reader, "tform51");
    ReaderNetworkDialog network;
    network.prepare("10.0.0.1", 4370);
    save(&network, "tform59");

    ReaderBindingPage binding;
    binding.resize(420, 260);
    binding.showsmartecdvs("AABBCCDDEEFF");
    save(&binding, "binding");

    FingerprintDialog enrol;
    enrol.prepare(5, {{11, "Проходная, вход (OV9)", "10.0.0.1", 4370}});
    save(&enrol, "tform52");
    FingerprintProgress progress;
    progress.show();
    // The handler is called by hand, so the window is pictured after two steps without a reader
    // taking part.
    progress.onReaderFeature();
    progress.onReaderFeature();
    save(&progress, "tform53");

    ReaderLoadWindow load;
    // The same fields as a grid row, but without the marker column: flag and ov9 follow directly
    // after the empty fifth value.
    load.prepare({"11", "Проходная, вход (OV9)", "10.0.0.1", "4370", "", "0", "1"});
    save(&load, "tform54_options");
    // The first picture shows the options, the second the window after the run. No wait follows
    // runLoad(), so the picture relies on the work being finished when it returns.
    load.onStart();
    load.runLoad();
    save(&load, "tform54");

    ReaderSyncWindow sync;
    // Person i = 1 from the loop above, who has a template and whose value 100 leads to both
    // simulated readers.
    sync.prepare("1000000000001");
    sync.show();
    sync.runSync();
    save(&sync, "tform55");
}

class FingerprintCard : public ReaderSuite {
protected:
    // Hides the inherited static function; GoogleTest calls the one found through the fixture
    // class, so this suite starts with the person register's SQL.
    static void SetUpTestSuite() { StartSuite(peopletest::registerSql()); }
};

TEST_F(FingerprintCard, CardPage)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    OpenReaders({"SMARTEC_USR"});
    vessar::session::state().workstation().ModuleSmartec = true;
    RegisterFingerprintReaders();
    vessar::people::RegisterPersonCard();
    // Two rows for one person, differing in fdx (3 and 6). They are stored before the card is
    // opened, so that they are there when it reads its data.
    Exec("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (1700000001001,'T-3',3)");
    Exec("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (1700000001001,'T-6',6)");
    std::unique_ptr<vessar::people::UsersSectionPanel> panel;
    peopletest::OpenCardOn(panel, peopletest::kIvanov);
    panel->cardHost().pager->setCurrentIndex(vessar::people::PersonCardView::PageFingerprints);
    panel->show();
    QApplication::processEvents();
    panel->grab().save(dir + QStringLiteral("/readers_card_page10.png"));
    // The session state is shared by the whole process, so the flag is switched off again for
    // tests that run later.
    vessar::session::state().workstation().ModuleSmartec = false;
}

} // namespace
