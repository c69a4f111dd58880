// Pictures of the print windows and their previews for a person to look at.
#include "platform/report/reportexport.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "printing/ui/passprintdialog.h"
#include "printing/ui/passprintpage.h"
#include "printing/ui/peoplelistprint.h"
#include "printing/ui/personcarddialog.h"
#include "printing/ui/scheduleprint.h"
#include "printingfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>

using namespace vessar::printing;
using namespace vessar::report;

namespace {
// Builds a small printing data set, opens the print windows and previews over it, and saves each
// as a PNG file. The helper shows the widget and runs the event queue five times before grabbing,
// because handling one event can queue further layout or paint work. The test inserts the
// department, person, key and photo before the windows that read them, and adds the shift data
// before the year schedule. Two of the prepared reports are also exported as PDF.
void shoot(QWidget* w, const QString& name) {
    w->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w->grab().save(QDir(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR")).filePath(name + QStringLiteral(".png")));
}
} // namespace

class PrintWindows : public PrintingSuite {};

TEST_F(PrintWindows, PrintWindowsAndPreviews) {
    vessar::session::state().setPropCaption1(QStringLiteral("Паспорт"));
    main().exec(QStringLiteral("insert into fb_pod (id,parent,name,color) values (5,1001,'Отдел кадров','$00C0FFC0')"));
    // Person 7 points to department 5 through podr, and the key below points to person 7 through
    // guid, so the rows go in from department to key.
    main().exec(QStringLiteral("insert into fb_usr (id,tabnum,lname,fname,sname,podr,phone,email,dop1) values "
                               "(7,'1024','Иванов','Иван','Петрович',5,'+7 495 000-00-00','ivanov@example.ru','45 12 345678')"));
    main().exec(QStringLiteral("insert into fb_key (id,guid,dn,expd,expt) values (1000000123,7,1,'2030-12-31',1080)"));
    QImage photo(300, 400, QImage::Format_RGB32);
    photo.fill(QColor(200, 210, 230));
    // Draws a plain face: an ellipse centred at (150, 170). Its limit is 14400, so it spans x from
    // 91 to 209, as 60 pixels out gives exactly 14400 and fails the test, and y from 86 to 254.
    // The loop bounds enclose it completely.
    for (int y = 80; y < 260; ++y)
        for (int x = 90; x < 210; ++x)
            if ((x - 150) * (x - 150) * 4 + (y - 170) * (y - 170) * 2 < 3600 * 4) photo.setPixelColor(x, y, QColor(230, 190, 160));
    storePhoto(7, jpeg(photo));

    PersonCardDialog card;
    card.setPerson(CardSource::Register, 7);
    shoot(&card, QStringLiteral("TForm73"));
    auto* cardPreview = card.onPrintTicked();
    cardPreview->resize(900, 900);
    shoot(cardPreview, QStringLiteral("TForm73_preview"));

    PassPerson p = samplePerson();
    // These fields are made to agree with the register row inserted above, so the pass and the
    // card show the same person.
    p.id = 7;
    p.tabnum = QStringLiteral("1024");
    p.sname = QStringLiteral("Петрович");
    p.department = QStringLiteral("Отдел кадров");
    const DepartmentColors colors = LoadDepartmentColors(main());
    PassPrintPage page;
    page.templatesDir = QStringLiteral(VESSAR_SOURCE_DIR "/templates");
    page.resize(1100, 500);
    page.loadForPerson(p, colors);
    auto* layout = page.findChild<QComboBox*>(QStringLiteral("ComboBox113"));
    // The number of pictures follows the number of layouts. The timer's handler is called directly
    // after each change, so the preview is redrawn before it is grabbed.
    for (int i = 0; i < layout->count(); ++i) {
        layout->setCurrentIndex(i);
        page.onPreviewTimer();
        shoot(&page, QStringLiteral("PassPrintPage_layout%1").arg(i));
    }
    PassPrintDialog dialog(nullptr, page.templatesDir);
    // The same person is passed twice to give the dialog a batch of more than one.
    dialog.setPeople(PassSource::Picker, {p, p});
    shoot(&dialog, QStringLiteral("TPrintForm3"));

    QList<QStringList> rows;
    // Each row has ten cells. Row 1 gets the number 1001 and the document 45 12 345601, row 37
    // gets 1037 and 45 12 345637; the two-digit padding keeps the documents equally long.
    for (int i = 1; i <= 37; ++i)
        rows << QStringList{QString::number(i), QStringLiteral("%1").arg(1000 + i), QStringLiteral("Фамилия%1").arg(i),
                            QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("Инженер"), QString(),
                            QStringLiteral("Отдел кадров"), QString(), QStringLiteral("45 12 3456%1").arg(i, 2, 10, QLatin1Char('0'))};
    auto* list = PeopleListPrint::printTable(rows);
    list->resize(1200, 900);
    shoot(list, QStringLiteral("TPrintForm2_preview"));
    QStringList guest = rows[0];
    while (guest.size() < 14) guest << QString();
    // The copied row has ten cells, so it is padded to 14 before indexes 11 and 13 can be written.
    // Cells 10 and 12 stay empty.
    guest[11] = QStringLiteral("Б");
    guest[13] = QStringLiteral("1");
    auto* guestPass = PeopleListPrint::printGuestPass(guest);
    guestPass->resize(900, 700);
    shoot(guestPass, QStringLiteral("guestpass_preview"));

    main().exec(QStringLiteral("insert into fb_trg (id,id2,name) values (100,1,'Рабочий')"));
    // Both intervals belong to parent 100: 08:00 to 12:00 and 13:00 to 17:00, which leaves an
    // hour's break.
    main().exec(QStringLiteral("insert into fb_tin (id,parent,start1,finish) values (1,100,'08:00','12:00')"));
    main().exec(QStringLiteral("insert into fb_tin (id,parent,start1,finish) values (2,100,'13:00','17:00')"));
    YearSchedule s;
    s.year = 2024;
    // Five codes "01" are followed by two "00", starting afresh on the first of each month, so the
    // pattern is not tied to real weekdays. Each month gets 31 codes whatever its length.
    for (int m = 0; m < 12; ++m)
        for (int d = 0; d < 31; ++d) s.dayCodes[m].push_back(d % 7 < 5 ? QStringLiteral("01") : QStringLiteral("00"));
    auto* year = SchedulePrint::printYear(QStringLiteral("Пятидневка"), s);
    year->resize(1000, 900);
    shoot(year, QStringLiteral("TPrintForm1_preview"));
    // The export takes the report already held by the open preview, so the PDF and the picture
    // come from the same prepared pages.
    ExportPdf(*year->preview()->report(), QDir(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR")).filePath(QStringLiteral("schedule.pdf")));
    ExportPdf(*list->preview()->report(), QDir(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR")).filePath(QStringLiteral("list.pdf")));
}
