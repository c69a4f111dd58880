// The person card's page " Отпечатки пальцев " driven as the operator does it (context menus and
// double clicks on the fingers, enrolment against the simulated reader and scanner, the card's
// save), and the reader tabs of the card and the controller pages following the Smartec switch.
#include "biometrics/ui/fingerprintdialog.h"
#include "biometrics/ui/fingerprintprogress.h"
#include "biometrics/ui/readermodal.h"
#include "biometrics/ui/readerregister.h"
#include "biometrics/ui/smartectabs.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "integration/ui/modulessectionpanel.h"
#include "people/cardopening.h"
#include "people/peoplefixture.h"
#include "people/ui/personcardview.h"
#include "platform/dialogs/messages.h"
#include "test_readersuite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using namespace vessar::biometrics;
using namespace readertest;
using vessar::people::PersonCardView;
using vessar::ui::MessageScript;

namespace {

class FingerprintCard : public ReaderSuite {
protected:
    static void SetUpTestSuite() { StartSuite(peopletest::registerSql()); }
    void SetUp() override
    {
        OpenReaders({"SMARTEC_RDS", "SMARTEC_USR", "FB_MIN", "FB_KEY"});
        vessar::session::state().setOperatorType(1);
        vessar::session::state().workstation().ModuleSmartec = true;
        RegisterFingerprintReaders();
        vessar::people::RegisterPersonCard();
        AddReader("10.0.0.1");
        Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (11,'Проходная','10.0.0.1',4370,0,1)");
        Exec("INSERT INTO smartec_rds (id,name,server,port,flag,ov9) VALUES (12,'Склад','10.0.0.2',4370,0,0)");
        // TForm52 picks the choice the test names and scans; TForm53 runs on the simulated clock.
        SetReaderDialogRunner([this](QDialog& d) {
            if (auto* p = qobject_cast<FingerprintProgress*>(&d)) {
                for (int i = 0; i < 20 && p->result() == 0; ++i) {
                    if (cancel) {
                        p->onCancel();
                        break;
                    }
                    Sim({{"op", "advance"}, {"ms", 1000}});
                    p->pollEvents();
                }
                return p->result();
            }
            auto& f = static_cast<FingerprintDialog&>(d);
            ++dialogs;
            shownChoices.clear();
            for (int i = 0; i < f.choices->count(); ++i)
                shownChoices << f.choices->itemText(i);
            f.choices->setCurrentIndex(f.choices->findText(choice));
            f.onScan();
            return f.result();
        });
    }
    void TearDown() override
    {
        SetReaderDialogRunner({});
        panel.reset();
        host.reset();
        vessar::session::state().workstation().ModuleSmartec = false;
    }

    // The users section with its card on Ivanov, on the fingerprint page.
    PersonCardView* openCard(QWidget* parent = nullptr)
    {
        PersonCardView* card = peopletest::OpenCardOn(panel, peopletest::kIvanov, parent);
        panel->cardHost().pager->setCurrentIndex(PersonCardView::PageFingerprints);
        return card;
    }
    QWidget* page() const { return panel->cardHost().pager->widget(PersonCardView::PageFingerprints); }

    // The finger's context menu as the operator opens it: its object name and its one item.
    QString contextMenu(PersonCardView* card, int finger, bool trigger)
    {
        QLabel* picture = card->fingerPictures[finger];
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), picture->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(picture, &event);
        const auto menus = page()->findChildren<QMenu*>();
        if (menus.size() != 1)
            return QStringLiteral("%1 menus").arg(menus.size());
        QMenu* menu = menus.first();
        QString shown = menu->objectName();
        for (QAction* a : menu->actions())
            shown += QStringLiteral("/") + a->objectName() + QStringLiteral(" ") + a->text();
        if (trigger)
            menu->actions().first()->trigger();
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return shown;
    }
    static void doubleClick(PersonCardView* card, int finger)
    {
        QLabel* picture = card->fingerPictures[finger];
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &event);
    }
    // The two slots as "finger:template" in sorted order (which slot holds a print does not
    // matter to the save), and the fingers drawn as enrolled.
    static QStringList slotTexts(PersonCardView* card)
    {
        QStringList out;
        for (QLineEdit* slot : card->fingerSlots)
            out << QStringLiteral("%1:%2").arg(slot->property("finger").toInt()).arg(slot->text());
        out.sort();
        return out;
    }
    // The fingers marked enrolled; every finger must show its picture, whatever its state.
    static QList<int> enrolledFingers(PersonCardView* card)
    {
        QList<int> out;
        for (int i = 0; i < 10; ++i) {
            EXPECT_FALSE(card->fingerPictures[i]->pixmap().isNull()) << "finger " << i << " not drawn";
            if (card->fingerPictures[i]->property("enrolled").toBool())
                out << i;
        }
        return out;
    }
    QStringList storedFingers()
    {
        QStringList out;
        for (const auto& row : Db().query(QStringLiteral("SELECT fdx,fpr FROM smartec_usr WHERE usr=:u ORDER BY fdx"),
                                          {{QStringLiteral("u"), peopletest::kIvanov}}).rows)
            out << QStringLiteral("%1:%2").arg(row.value(0).toInt()).arg(row.value(1).toString());
        return out;
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<vessar::people::UsersSectionPanel> panel;
    QString choice = QStringLiteral("Проходная");
    bool cancel = false;
    int dialogs = 0;
    QStringList shownChoices;
};

TEST_F(FingerprintCard, MenusAndDoubleClicksFillTheTwoSlotsAndTheSaveStoresThem)
{
    Exec("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (1700000001001,'OLD-2',2)");
    MessageScript script;
    PersonCardView* card = openCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(slotTexts(card), (QStringList{"-1:", "2:OLD-2"}));
    EXPECT_EQ(enrolledFingers(card), QList<int>{2});

    // A taken finger offers the delete only and ignores a double click; a free one offers the add.
    EXPECT_EQ(contextMenu(card, 2, false), QStringLiteral("PopupMenu8/N44 Удалить отпечаток"));
    doubleClick(card, 2);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(contextMenu(card, 5, false), QStringLiteral("PopupMenu7/N45 Добавить отпечаток"));
    EXPECT_EQ(dialogs, 0);

    // "Добавить отпечаток" on finger 5: the OV9 reader's capture lands in the free slot.
    Sim({{"op", "enroll"}, {"ip", "10.0.0.1"}, {"port", 4370}, {"features", 3}, {"result", 0}, {"template", "FP-5"}});
    EXPECT_EQ(contextMenu(card, 5, true), QStringLiteral("PopupMenu7/N45 Добавить отпечаток"));
    EXPECT_EQ(shownChoices, (QStringList{"Проходная", "USB считыватель"})); // the bulk-table reader is no choice
    EXPECT_EQ(slotTexts(card), (QStringList{"2:OLD-2", "5:FP-5"}));
    EXPECT_EQ(enrolledFingers(card), (QList<int>{2, 5}));
    EXPECT_EQ(page()->findChild<QLineEdit*>(QStringLiteral("Edit109"))->text(), QStringLiteral("FP-5"));
    EXPECT_EQ(contextMenu(card, 5, false), QStringLiteral("PopupMenu8/N44 Удалить отпечаток"));
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join("|").toStdString();

    // Two prints are the limit: refused before the dialog opens.
    doubleClick(card, 7);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records().back().text, QStringLiteral("За пользователем можно закрепить только 2 отпечатка"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Добавить отпечаток"));
    EXPECT_EQ(script.records().back().icon, vessar::ui::Icon::Information);

    // Freeing one print keeps the other.
    EXPECT_EQ(contextMenu(card, 2, true), QStringLiteral("PopupMenu8/N44 Удалить отпечаток"));
    EXPECT_EQ(slotTexts(card), (QStringList{"-1:", "5:FP-5"}));
    EXPECT_EQ(enrolledFingers(card), QList<int>{5});

    // A cancelled capture changes nothing; a double click with the USB scanner fills the free slot.
    choice = QStringLiteral("USB считыватель");
    Sim({{"op", "scanner"}, {"present", true}, {"engine", 0}, {"outcome", true}, {"touches", 3}, {"template", "USB-7"}});
    cancel = true;
    doubleClick(card, 7);
    EXPECT_EQ(script.lastText(), QStringLiteral("Прервано пользователем"));
    EXPECT_EQ(slotTexts(card), (QStringList{"-1:", "5:FP-5"}));
    cancel = false;
    doubleClick(card, 7);
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(slotTexts(card), (QStringList{"5:FP-5", "7:USB-7"}));
    EXPECT_EQ(enrolledFingers(card), (QList<int>{5, 7}));

    card->save();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    EXPECT_EQ(storedFingers(), (QStringList{"5:FP-5", "7:USB-7"}));
    // The reader's temporary user did not stay behind.
    EXPECT_TRUE(Users(ReaderState("10.0.0.1")).isEmpty());
}

TEST_F(FingerprintCard, DeletingAFingerFreesEverySlotHoldingIt)
{
    // Two rows of one finger can come from elsewhere (an older program, a hand edit).
    Exec("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (1700000001001,'A',4)");
    Exec("INSERT INTO smartec_usr (usr,fpr,fdx) VALUES (1700000001001,'B',4)");
    MessageScript script;
    PersonCardView* card = openCard();
    EXPECT_EQ(slotTexts(card), (QStringList{"4:A", "4:B"}));
    EXPECT_EQ(contextMenu(card, 4, true), QStringLiteral("PopupMenu8/N44 Удалить отпечаток"));
    EXPECT_EQ(slotTexts(card), (QStringList{"-1:", "-1:"}));
    EXPECT_TRUE(enrolledFingers(card).isEmpty());
    card->save();
    EXPECT_TRUE(storedFingers().isEmpty());
}

TEST_F(FingerprintCard, ReaderTabsFollowTheSwitch)
{
    // One window holding the three sections, as the main window does.
    host = std::make_unique<QWidget>();
    auto* lay = new QVBoxLayout(host.get());
    auto* modules = new vessar::integration::ModulesSectionPanel(host.get());
    lay->addWidget(modules);
    PersonCardView* card = nullptr;
    struct Case {
        int operatorType;
        bool startOn;     // the switch the window was created with
        bool tick;        // CheckBox35 at the save
        bool devicesPage; // " Биометрические считыватели " after the save
    };
    for (const Case& c : {Case{1, false, true, true}, Case{1, true, false, false}, Case{1, true, true, true},
                          Case{2, false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.operatorType << c.startOn << c.tick);
        vessar::session::state().setOperatorType(c.operatorType);
        vessar::session::state().workstation().ModuleSmartec = c.startOn;
        auto* devices = new vessar::devices::DevicesSectionPanel(host.get());
        lay->addWidget(devices);
        card = openCard(host.get());
        lay->addWidget(panel.get());
        ShowSmartecTabs(host.get()); // the window's creation
        QTabWidget* cardPager = panel->cardHost().pager;
        const int binding = static_cast<int>(vessar::devices::DevicePage::Biometric);
        EXPECT_EQ(cardPager->isTabVisible(PersonCardView::PageFingerprints), c.startOn);
        EXPECT_EQ(devices->pager->isTabVisible(binding), c.startOn && c.operatorType == 1);

        MessageScript script;
        modules->OpenSection();
        modules->pager->setCurrentIndex(int(vessar::integration::ModulePage::Smartec));
        auto& p = modules->pages[int(vessar::integration::ModulePage::Smartec)];
        EXPECT_EQ(p.switchBox->isChecked(), c.startOn);
        p.switchBox->setChecked(c.tick);
        p.widget->findChild<QPushButton*>(QStringLiteral("AdvGlowButton185"))->click();
        EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
        EXPECT_EQ(vessar::session::state().workstation().ModuleSmartec, c.tick);
        EXPECT_EQ(cardPager->isTabVisible(PersonCardView::PageFingerprints), c.tick);
        EXPECT_EQ(devices->pager->isTabVisible(binding), c.devicesPage);
        EXPECT_EQ(Db().scalar("SELECT act FROM fb_min WHERE name='smartec'").toInt(), c.tick ? 1 : 0);
        panel.reset();
        delete devices;
    }
    ASSERT_TRUE(card);
}

} // namespace
