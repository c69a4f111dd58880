// The person card print, the people list print with the guest pass, and the yearly schedule print.
#include "platform/dialogs/messages.h"
#include "platform/report/textblock.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "printing/ui/peoplelistprint.h"
#include "printing/ui/personcarddialog.h"
#include "printing/ui/scheduleprint.h"
#include "printingfixture.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace vessar::printing;
using namespace vessar::report;

namespace {

class Prints : public PrintingSuite {
protected:
    // The person's id is also used for a position row of its own, so dolz always finds 'Инженер'.
    // The dist_dat 2025-01-31 is the date the card test expects back as 31.01.2025.
    static void addPerson(qint64 id, const QString& lname, const QString& fname) {
        main().exec(QStringLiteral("insert into fb_dol (id,name) values (:id,'Инженер')"), {{"id", id}});
        main().exec(QStringLiteral("insert into fb_usr (id,tabnum,lname,fname,sname,dolz,podr,phone,balance,dist_dat) "
                                   "values (:id,'T1',:l,:f,'',:d,0,'123',12.5,'2025-01-31')"),
                    {{"id", id}, {"d", id}, {"l", lname}, {"f", fname}});
    }
    // Every memo text of every page in order, with the markup read.
    static QStringList texts(const PreparedReport& r) {
        QStringList out;
        for (int i = 0; i < r.pageCount(); ++i)
            for (const QString& t : r.pageTexts(i)) out << ParseMarkup(t).plain;
        return out;
    }
    // Takes its own share of the report before closing the window, so the pages stay readable
    // afterwards. For a null window it records a failure and returns a fresh report instead of
    // null, so the caller can dereference the result without a check.
    static std::shared_ptr<const PreparedReport> reportOf(PreviewWindow* w) {
        EXPECT_TRUE(w);
        if (!w) return std::make_shared<PreparedReport>();
        auto r = w->preview()->report();
        w->close();
        return r;
    }
};

// A field's number is the number in its check box's name: field 19 is CheckBox19. The result is
// nullptr when there is no such box, so pass only numbers the dialog has.
QCheckBox* tick(QWidget& w, int field) { return w.findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(field)); }

} // namespace

// The surname holds <, > and &, which must not be taken for markup on the way into the memo:
// texts() reads the markup and still has to give the same surname back.
TEST_F(Prints, PersonCardPrintsExactlyTheTickedFields) {
    addPerson(7, QStringLiteral("ООО <Ромашка> & Ко"), QStringLiteral("Иван"));
    PersonCardDialog w;
    w.setPerson(CardSource::Register, 7);
    w.show();
    EXPECT_TRUE(tick(w, 19)->isHidden()) << "no deletion date in register mode";
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(), QStringLiteral("ООО <Ромашка> & Ко"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit7"))->text(), QStringLiteral("Инженер"));
    EXPECT_TRUE(tick(w, 19)->isChecked()) << "the first showing ticks every field";

    // Field 19 is still ticked here although its box is hidden, so its absence from the print must
    // come from the register mode and not from the tick.
    const QString all = texts(*reportOf(w.onPrintTicked())).join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("Дата удаления:"))) << "field 19 never prints in register mode";
    EXPECT_TRUE(all.contains(QStringLiteral("Срок рассылки до:") + QChar::LineSeparator + QStringLiteral("31.01.2025")));

    w.onClearAll();
    tick(w, 4)->setChecked(true);
    tick(w, 5)->setChecked(true);
    const QStringList only = texts(*reportOf(w.onPrintTicked()));
    // Each field gives its caption, a line separator, the value and two more separators, all in
    // one memo. Comparing the whole list also proves that no other text is printed beside the two
    // fields.
    EXPECT_EQ(only, QStringList{QStringLiteral("Фамилия:") + QChar::LineSeparator + QStringLiteral("ООО <Ромашка> & Ко") +
                                QChar::LineSeparator + QChar::LineSeparator + QStringLiteral("Имя:") + QChar::LineSeparator +
                                QStringLiteral("Иван") + QChar::LineSeparator + QChar::LineSeparator})
        << "the value's \"<\" prints as itself and only the captions are bold";
    w.close();
    // The ticks persist to the next showing.
    w.show();
    EXPECT_FALSE(tick(w, 3)->isChecked());
    EXPECT_TRUE(tick(w, 4)->isChecked());
}

TEST_F(Prints, PersonCardTakesTheDefaultPictureAndShowsTheArchiveDate) {
    vessar::ui::MessageScript script;
    addPerson(8, QStringLiteral("Петров"), QStringLiteral("Пётр"));
    main().exec(QStringLiteral("insert into fb_usr_del (id,lname,fname,dolztxt,podrtxt,deldate) values "
                               "(9,'Сидоров','Сидор','Водитель','Гараж','2024-05-06 07:08:09')"));
    QImage def(30, 40, QImage::Format_RGB32);
    def.fill(Qt::darkGreen);
    // The picture is stored under id 0 and none is stored for person 8, so the card has to fall
    // back on it.
    storePhoto(0, jpeg(def));
    PersonCardDialog w;
    w.setPerson(CardSource::Register, 8);
    w.show();
    w.onTickAll();
    // Kept in a variable because pics holds pointers into the report, which must live until the
    // image has been copied.
    auto withPhoto = reportOf(w.onPrintTicked());
    const auto pics = withPhoto->objectsNamed(0, QStringLiteral("Picture1"));
    ASSERT_EQ(pics.size(), 1u);
    const QImage printed = static_cast<const Picture&>(*pics[0]->object).image;
    ASSERT_FALSE(printed.isNull()) << "the default picture";
    // Qt::darkGreen has a green value of 128, and (15, 20) is the middle of a 30 by 40 picture.
    // The limit of 80 leaves room for JPEG's colour loss.
    EXPECT_GT(printed.pixelColor(15, 20).green(), 80);
    w.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
    EXPECT_TRUE(reportOf(w.onPrintTicked())->objectsNamed(0, QStringLiteral("Picture1")).empty());
    w.close();

    // Person 9 is added only to fb_usr_del, whose row carries position and department as text. The
    // window is the one used for the register, so field 19 has to come back from hidden.
    w.setPerson(CardSource::Archive, 9);
    w.show();
    EXPECT_FALSE(tick(w, 19)->isHidden());
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit19"))->text(), QStringLiteral("06.05.2024 07:08:09"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit8"))->text(), QStringLiteral("Гараж"));
    EXPECT_TRUE(texts(*reportOf(w.onPrintTicked())).join(QString()).contains(QStringLiteral("Дата удаления:")));
    w.close();

    // The test adds no person 404. The window last held person 9, so an empty Edit2 shows that the
    // old values were removed.
    w.setPerson(CardSource::Register, 404);
    w.show();
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QString()) << "an unknown person clears the window";
    EXPECT_TRUE(script.records().empty());
}

TEST_F(Prints, PeopleListPrintsTheShownRowsInOrder) {
    vessar::session::state().setPropCaption1(QString());
    vessar::session::state().setPropCaption2(QStringLiteral("Пропуск"));
    QList<QStringList> rows;
    for (int i = 1; i <= 37; ++i) {
        QStringList r(14);
        // Gives Т001 to Т037, with a Cyrillic Т. No other value filled in here starts with that
        // letter, so the loop over the cells can recognise this column by it.
        r[1] = QStringLiteral("Т%1").arg(i, 3, 10, QLatin1Char('0'));
        r[2] = QStringLiteral("Фамилия%1").arg(i);
        r[4] = i == 5 ? QString() : QStringLiteral("Отчество");
        r[9] = QStringLiteral("свойство");
        rows << r;
    }
    const auto rep = reportOf(PeopleListPrint::printTable(rows));
    ASSERT_GE(rep->pageCount(), 2);
    EXPECT_EQ(rep->pages[0].size, QSizeF(297, 210)) << "A4 landscape";
    QStringList tabs;
    int headerCells = 0, emptyFramedCells = 0;
    for (int p = 0; p < rep->pageCount(); ++p) {
        EXPECT_TRUE(rep->pageTexts(p).contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(rep->pageCount())));
        for (const auto* cell : rep->objectsNamed(p, QStringLiteral("DBCross1"))) {
            const auto& m = static_cast<const Memo&>(*cell->object);
            // Headers and data cells share the name DBCross1, so the header's fill colour tells
            // them apart. The continue also keeps a header with an empty caption from counting as
            // an empty framed cell.
            if (m.fill == QColor(255, 207, 106)) {
                ++headerCells;
                continue;
            }
            if (cell->text().startsWith(QStringLiteral("Т"))) tabs << cell->text();
            if (cell->text().isEmpty() && m.frame.any()) ++emptyFramedCells;
        }
    }
    QStringList expected;
    for (int i = 1; i <= 37; ++i) expected << QStringLiteral("Т%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(tabs, expected) << "37 lines in the table's order";
    EXPECT_EQ(headerCells, 10 * rep->pageCount()) << "ten headers on every page, the empty captions too";
    EXPECT_GE(emptyFramedCells, 1) << "an empty patronymic is an empty framed cell";
    EXPECT_TRUE(texts(*rep).contains(QStringLiteral("Пропуск")));
    EXPECT_TRUE(texts(*rep).contains(QStringLiteral("Список пользователей")));
}

TEST_F(Prints, GuestPassOnlyForAGuest) {
    QStringList row(20);
    row[1] = QStringLiteral("240105-3");
    row[2] = QStringLiteral("Гостев");
    row[3] = QStringLiteral("Гость");
    row[7] = QStringLiteral("ООО Гости");
    row[11] = QStringLiteral("Б");
    row[13] = QStringLiteral("0");
    // Compared directly, because reportOf would record a failure for the nullptr that is expected
    // here. Only column 13 changes before the second call.
    EXPECT_EQ(PeopleListPrint::printGuestPass(row), nullptr) << "an employee gets nothing";
    row[13] = QStringLiteral("1");
    const auto rep = reportOf(PeopleListPrint::printGuestPass(row));
    ASSERT_EQ(rep->pageCount(), 1);
    // Takes the first object of that name on the only page. The name must exist there, since
    // front() of an empty list is undefined.
    auto text = [&](const char* name) { return rep->objectsNamed(0, QString::fromLatin1(name)).front()->text(); };
    EXPECT_EQ(text("Memo5"), QStringLiteral(" 240105-3"));
    EXPECT_EQ(text("Memo17"), QStringLiteral(" 240105-3")) << "the stub copies the main part";
    // The name parts are joined by blanks; row[4] is empty, yet a blank stays at the end.
    EXPECT_EQ(text("Memo6"), QStringLiteral(" Гостев Гость "));
    EXPECT_EQ(text("Memo11"), QStringLiteral(" ООО Гости"));
    EXPECT_EQ(text("Memo16"), QStringLiteral("Б")) << "the large letter without a blank";
    EXPECT_EQ(static_cast<const Memo&>(*rep->objectsNamed(0, QStringLiteral("Memo18")).front()->object).rotation, 90);
    EXPECT_TRUE(text("Memo2").startsWith(QStringLiteral("Напечатан: ")));
}

TEST_F(Prints, YearlySchedulePrintsEveryDayWithItsIntervals) {
    // A day code is the mode's id2 as two hexadecimal digits: 1 is "01", and the 26 of the next
    // mode is 1 * 16 + 10, so "1A".
    main().exec(QStringLiteral("insert into fb_trg (id,id2,name) values (100,1,'Рабочий')"));
    main().exec(QStringLiteral("insert into fb_trg (id,id2,name) values (200,26,'Ночь')"));
    // The afternoon interval goes in first and has the lower id, so finding 08:00 in front shows
    // that the print orders by start time.
    main().exec(QStringLiteral("insert into fb_tin (id,parent,start1,finish) values (1,100,'13:00','17:00')"));
    main().exec(QStringLiteral("insert into fb_tin (id,parent,start1,finish) values (2,100,'08:00','12:00')"));
    main().exec(QStringLiteral("insert into fb_tin (id,parent,start1,finish) values (3,200,'22:00','00:00')"));
    for (int year : {2023, 2024}) {
        SCOPED_TRACE(year);
        YearSchedule s;
        s.year = year;
        // Every month gets 31 codes, February too, so the print itself has to stop at the month's
        // real length.
        for (int m = 0; m < 12; ++m) s.dayCodes[m] = std::vector<QString>(31, QStringLiteral("01"));
        s.dayCodes[2][9] = QStringLiteral("00"); // 10 March free
        s.dayCodes[11][30] = QStringLiteral("1A");
        const auto rep = reportOf(SchedulePrint::printYear(QStringLiteral("График Б"), s));
        QStringList dates, intervals, months;
        for (int p = 0; p < rep->pageCount(); ++p) {
            for (const auto* o : rep->objectsNamed(p, QStringLiteral("Memo3"))) dates << o->text();
            for (const auto* o : rep->objectsNamed(p, QStringLiteral("Memo4"))) intervals << o->text();
            // A month that runs over a page break has its name printed again with the role
            // Repeated; counting those would give more than twelve names.
            for (const auto* o : rep->objectsNamed(p, QStringLiteral("Memo6")))
                if (o->role() != PlacedRole::Repeated) months << o->text();
        }
        const int days = year == 2024 ? 366 : 365;
        ASSERT_EQ(dates.size(), days);
        ASSERT_EQ(intervals.size(), days);
        EXPECT_EQ(dates.first(), QStringLiteral("1.01.%1 ").arg(year));
        EXPECT_EQ(dates.filter(QStringLiteral(".02.")).size(), year == 2024 ? 29 : 28);
        EXPECT_FALSE(dates.contains(QStringLiteral("30.02.%1 ").arg(year)));
        EXPECT_EQ(intervals.first(), QStringLiteral(" 08:00 - 12:00; 13:00 - 17:00; "));
        // The zero-based index of 10 March: 31 days of January, 28 or 29 of February and 9 of
        // March come before it, which makes 68 in 2023 and 69 in 2024.
        EXPECT_EQ(intervals[31 + (year == 2024 ? 29 : 28) + 9], QStringLiteral(" ")) << "a free day prints an empty interval";
        EXPECT_EQ(intervals.last(), QStringLiteral(" 22:00 - 00:00; ")) << "a mode to midnight ends with 00:00";
        EXPECT_EQ(months.size(), 12);
        EXPECT_EQ(months[1], QStringLiteral("февраль"));
        EXPECT_TRUE(rep->pageTexts(0).contains(QStringLiteral("График Б")));
        // February goes on over the first page break: the next page starts with its name again.
        ASSERT_GE(rep->pageCount(), 2);
        EXPECT_TRUE(rep->objectsNamed(0, QStringLiteral("Memo3")).back()->text().contains(QStringLiteral(".02.")))
            << "the break falls inside February";
        const QStringList second = rep->pageTexts(1);
        ASSERT_GE(second.size(), 2);
        EXPECT_EQ(second[0], QStringLiteral("февраль"));
        EXPECT_TRUE(second[1].contains(QStringLiteral(".02."))) << second[1].toStdString();
        EXPECT_TRUE(rep->pageTexts(1).contains(QStringLiteral("Страница 2 из %1").arg(rep->pageCount())));
    }
}
