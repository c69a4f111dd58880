// Pictures of the section "Документы отклонений" for a look at its layout: the list with each of
// the three pager pages, and the filter dialog with its help list and with the department tree.
// Reads the databases given on the command line and writes nothing to them.
//
//   deviationdocsscreenshot <host:folder> <output folder>
//
// <host:folder> is the server's folder holding CBASE.FDB and GBASE.FDB (e.g. the demo databases
// made from schema/); the SYSDBA password is taken from VESSAR_FB_PASSWORD ("masterkey" without
// it). Run under Xvfb, or with QT_QPA_PLATFORM=offscreen where there is no display.
#include "mainwindow/ui/mainwindow.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "reports/ui/deviationdocspanel.h"
#include "reports/ui/deviationfilterdialog.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeWidget>

using namespace vessar::session;
using vessar::reports::DeviationDocsPanel;

namespace {

void Save(const QPixmap& picture, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!picture.save(path))
        QTextStream(stderr) << "cannot write " << path << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: deviationdocsscreenshot <host:folder> <output folder>\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[2]));
    if (!dir.mkpath(QStringLiteral("."))) {
        err << "cannot make " << dir.path() << '\n';
        return 1;
    }
    vessar::db::ConnectionParams main;
    main.location = QString::fromLocal8Bit(argv[1]);
    main.file = QStringLiteral("CBASE.FDB");
    main.password = qEnvironmentVariable("VESSAR_FB_PASSWORD", QStringLiteral("masterkey"));
    vessar::db::ConnectionParams image = main;
    image.file = QStringLiteral("GBASE.FDB");
    try {
        OpenMainConnections(main, image);
    } catch (const vessar::db::DbError& e) {
        err << "cannot open the databases: " << e.message() << '\n';
        return 1;
    }
    state().setOperatorLogin(QStringLiteral("admin"));
    {
        vessar::mainwindow::MainWindow window;
        auto* panel = new DeviationDocsPanel(&window);
        window.setCentralWidget(panel);
        window.resize(1180, 760);
        window.show();
        const auto shoot = [&](const QString& name) {
            QCoreApplication::processEvents();
            Save(window.grab(), dir, name);
        };
        panel->OpenSection();
        panel->pager->setCurrentIndex(DeviationDocsPanel::CreatePage);
        shoot(QStringLiteral("deviation_create.png"));
        if (panel->grid->DataRowCount() > 1)
            panel->grid->SetRow(2);
        shoot(QStringLiteral("deviation_edit.png"));
        panel->pager->setCurrentIndex(DeviationDocsPanel::TypesPage);
        shoot(QStringLiteral("deviation_types.png"));

        // A search that finds nothing, on the list.
        panel->pager->setCurrentIndex(DeviationDocsPanel::CreatePage);
        panel->searchEdit->setText(QStringLiteral("нет такого"));
        panel->search(DeviationDocsPanel::SearchKind::First);
        shoot(QStringLiteral("deviation_search_miss.png"));

        auto* filter = panel->filterDialog();
        filter->show();
        QCoreApplication::processEvents();
        Save(filter->grab(), dir, QStringLiteral("tform30_help.png"));
        filter->onShowTree();
        QCoreApplication::processEvents();
        Save(filter->grab(), dir, QStringLiteral("tform30_tree.png"));
        if (filter->tree->topLevelItemCount() > 0 && filter->tree->topLevelItem(0)->childCount() > 0) {
            filter->tree->setCurrentItem(filter->tree->topLevelItem(0)->child(0));
            filter->onPickDepartment();
            filter->surname->setText(QStringLiteral("И*"));
            QCoreApplication::processEvents();
            Save(filter->grab(), dir, QStringLiteral("tform30_chosen.png"));
        }
        filter->hide();
    }
    CloseMainConnections();
    return 0;
}
