// The windows of the export, the import, the photo import, the framing, the camera and the
// scanner driven as an operator drives them: what they write, the boxes they show, what they
// hand to the card; pictures of each window go to $VESSAR_SCREENSHOT_DIR when it is set.
#include "peoplefixture.h"
#include "platform/text/cp1251.h"
#include "registersuite.h"
#include "sanefixture.h"
#include "people/documentscanner.h"
#include "people/photoframing.h"
#include "people/ui/framingview.h"
#include "people/ui/peopleexportdialog.h"
#include "people/ui/peopleimportdialog.h"
#include "people/ui/photoframingdialog.h"
#include "people/ui/photoimportdialog.h"
#include "people/ui/scandialog.h"
#include "people/ui/videocapturedialog.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <cstring>

using namespace vessar::people;
using namespace peopletest;
using vessar::ui::Button;
using vessar::ui::MessageScript;


// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Without the variable the widget is never shown from here, so tests that depend on visibility
// call show() themselves. The result of save() is ignored, so a picture that can't be written
// doesn't fail a test.
void screenshot(QWidget& w, const char* name)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.show();
    // Pending layout and paint events must run before grab(), or the picture could miss them.
    QCoreApplication::processEvents();
    w.grab().save(QDir(dir).filePath(QString::fromUtf8(name) + QStringLiteral(".png")));
}

// A file that cannot be opened reads the same as an empty one, so callers compare with non-empty
// content or a known size.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture whose every pixel tells where it lies: red = x / 8, green = y / 8.
QImage gradient(int w, int h)
{
    // RGB888 has no alpha and holds the colours exactly. Colours change every 8 pixels: (200, 300)
    // gives red 25 and green 37, so a position is only told to within its 8 x 8 block. Up to 2048
    // pixels a side the values don't wrap at 256.
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x / 8) % 256, (y / 8) % 256, 128));
    return img;
}

// Gives each test its own temporary folder and a staff table holding exactly two people. Tests
// count rows and messages against that starting state, so a person added in SetUp changes the
// expected numbers below.
class PeopleWindows : public RegisterSuite {
protected:
    void SetUp() override
    {
        OpenSession({});
        auto& db = vessar::session::pFIBDatabase1();
        // Clearing comes first because rows from earlier tests would alter the counts, such as the
        // two exported lines. The ids are then written explicitly, since the photo import test
        // names its file after one of them.
        db.exec(QStringLiteral("DELETE FROM fb_usr"));
        db.exec(QStringLiteral("DELETE FROM fb_dol"));
        db.exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, lname, fname) VALUES (1700000009001, '11', 'Орлов', 'Олег')"));
        db.exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, lname, fname) VALUES (1700000009002, '12', 'Соколова', 'Нина')"));
    }
    QTemporaryDir m_dir;
};

TEST_F(PeopleWindows, ExportWindowWritesTheChosenFormat)
{
    MessageScript script;
    PeopleExportDialog dialog;
    // Both fixture ids are greater than 0, so the condition keeps everybody. It is there to carry
    // a named parameter through the export query.
    dialog.conditions = [] { return SqlConditions{QStringLiteral("WHERE a.id>:v"), {{QStringLiteral("v"), 0}}}; };
    // isVisible() on a child is false while its window is hidden, so the window has to be shown
    // before those checks.
    dialog.show();
    screenshot(dialog, "TForm4");
    // Shown afresh: Excel, tab, "," disabled, fields 1 to 15 ticked.
    EXPECT_EQ(dialog.format->currentText(), QStringLiteral("Excel"));
    EXPECT_FALSE(dialog.delimiter->isEnabled());
    // The boxes are indexed from 0: index 14 is field 15, the last one ticked, and index 15 is
    // field 16, the first one not ticked.
    EXPECT_TRUE(dialog.fieldBoxes[14]->isChecked());
    EXPECT_FALSE(dialog.fieldBoxes[15]->isChecked());

    // Index 2 is the text format; further down, index 1 gives the RTF document and index 0 the
    // workbook.
    dialog.format->setCurrentIndex(2);
    EXPECT_TRUE(dialog.ownChoice->isVisible());
    dialog.ownChoice->click();
    // An empty delimiter has to stop the run with a message. No file answer has been queued yet,
    // because the run should end before it asks for one.
    dialog.delimiter->clear();
    dialog.onRun();
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите текстовый разделитель"));
    dialog.delimiter->setText(QStringLiteral(";"));
    // Clearing all boxes first leaves just boxes 1 and 2, the number and the surname, which makes
    // each expected line "11;Орлов" in shape.
    dialog.tickAll(false);
    dialog.fieldBoxes[1]->setChecked(true);
    dialog.fieldBoxes[2]->setChecked(true);
    // The name has no extension on purpose: the result is read back from "people.txt", so the
    // export must add it.
    const QString txt = m_dir.filePath(QStringLiteral("people"));
    script.file(txt);
    // A run is a job of the window: started, the window busy and staying, then its summary.
    const auto ended = [&] { return QTest::qWaitFor([&] { return !vessar::ui::FileJob::runningOf(&dialog); }, 60000); };
    // onRun() returns while the job is still registered with the window. The busy state must
    // therefore be checked before ended(), whose waiting processes events and lets the job finish.
    dialog.onRun();
    ASSERT_NE(vessar::ui::FileJob::runningOf(&dialog), nullptr);
    EXPECT_FALSE(dialog.runButton->isEnabled());
    // Closing during a run must be refused; the window has to stay visible until the job is over.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(ended());
    // The file ends with a line break, so splitting two rows gives three parts, the last one
    // empty. Sorting moves the empty part to the front and makes the check independent of the
    // order in which the database returns rows.
    QStringList lines = QString::fromUtf8(readAll(txt + ".txt")).split(QStringLiteral("\r\n"));
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"", "11;Орлов", "12;Соколова"}));
    ASSERT_FALSE(script.records().empty());
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Экспорт сотрудников"));
    // The compared text stops after the first digit of the seconds, because the rest depends on
    // how long the run took.
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Экспорт завершен.\nЭкспортировано строк: 2\nВремя выполнения: 0 мин. 0")));
    EXPECT_TRUE(dialog.fieldFrame->isEnabled());

    // Word: an RTF table under the .doc name; an existing file is kept when the answer is no.
    dialog.format->setCurrentIndex(1);
    const QString doc = m_dir.filePath(QStringLiteral("people.doc"));
    script.file(doc);
    dialog.onRun();
    ASSERT_TRUE(ended());
    EXPECT_TRUE(readAll(doc).startsWith("{\\rtf1"));
    // RTF writes a non-ASCII character as its decimal code with "?" as the fallback: О is U+041E,
    // which is 1054.
    EXPECT_TRUE(readAll(doc).contains("\\u1054?"));   // О of Орлов
    // Cutting the document to 3 bytes marks it: if the answer "No" were ignored, the rewritten
    // file would have another size.
    QFile::resize(doc, 3);
    script.file(doc);
    script.answer(Button::No);
    dialog.onRun();
    EXPECT_EQ(script.records().back().text, QStringLiteral("Файл %1 уже существует\nЗаменить его?").arg(doc));
    EXPECT_EQ(readAll(doc).size(), 3);

    // "Отмена" on the panel of a long run: no file is left, an older one is kept whole, and the
    // window is free again without a summary.
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    // The system table joined with itself only supplies enough rows. The new ids start at
    // 1700000100001, clear of the two fixture ids, and the 30000 rows keep the export busy long
    // enough to be cancelled.
    db.exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, lname) SELECT FIRST 30000 1700000100000 + ROW_NUMBER() OVER (), "
                           "'t' || ROW_NUMBER() OVER (), 'Гость' FROM rdb$types a CROSS JOIN rdb$types b"));
    // Remembers how many messages came before the cancelled runs, so the final check can look at
    // theirs alone.
    const int shown = int(script.records().size());
    for (const int kind : {0, 2}) {
        dialog.format->setCurrentIndex(kind);
        const QString older = m_dir.filePath(kind == 0 ? QStringLiteral("older.xlsx") : QStringLiteral("older.txt"));
        {
            // The inner block closes the file before the export starts, so its content is flushed
            // and it isn't held open during the run.
            QFile f(older);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("older");
        }
        // Answers are queued in the order the boxes appear: first the path, then, for the workbook
        // only, the answer to the replace question.
        script.file(older);
        if (kind == 0)
            script.answer(Button::Yes); // the workbook's own question to replace the file
        dialog.onRun();
        vessar::ui::FileJob* job = vessar::ui::FileJob::runningOf(&dialog);
        ASSERT_NE(job, nullptr);
        // The cancel button is clicked before any events are processed after the start, so the job
        // is still there to receive it.
        job->panel()->cancelButton->click();
        ASSERT_TRUE(ended());
        EXPECT_EQ(readAll(older), QByteArray("older"));
        // filter() matches part of a name, so a leftover such as "older.xlsx.part" would appear as
        // a second entry and fail the comparison.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).filter(QFileInfo(older).fileName()), QStringList{QFileInfo(older).fileName()});
        EXPECT_TRUE(dialog.runButton->isEnabled());
    }
    // The file choices and the workbook's question to replace the file: no summary, no error.
    EXPECT_EQ(script.texts().mid(shown), (QStringList{QStringLiteral("Сохранить"),
                                                      QStringLiteral("Файл %1 уже существует\nЗаменить его?").arg(m_dir.filePath(QStringLiteral("older.xlsx"))),
                                                      QStringLiteral("Сохранить")}));
}

// The window reads a CSV as a spreadsheet on a Russian desktop writes it (cp1251, ";", quoted
// fields with the delimiter and a line break) and says in one message that a file which is no
// text cannot be read.
TEST_F(PeopleWindows, ImportWindowReadsCp1251CsvAndRefusesAFileThatIsNoText)
{
    MessageScript script;
    const QString file = m_dir.filePath(QStringLiteral("people.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three physical lines make two records, because the first line break lies inside quotes. The
    // ";" after Ёлкин is also quoted and must not split the field, while the one closing the
    // second record leaves its third field empty.
    f.write(vessar::text::toCp1251(QStringLiteral("\"31\";\"Ёлкин; мл.\";\"строка\r\nвторая\"\r\n\"32\";\"Юн\";\r\n")));
    f.close();
    PeopleImportDialog dialog;
    dialog.show();
    script.file(file);
    dialog.onBrowse();
    dialog.ownChoice->setChecked(true);
    dialog.delimiter->setText(QStringLiteral(";"));
    // The handler is called directly, so the file already loaded is split again with ";" before
    // the checks.
    dialog.onDelimiterChanged();
    EXPECT_EQ(dialog.lineCount->text(), QStringLiteral("2"));
    // One heading row plus one row for each of the three fields. In Cells(column, row), column 1
    // holds the example value, and row 2 is the second field.
    ASSERT_EQ(dialog.mappingGrid->RowCount(), 4);
    EXPECT_EQ(dialog.mappingGrid->Cells(1, 2), QStringLiteral("Ёлкин; мл."));
    EXPECT_EQ(dialog.mappingGrid->Cells(1, 3), QStringLiteral("строка\r\nвторая"));

    const QString picture = m_dir.filePath(QStringLiteral("picture.csv"));
    // The extension says CSV but the content is PNG, so the refusal has to come from the bytes and
    // not from the name.
    ASSERT_TRUE(gradient(20, 20).save(picture, "PNG"));
    const int before = int(script.records().size());
    dialog.loadFile(picture);
    // Exactly one more message: a binary file must not produce one complaint for each broken line.
    ASSERT_EQ(int(script.records().size()), before + 1);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Не удалось прочитать файл \"%1\": ").arg(picture)))
        << script.lastText().toStdString();

    // Files in another encoding, none of whose lines reads: one message naming the encoding to save
    // them in; the lines loaded before stay as they were.
    struct Foreign {
        const char* name;
        // Kept as bytes and not as text, since the UTF-16 cases contain zero bytes and the Latin-1
        // case isn't valid UTF-8.
        QByteArray bytes;
        QString message;
    };
    // Built byte by byte, low byte first: И (U+0418) becomes 18 04 and ";" becomes 3B 00. A plain
    // string literal wouldn't do, because QByteArray stops reading one at the first zero byte.
    QByteArray utf16;
    for (const QChar c : QStringLiteral("Иванов;Иван\r\nSmith;John\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // The second and third cases hold the same text with and without the FF FE mark, so UTF-16
    // must be recognised from the content too. In the first case the bytes E9, F4 and FC are each
    // followed by an ASCII letter, which UTF-8 doesn't allow.
    const Foreign foreign[] = {
        {"latin1.csv", "J\xE9r\xF4me;Dupont\r\nM\xFCller;Hans\r\n",
         QStringLiteral("файл в кодировке Latin-1 (Windows-1252), а не UTF-8: сохраните его в кодировке UTF-8 и выберите снова")},
        {"utf16.csv", "\xFF\xFE" + utf16, QStringLiteral("файл в кодировке UTF-16: сохраните его в кодировке UTF-8 и выберите снова")},
        {"utf16-unmarked.csv", utf16, QStringLiteral("файл в кодировке UTF-16: сохраните его в кодировке UTF-8 и выберите снова")},
    };
    // The running total of expected messages, starting from the one for the picture. Each foreign
    // file raises it by one, and the mixed file below must leave it unchanged.
    int shown = before + 1;
    for (const Foreign& c : foreign) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QString::fromLatin1(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        dialog.loadFile(path);
        ASSERT_EQ(int(script.records().size()), ++shown);
        EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(path, c.message));
        // Still the count of people.csv: a refused file must not replace the lines already loaded.
        EXPECT_EQ(dialog.lineCount->text(), QStringLiteral("2"));
    }
    EXPECT_EQ(dialog.mappingGrid->Cells(1, 2), QStringLiteral("Ёлкин; мл."));

    // A Latin-1 line between lines that read: the file loads with its three lines (the run refuses
    // that one with its reason).
    const QString mixed = m_dir.filePath(QStringLiteral("mixed.csv"));
    QFile m(mixed);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    // Only the middle line is invalid as UTF-8. One readable line is enough to load the file, so
    // all three are counted and no message appears.
    m.write("Brown;Ann\r\nJ\xE9r\xF4me;Dupont\r\nLee;Kim\r\n");
    m.close();
    dialog.loadFile(mixed);
    EXPECT_EQ(int(script.records().size()), shown);
    EXPECT_EQ(dialog.lineCount->text(), QStringLiteral("3"));
    // The ";" set earlier still applies to a newly loaded file; otherwise the first field would be
    // "Brown;Ann".
    EXPECT_EQ(dialog.mappingGrid->Cells(1, 1), QStringLiteral("Brown"));
}

TEST_F(PeopleWindows, ImportWindowMapsRunsAndResets)
{
    MessageScript script;
    const QString file = m_dir.filePath(QStringLiteral("people.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, so "\xBF21" would be a single escape. The mark must not end up in the first
    // field, or the query for '21' at the end would miss that person. The second line has a
    // trailing tab, which the first lacks.
    f.write("\xEF\xBB\xBF" "21\tВолков\tИгорь\n22\tЗайцева\tОльга\t\n");
    f.close();
    PeopleImportDialog dialog;
    dialog.show();
    script.file(file);
    dialog.onBrowse();
    EXPECT_TRUE(dialog.mappingFrame->isEnabled());
    EXPECT_EQ(dialog.lineCount->text(), QStringLiteral("2"));
    ASSERT_EQ(dialog.mappingGrid->RowCount(), 4);
    EXPECT_EQ(dialog.mappingGrid->Cells(1, 2), QStringLiteral("Волков"));
    EXPECT_EQ(dialog.mappingGrid->Cells(0, 2), QStringLiteral("Не импортировать"));
    // Example lines are numbered from 1, so 2 shows the last line of this file.
    dialog.exampleNumber->setValue(2);
    EXPECT_EQ(dialog.mappingGrid->Cells(1, 2), QStringLiteral("Зайцева"));
    screenshot(dialog, "TForm5");

    // Fields are numbered from 1. Fields 1 and 3 both go to the first name here, which the run
    // must refuse without closing the window or importing anyone.
    dialog.setTarget(1, ImportTarget::FirstName);
    dialog.setTarget(3, ImportTarget::FirstName);
    dialog.onRun();
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка импорта"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Нельзя сопоставлять одно \"Поле в БД\" дважды."));
    // Only field 1 is moved, which removes the clash; field 3 keeps the first name from the
    // refused attempt.
    dialog.setTarget(1, ImportTarget::TabNumber);
    dialog.setTarget(2, ImportTarget::Surname);
    dialog.asGuests->setChecked(true);
    // Queued for the question whether to show the log, which the run asks at its end. The import
    // is accepted whatever this answer, and lastLog() still holds one entry for each person.
    script.answer(Button::No);
    dialog.onRun();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Импорт завершен"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Импорт успешно выполнен.\nДобавлено пользователей: 2\n\nПоказать журнал импорта?"));
    EXPECT_EQ(dialog.lastLog().size(), 2);
    const auto rows = vessar::session::pFIBDatabase1().query(
        QStringLiteral("SELECT tabnum, lname, fname, guest FROM fb_usr WHERE tabnum IN ('21','22') ORDER BY tabnum"));
    ASSERT_EQ(rows.size(), 2);
    // Arguments are row, then column. Rows are ordered by number, so row 1 is '22' and column 2
    // its first name; column 3 of row 0 is the guest mark set by the tick box.
    EXPECT_EQ(rows.value(1, 2).toString(), QStringLiteral("Ольга"));
    EXPECT_EQ(rows.value(0, 3).toInt(), 1);
}

TEST_F(PeopleWindows, PhotoImportWindowStoresAndCloses)
{
    MessageScript script;
    // The file name is the id of the first fixture person, which is how the picture finds its
    // owner.
    ASSERT_TRUE(gradient(640, 480).save(m_dir.filePath(QStringLiteral("1700000009001.jpg")), "JPG"));
    // The photos live in the second database, which SetUp doesn't clear.
    vessar::session::pFIBDatabase2().exec(QStringLiteral("DELETE FROM uph"));
    PhotoImportDialog dialog(true);
    dialog.folder->setText(m_dir.path());
    dialog.show();
    EXPECT_EQ(dialog.files->count(), 1);
    EXPECT_EQ(dialog.fileCount->text(), QStringLiteral("Файлов найдено: 1"));
    EXPECT_EQ(dialog.targetChoice->count(), 3);
    // Switching to target 1 hides the note and going back to 0 shows it again. The run below
    // therefore uses target 0.
    dialog.targetChoice->setCurrentIndex(1);
    EXPECT_FALSE(dialog.note->isVisible());
    dialog.targetChoice->setCurrentIndex(0);
    EXPECT_TRUE(dialog.note->isVisible());
    screenshot(dialog, "TForm85");
    dialog.onRun();
    EXPECT_EQ(script.lastText(), QStringLiteral("Импорт успешно выполнен!\nДобавлено фотографий: 1"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Nothing stored: the window closes with Cancel.
    dialog.show();
    // With replacing switched off and pht set to 1 for everybody, the same file that was stored a
    // moment ago must now be skipped.
    dialog.replace->setChecked(false);
    vessar::session::pFIBDatabase1().exec(QStringLiteral("UPDATE fb_usr SET pht=1"));
    dialog.onRun();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // An empty folder.
    QTemporaryDir empty;
    dialog.show();
    dialog.folder->setText(empty.path());
    dialog.onRun();
    EXPECT_EQ(script.lastText(), QStringLiteral("Файлы не найдены"));
}

TEST(PhotoFramingCases, ZoomCoverAndRender)
{
    // n = 1: a 1600 x 1200 picture shows at 100 %; the result is the framed area itself.
    const QImage big = gradient(1600, 1200);
    PhotoFramingDialog one(big, 1);
    one.show();
    screenshot(one, "TForm45");
    EXPECT_DOUBLE_EQ(one.framing().zoom(), 100.0);
    // The offset is in screen pixels, which at 100 % are also picture pixels. The last pixel of
    // the 400 x 534 frame is therefore 200 + 399 = 599 across and 300 + 533 = 833 down.
    one.framing().setOffset(QPointF(200, 300));
    const QImage card1 = one.result().full;
    EXPECT_EQ(card1.size(), QSize(400, 534));
    EXPECT_EQ(card1.pixelColor(0, 0), big.pixelColor(200, 300));
    EXPECT_EQ(card1.pixelColor(399, 533), big.pixelColor(599, 833));

    // n = 2: zoom 50 % leaves the 1600 x 1200 picture 800 x 600 on screen; the same area twice as large.
    PhotoFramingDialog two(big, 2);
    two.show();
    EXPECT_DOUBLE_EQ(two.framing().zoom(), 50.0);
    // At 50 % an offset of (100, 50) on screen is (200, 100) in the picture. The result spans 800
    // x 1068 picture pixels, so its last pixel is 200 + 799 = 999 by 100 + 1067 = 1167. One step
    // of red is tolerated there for resampling.
    two.framing().setOffset(QPointF(100, 50));
    const QImage card2 = two.result().full;
    EXPECT_EQ(card2.size(), QSize(800, 1068));
    EXPECT_EQ(card2.pixelColor(0, 0), big.pixelColor(200, 100));
    EXPECT_LE(std::abs(card2.pixelColor(799, 1067).red() - big.pixelColor(999, 1167).red()), 1);
    // A face page gets the framing at the frame's size, resampled to 480 x 640.
    two.target = FramingTarget::Dahua;
    // result() follows the current target, so changing it on the same dialog is enough. The face
    // picture is additional: the framed area comes back too, now at 400 x 534 instead of double
    // size.
    const FramedPhoto face = two.result();
    EXPECT_EQ(face.full.size(), QSize(400, 534));
    EXPECT_EQ(face.face.size(), QSize(480, 640));
    EXPECT_EQ(face.full.pixelColor(0, 0), big.pixelColor(200, 100));

    // 300 x 300 with n = 1: the height decides and the frame is covered.
    PhotoFraming small(gradient(300, 300), 1);
    // Covering the width needs 400 / 300, about 133 %, and the height 534 / 300 = 178 %. The
    // larger must win, or a strip of the frame would stay empty.
    small.fitForOpening();
    EXPECT_DOUBLE_EQ(small.zoom(), 100.0 * 534 / 300);
    small.startShowing();
    EXPECT_DOUBLE_EQ(small.zoom(), 100.0 * 534 / 300);
    // 10 % would uncover the frame, so the zoom has to be held at its minimum of 178 %.
    small.setZoom(10);
    EXPECT_DOUBLE_EQ(small.zoom(), 100.0 * 534 / 300);

    // "Заполнить": a square stretched to 3 : 4, delivered to the receiver; "Отменить" gives nothing.
    QImage square(200, 200, QImage::Format_RGB888);
    square.fill(Qt::blue);
    // The single red pixel sits in the far corner, well away from the pixel checked later, so that
    // check still sees pure blue.
    square.setPixelColor(199, 199, Qt::red);
    PhotoFramingDialog fill(square, 1);
    fill.show();
    fill.setMode(PhotoFraming::Mode::Fill);
    EXPECT_FALSE(fill.hint->isVisible());
    FramedPhoto got;
    // Shared by this receiver and the cancelled dialog's one. It must still be 1 after the cancel.
    int delivered = 0;
    fill.receiver = [&](FramingTarget t, const FramedPhoto& p) {
        EXPECT_EQ(t, FramingTarget::Card);
        got = p;
        ++delivered;
    };
    fill.onApply();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(got.full.size(), QSize(400, 534));
    EXPECT_EQ(got.full.pixelColor(200, 10), QColor(Qt::blue));
    fill.target = FramingTarget::Tank;
    EXPECT_EQ(fill.result().face.size(), QSize(480, 640));
    PhotoFramingDialog cancelled(square, 1);
    cancelled.receiver = [&](FramingTarget, const FramedPhoto&) { ++delivered; };
    cancelled.show();
    cancelled.cancelButton->click();
    EXPECT_EQ(delivered, 1);

    // A turn and a mirror work on the picture and keep the frame covered.
    PhotoFraming turned(gradient(640, 480), 1);
    turned.startShowing();
    turned.turn();
    EXPECT_EQ(turned.picture().size(), QSize(480, 640));
    // After the turn the picture is only 480 wide, so the zoom must be at least 400 / 480, about
    // 83.3 %, to cover the frame's width.
    EXPECT_GE(turned.picture().width() * turned.zoom() / 100.0, 400.0);
    turned.mirror();
    // Turning clockwise and then mirroring left to right brings the original top left pixel back
    // to the top left. Swapping the two steps would put the bottom right one there, so this also
    // checks their order.
    EXPECT_EQ(turned.picture().pixelColor(0, 0), gradient(640, 480).transformed(QTransform().rotate(90)).mirrored(true, false).pixelColor(0, 0));
}

// A camera frame made from a picture, as a device would hand it to the sink.
QVideoFrame frameOf(const QImage& picture)
{
    // The pixel layout must match the frame's format, four bytes a pixel, because the rows are
    // copied raw.
    const QImage img = picture.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(img.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Copied row by row because a frame may pad its lines, so bytesPerLine can exceed width * 4.
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), img.constScanLine(y), size_t(img.width()) * 4);
    // The frame must be unmapped before it is handed on, so that its reader can map it for itself.
    frame.unmap();
    return frame;
}

TEST(VideoCapture, CropWindowAndTargets)
{
    VideoCaptureDialog noDevice;
    // These checks run only on a machine without a camera. The rest of the test uses a simulated
    // device and runs everywhere.
    if (noDevice.devices->count() == 0) {
        // No camera on this machine: nothing to start, every capture control disabled.
        EXPECT_FALSE(noDevice.captureButton->isEnabled());
        EXPECT_FALSE(noDevice.cropX->isEnabled());
        EXPECT_FALSE(noDevice.startButton->isEnabled());
        EXPECT_TRUE(noDevice.closeButton->isEnabled());
    }
    VideoCaptureDialog dialog;
    dialog.addSimulatedDevice(QStringLiteral("Симулятор камеры"));
    dialog.show();
    const QImage picture = gradient(640, 480);
    dialog.videoSink()->setVideoFrame(frameOf(picture));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.captureButton->isEnabled());
    // The crop window is 300 x 401, so in a 640 x 480 frame it can start at most at 640 - 300 =
    // 340 and 480 - 401 = 79.
    EXPECT_EQ(dialog.cropX->maximum(), 340);
    EXPECT_EQ(dialog.cropY->maximum(), 79);
    screenshot(dialog, "TForm11");

    QImage shot, face;
    QVector<CaptureTarget> seen;
    // Receivers are registered outside the dialog and capture these local variables by reference.
    // They must be cleared before the test returns, which the last loop does.
    for (CaptureTarget t : {CaptureTarget::Card, CaptureTarget::Hikvision, CaptureTarget::Dahua, CaptureTarget::Uface, CaptureTarget::Tank})
        SetCaptureReceiver(t, [&](CaptureTarget target, const QImage& f, const QImage& fc) {
            seen << target;
            shot = f;
            face = fc;
        });
    struct Case {
        int x, y;
        CaptureTarget target;
    };
    for (const Case& c : {Case{0, 0, CaptureTarget::Card}, Case{340, 79, CaptureTarget::Hikvision}, Case{120, 40, CaptureTarget::Tank},
                          Case{999, 999, CaptureTarget::Uface}}) {
        // The controls limit the value to their maximum, so 999 becomes 340 across and 79 down;
        // the min() calls below compute the same position for the comparison.
        dialog.cropX->setValue(c.x);
        dialog.cropY->setValue(c.y);
        dialog.target = c.target;
        dialog.onCapture();
        ASSERT_EQ(shot.size(), QSize(300, 401));
        const int x = std::min(c.x, 340), y = std::min(c.y, 79);
        EXPECT_EQ(shot.pixelColor(0, 0), picture.pixelColor(x, y)) << c.x;
        // At the furthest position this is pixel (340 + 299, 79 + 400) = (639, 479), the very last
        // of the frame.
        EXPECT_EQ(shot.pixelColor(299, 400), picture.pixelColor(x + 299, y + 400)) << c.x;
        // A capture for the card delivers no face picture; each of the other targets tried here
        // gets one of 480 x 640.
        EXPECT_EQ(face.isNull(), c.target == CaptureTarget::Card);
        if (!face.isNull()) {
            EXPECT_EQ(face.size(), QSize(480, 640));
        }
    }
    // Dahua has a receiver too but is never captured for, so its absence shows that a capture
    // reaches its own target only.
    EXPECT_EQ(seen, (QVector<CaptureTarget>{CaptureTarget::Card, CaptureTarget::Hikvision, CaptureTarget::Tank, CaptureTarget::Uface}));
    // The window stays open for further captures.
    EXPECT_TRUE(dialog.isVisible());
    for (CaptureTarget t : {CaptureTarget::Card, CaptureTarget::Hikvision, CaptureTarget::Dahua, CaptureTarget::Uface, CaptureTarget::Tank})
        SetCaptureReceiver(t, {});
}

// SANE with its "test" device only, set up in a folder of our own.
class SaneTestDevice : public ::testing::Test {
protected:
    void SetUp() override { UseSaneTestDevice(); }
};

TEST_F(SaneTestDevice, ListingSettingsScanModesAndCancel)
{
    auto scanner = MakeSaneScanner();
    const QStringList names = scanner->devices();
    // Has to stop the test here, since first() on an empty list is not allowed.
    ASSERT_GE(names.size(), 1) << "the SANE test backend is not installed";
    EXPECT_TRUE(names.first().startsWith(QStringLiteral("test:")));
    ScannerSettings s;
    QString error;
    ASSERT_TRUE(scanner->open(names.first(), &s, &error)) << error.toStdString();
    // What the device reports is what the window shows.
    ASSERT_TRUE(scanner->setOption(QStringLiteral("resolution"), 300, &error)) << error.toStdString();
    ASSERT_TRUE(scanner->setOption(QStringLiteral("mode"), QStringLiteral("Gray"), &error)) << error.toStdString();
    // Opening again fills the settings afresh from the device; the copy read before the two
    // changes would still hold the old values.
    ASSERT_TRUE(scanner->open(names.first(), &s, &error)) << error.toStdString();
    EXPECT_EQ(s.resolution, QStringLiteral("300"));
    EXPECT_EQ(s.currentMode, QStringLiteral("Gray"));
    EXPECT_TRUE(s.modes.contains(QStringLiteral("Color")));
    EXPECT_EQ(ScanModeCaption(QStringLiteral("Gray")), QStringLiteral("GrayScale"));
    EXPECT_EQ(ScanModeCaption(QStringLiteral("Color")), QStringLiteral("RGB"));
    EXPECT_EQ(ScanModeCaption(QStringLiteral("Lineart")), QStringLiteral("Black&White"));
    // A mode without a caption of its own gives an empty string.
    EXPECT_EQ(ScanModeCaption(QStringLiteral("Halftone")), QString());

    // 600 dpi over 20 x 30 mm: about 472 x 709 pixels; rows arrive before the end.
    std::atomic<bool> cancel{false};
    int calls = 0;
    QImage result;
    ASSERT_TRUE(scanner->scan(600, QStringLiteral("Color"), cancel, [&](const QImage&, int) { ++calls; }, &result, &error))
        << error.toStdString();
    EXPECT_NEAR(result.width(), 20 / 25.4 * 600, 2);
    EXPECT_NEAR(result.height(), 30 / 25.4 * 600, 2);
    EXPECT_GE(calls, 1);
    QImage gray;
    // The progress callback may be left empty. At 100 dpi, 20 mm is about 79 pixels.
    ASSERT_TRUE(scanner->scan(100, QStringLiteral("Gray"), cancel, {}, &gray, &error));
    EXPECT_NEAR(gray.width(), 20 / 25.4 * 100, 2);
    // Cancelled part-way: no picture, no error.
    error.clear();
    QImage none;
    // The callback raises the flag once more than 10 rows have arrived, so the scan stops part-way
    // and not before it starts. A cancel returns false like a failure, and only the empty error
    // text tells them apart.
    EXPECT_FALSE(scanner->scan(600, QStringLiteral("Color"), cancel,
                               [&](const QImage&, int rows) {
                                   if (rows > 10)
                                       cancel = true;
                               },
                               &none, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(none.isNull());
    // The device's own options include what the window sets.
    QStringList optionNames;
    // Asked after the cancelled scan, so the device must still answer at that point.
    for (const ScannerOption& o : scanner->options())
        optionNames << o.name;
    EXPECT_TRUE(optionNames.contains(QStringLiteral("resolution")));
}

TEST_F(SaneTestDevice, ScanWindow)
{
    MessageScript script;
    ScanDialog dialog;
    int taken = 0;
    QImage got;
    dialog.takeScan = [&](const QImage& img) {
        ++taken;
        got = img;
    };
    dialog.show();
    dialog.readDevices();
    ASSERT_GE(dialog.devices->count(), 1);
    // What the device reports (the first test already changed the device's settings).
    EXPECT_FALSE(dialog.resolution->text().isEmpty());
    EXPECT_TRUE(QStringList({"GrayScale", "RGB", "Black&White"}).contains(dialog.mode->currentText()));
    EXPECT_TRUE(dialog.scanButton->isEnabled());
    // "ОК" without a scan leaves the card's document as it was.
    dialog.onOk();
    EXPECT_EQ(taken, 0);
    // onOk() ended the dialog, so it is shown and its devices are read again before scanning.
    dialog.show();
    dialog.readDevices();
    // Text that is no whole number must be reported and must start no scan.
    dialog.resolution->setText(QStringLiteral("abc"));
    dialog.onScan();
    EXPECT_EQ(script.lastText(), QStringLiteral("\"abc\" не является целым числом"));
    dialog.resolution->setText(QStringLiteral("150"));
    // The list shows captions, so the colour mode is looked up as "RGB" and not under the device's
    // own name "Color".
    dialog.mode->setCurrentIndex(dialog.mode->findText(QStringLiteral("RGB")));
    dialog.onScan();
    ASSERT_FALSE(dialog.scanned().isNull());
    // 20 mm at 150 dpi is about 118 pixels, which shows that the typed resolution reached the
    // device.
    EXPECT_NEAR(dialog.scanned().width(), 20 / 25.4 * 150, 2);
    screenshot(dialog, "TForm27");
    dialog.onOk();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(got.size(), dialog.scanned().size());

    // No device at all.
    ScanDialog::scannerFactory() = [] {
        // Reports an empty device list; the other methods exist only because the interface demands
        // them, and each fails if called.
        struct NoDevice : DocumentScanner {
            QStringList devices() override { return {}; }
            bool open(const QString&, ScannerSettings*, QString*) override { return false; }
            QVector<ScannerOption> options() override { return {}; }
            bool setOption(const QString&, const QVariant&, QString*) override { return false; }
            bool scan(int, const QString&, const std::atomic<bool>&, const std::function<void(const QImage&, int)>&, QImage*,
                      QString*) override { return false; }
        };
        // The pointer is built as the base type because the lambda's return type is deduced from
        // it.
        return std::unique_ptr<DocumentScanner>(new NoDevice);
    };
    ScanDialog empty;
    empty.show();
    empty.readDevices();
    EXPECT_EQ(script.lastText(), QStringLiteral("Сканер не обнаружен!"));
    EXPECT_EQ(empty.result(), QDialog::Rejected);
    // The factory is shared by all scan dialogs, not owned by one, so the SANE scanner is put back
    // for whatever runs afterwards.
    ScanDialog::scannerFactory() = [] { return MakeSaneScanner(); };
}

} // namespace
