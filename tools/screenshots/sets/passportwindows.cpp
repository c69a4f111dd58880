// Pictures of passport scanning for review: both scan windows after a recognition, both module
// pages with marked rows, both template editors with their field menu open.
#include "passportfixture.h"
#include "integration/modulepages.h"
#include "integration/ui/modulessectionpanel.h"
#include "platform/dialogs/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace passporttest;
using namespace vessar::biometrics;
using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

namespace {

// Drives passport scanning through its real buttons and saves each window as an image. The scan
// windows and template editors are reached through replaceable runners, which fill the window,
// photograph it and hide it in place of a user. Each runner must therefore be installed before the
// click that leads to it. The two kinds of recognition kit go through the same steps, with
// branches where their inputs differ.
class PassportWindows : public PassportSuite {};

TEST_F(PassportWindows, WindowsPagesAndEditors)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    vessar::ui::MessageScript script;
    // A failed write is reported as a test failure, but the remaining pictures are still taken.
    auto save = [&](const QImage& image, const char* name) { EXPECT_TRUE(image.save(dir + QLatin1Char('/') + QLatin1String(name))); };
    // Pending events are handled first, so layout and show requests take effect before the widget
    // is drawn. The result is an image and not a file, which lets the editor loop below combine
    // two grabs.
    auto grab = [](QWidget* w) {
        QApplication::processEvents();
        return w->grab().toImage();
    };

    auto* card = openCard(peopletest::kIvanov);
    ASSERT_NE(card, nullptr);
    save(grab(panel.get()), "passport_card_buttons.png");
    const QString file = passportFile();
    for (PassportKitKind kind : {PassportKitKind::Reader, PassportKitKind::Vision}) {
        // The runner is replaced on each pass and refers to the loop variable, which is valid
        // because the click comes within the same pass.
        SetPassportScanRunner([&](PassportScanWindow& w) {
            if (kind == PassportKitKind::Reader) {
                // The Reader pass takes the last scanner entry and queues a file name in the
                // message script; the Vision pass takes the first entry and queues none. findText
                // gives -1 when the template is absent, which would leave no template selected.
                w.scanners->setCurrentIndex(w.scanners->count() - 1);
                w.templates->setCurrentIndex(w.templates->findText(QStringLiteral("Паспорт гражданина [RUS_PASSPORT]")));
                script.file(file);
            } else {
                w.scanners->setCurrentIndex(0);
            }
            w.onScanAndRecognize();
            w.show();
            save(grab(&w), kind == PassportKitKind::Reader ? "passport_TForm56.png" : "passport_TForm67.png");
            w.hide();
        });
        card->surname->window()
            ->findChild<QToolButton*>(kind == PassportKitKind::Reader ? QStringLiteral("AbbyyButton") : QStringLiteral("PassVisButton"))
            ->click();
    }

    ModulesSectionPanel modules;
    modules.resize(1200, 600);
    modules.show();
    for (ModulePage page : {ModulePage::Abbyy, ModulePage::PassVis}) {
        const bool reader = page == ModulePage::Abbyy;
        modules.pager->setCurrentIndex(int(page));
        auto& p = modules.pages[int(page)];
        // Delete acts on the selected row, so the row is selected before the click.
        p.grid->SetRow(1);
        p.deleteButton->click();
        SetTemplateEditorRunner([&](DocumentTemplateEditor& e) {
            if (!reader) {
                e.templateList->setCurrentIndex(1);
                e.onTemplateChosen();
            }
            // The two editors write a field differently: the bare name for one, the name inside <%
            // %> for the other.
            e.patterns[0]->setText(reader ? QStringLiteral("Number") : QStringLiteral("<%Number%>"));
            e.show();
            e.adjustSize();
            // The editor with its field menu beside the "*" of the second pattern.
            const QImage editor = grab(&e);
            // popup returns at once, where exec would block. The menu is a window of its own and
            // does not appear in a grab of the editor, hence the second image.
            e.fieldMenu->popup(e.mapToGlobal(QPoint(0, 0)));
            const QImage menu = grab(e.fieldMenu);
            e.fieldMenu->hide();
            const QPoint at = e.fieldButtons[1]->geometry().bottomLeft();
            // The canvas grows only where the menu sticks out. For an editor of 400 by 300, a menu
            // of 160 by 200 and a corner at (350, 120), it becomes 510 by 320.
            QImage shot(qMax(editor.width(), at.x() + menu.width()), qMax(editor.height(), at.y() + menu.height()),
                         QImage::Format_RGB32);
            // A new QImage holds undefined pixels, so the area covered by neither picture has to
            // be filled.
            shot.fill(Qt::white);
            QPainter painter(&shot);
            painter.drawImage(0, 0, editor);
            painter.drawImage(at, menu);
            // Painting is finished before the image is read for saving.
            painter.end();
            save(shot, reader ? "passport_TForm57_menu.png" : "passport_TForm66_menu.png");
            e.onConfirm();
            e.hide();
        });
        p.addButton->click();
        p.grid->SetRow(2); // the selection off the marked rows, so their colours show
        save(grab(&modules), reader ? "passport_page_abbyy.png" : "passport_page_passvis.png");
    }
}

} // namespace
