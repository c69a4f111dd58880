// The small windows several sections share: the XML viewer, the picture viewer, the two wait
// panels, the calendar and the warnings window.
#include "platform/dialogs/messages.h"
#include "mainwindow/xmllayout.h"
#include "mainwindow/ui/busyanimation.h"
#include "mainwindow/ui/calendardialog.h"
#include "mainwindow/ui/imagezoomview.h"
#include "mainwindow/ui/progresspanel.h"
#include "mainwindow/ui/imageviewerdialog.h"
#include "mainwindow/ui/timedwaitpanel.h"
#include "mainwindow/ui/warningsdialog.h"
#include "mainwindow/ui/xmlviewerdialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vessar::mainwindow;

TEST(SmallWindows, XmlViewerLaysOutOneTagPerLine)
{
    // An opening tag indents what follows by one tab and its closing tag takes the tab back, while
    // an element that holds nothing but text stays on one line. The XML declaration also adds a
    // level, so `<a>` after it starts at one tab and `</a>` ends there too.
    struct Case {
        const char* in;
        QStringList out;
    } cases[] = {
        {"<root><empty/><item>text</item></root>", {"<root>", "\t<empty/>", "\t<item>text</item>", "</root>"}},
        {"<?xml version=\"1.0\"?><a><b><c/></b></a>",
         {"<?xml version=\"1.0\"?>", "\t<a>", "\t\t<b>", "\t\t\t<c/>", "\t\t</b>", "\t</a>"}},
        // A stray closing tag never indents below zero.
        {"</x><y/>", {"</x>", "<y/>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutXmlLines(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(SmallWindows, XmlViewerShowsTextUnchangedAndSaves)
{
    XmlViewerDialog* w = XmlViewerDialog::instance();
    w->setWindowTitle(QStringLiteral("Просмотр журнала"));
    w->viewKind = QStringLiteral("txt");
    // The plain text contains tags on purpose: had the XML layout been applied to the "txt" kind,
    // the text shown would differ from viewText.
    w->viewText = QStringLiteral("строка 1\n<a><b/></a>");
    w->show();
    EXPECT_EQ(w->textView->toPlainText(), w->viewText);
    EXPECT_FALSE(w->stylerAttached());
    w->close();

    // The same instance is reused, so the kind and the text are replaced before the next show(),
    // which lays the text out again and attaches the styler.
    w->viewKind = QStringLiteral("xml");
    w->viewText = QStringLiteral("<a><b/></a>");
    w->show();
    EXPECT_EQ(w->textView->toPlainText(), "<a>\n\t<b/>\n</a>");
    EXPECT_TRUE(w->stylerAttached());

    // Find: from the cursor on, once around.
    w->findEdit->setText(QStringLiteral("b/"));
    EXPECT_TRUE(w->findNext());
    EXPECT_EQ(w->textView->textCursor().selectedText(), "b/");
    w->findEdit->setText(QStringLiteral("нет"));
    EXPECT_FALSE(w->findNext());

    QTemporaryDir dir;
    const QString file = dir.path() + "/reply.xml";
    vessar::ui::MessageScript script;
    // The answer to the file dialog is queued before the click, because the click runs the whole
    // save.
    script.file(file);
    w->saveButton->click();
    // An assertion, since front() on an empty record list would be undefined. The two records are
    // the file dialog and the closing message.
    ASSERT_GE(script.records().size(), 2u);
    EXPECT_EQ(script.records().front().kind, "save");
    EXPECT_EQ(script.lastText(), "Выполнено");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without the Text flag, so the CR LF pairs stay visible. Saving turns each
    // line break into CR LF and adds one after the last line.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "<a>\r\n\t<b/>\r\n</a>\r\n");

    // A file that cannot be written is reported, not announced as saved.
    script.clear();
    script.file(dir.path() + "/no/such/folder/x.xml");
    w->saveButton->click();
    EXPECT_TRUE(script.lastText().startsWith("Не удалось сохранить файл")) << script.lastText().toStdString();
    w->close();
}

TEST(SmallWindows, PictureViewerShowsSizeAndZoomAndClosesOnEsc)
{
    EXPECT_FALSE(ImageViewerDialog::ShowPicture(QPixmap()));
    EXPECT_FALSE(ImageViewerDialog::instance()->isVisible());

    QPixmap pic(640, 480);
    pic.fill(Qt::darkGreen);
    QString size, zoom, zoomIn;
    bool closedByEsc = false;
    // ShowPicture returns after the window has closed, so this zero timer does its work from
    // inside the event loop that runs meanwhile.
    QTimer::singleShot(0, [&] {
        ImageViewerDialog* w = ImageViewerDialog::instance();
        size = w->sizeLabel->text();
        zoom = w->zoomLabel->text();
        w->imageView->zoomIn();
        zoomIn = w->zoomLabel->text();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        // Esc must leave the window open on the press and close it on the release, so both states
        // are recorded.
        const bool afterPress = w->isVisible();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        closedByEsc = afterPress && !w->isVisible();
        // Without this fallback a failed Esc would keep ShowPicture waiting for good.
        if (w->isVisible())
            w->close();
    });
    EXPECT_TRUE(ImageViewerDialog::ShowPicture(pic));
    EXPECT_EQ(size, "640 x 480");
    EXPECT_EQ(zoom, "100 %");
    EXPECT_EQ(zoomIn, "125 %");
    EXPECT_TRUE(closedByEsc);
    EXPECT_EQ(ImageViewerDialog::instance()->windowTitle(), "Просмотр   [ESC — закрыть]");
}

TEST(SmallWindows, ProgressPanelRefusesToCloseWhileWorking)
{
    QWidget owner;
    owner.show();
    ProgressPanel* w = ProgressPanel::instance(&owner);
    w->Begin(3, &owner);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(w->progressBar->maximum(), 3);
    EXPECT_TRUE(w->busyAnimation->isAnimating());
    EXPECT_FALSE(w->close()); // Alt+F4 and the like
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    // Two steps out of three: Finish() has to hide the panel and enable the owner again even when
    // the bar is not full.
    w->Step();
    w->Step();
    EXPECT_EQ(w->progressBar->value(), 2);
    w->Finish();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->captionLabel->text(), "Выполнение");
}

TEST(SmallWindows, TimedWaitPanelClosesItselfAfterItsTicks)
{
    TimedWaitPanel* w = TimedWaitPanel::instance();
    // Five ticks now take about 200 ms instead of 5 s.
    w->tickTimer->setInterval(40); // 1000 ms in the program
    QElapsedTimer t;
    t.start();
    bool cursorWhileShown = false;
    // At 10 ms the first 40 ms tick has not come yet, so the callback sees the cursor while Wait()
    // is still running.
    QTimer::singleShot(10, [&] { cursorWhileShown = QApplication::overrideCursor() != nullptr; });
    TimedWaitPanel::Wait(5);
    EXPECT_EQ(w->tickCount, 5);
    // 5 * 40 - 10 = 190 ms, which leaves some room for ticks that fire slightly early.
    EXPECT_GE(t.elapsed(), 5 * 40 - 10);
    EXPECT_TRUE(cursorWhileShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->isVisible());
    // A count below one still ends the wait.
    TimedWaitPanel::Wait(0);
    // The counter starts afresh with each wait: 1 here, not 6.
    EXPECT_EQ(w->tickCount, 1);
    // The panel is a shared instance, so the shortened interval must not stay behind for later
    // users.
    w->tickTimer->setInterval(1000);
}

TEST(SmallWindows, CalendarAndWarningsWindow)
{
    CalendarDialog* cal = CalendarDialog::instance();
    cal->ShowMonthOf(QDate(2023, 2, 14));
    EXPECT_EQ(cal->calendar->yearShown(), 2023);
    EXPECT_EQ(cal->calendar->monthShown(), 2);
    EXPECT_EQ(cal->windowTitle(), "Календарь");
    EXPECT_TRUE(cal->windowFlags() & Qt::WindowStaysOnTopHint);

    QString shown;
    // ShowText blocks until the window is closed, so the text is read, and the window closed, from
    // a timer set beforehand.
    QTimer::singleShot(0, [&] {
        WarningsDialog* w = WarningsDialog::instance();
        shown = w->textView->toPlainText();
        w->close();
    });
    WarningsDialog::instance()->ShowText(QStringLiteral("Контроллер \"A\" ...\r\nКонтроллер \"B\" ...\r\n"));
    // The text widget keeps line breaks as single LF characters, so the CR of each pair is gone
    // when the text is read back.
    EXPECT_EQ(shown, "Контроллер \"A\" ...\nКонтроллер \"B\" ...\n");
    EXPECT_TRUE(WarningsDialog::instance()->textView->isReadOnly());
}
