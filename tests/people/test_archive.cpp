// The archive of deleted people: the filter's conditions against a small archive (every typed or
// ticked value bound), the department limit and the purge of all three archive tables.
#include "registersuite.h"
#include "people/archivefilter.h"
#include "people/archiverestore.h"
#include "people/ui/archivefilterdialog.h"
#include "people/ui/archivemappingdialog.h"
#include "people/ui/archivesectionpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vessar::people;
using vessar::session::DbExec;
using vessar::session::DbScalar;
using vessar::ui::MessageScript;

namespace {

vessar::db::Session& Db()
{
    return vessar::session::pFIBDatabase1();
}

// Gives every test the same five archived people. OpenSession empties only FB_USR_DEL here, while
// the databases are shared by the whole suite, so a test that counts rows in another table clears
// that table first.
class Archive : public peopletest::RegisterSuite {
protected:
    void SetUp() override
    {
        OpenSession({"FB_USR_DEL"});
        // Inserts one archived person. The tab number is the id as text, which the restore tests
        // use to provoke a clash: person 2 holds tab number '2'. Position and department names are
        // the same for everybody, and DOLZ starts as 0.
        const auto row = [](qint64 id, const char* lname, const char* author, qint64 podr, const char* when) {
            DbExec(Db(), QStringLiteral("INSERT INTO FB_USR_DEL (ID,TABNUM,LNAME,DOLZTXT,PODRTXT,DELDATE,DELAUTHOR,DOLZ,PODR) "
                                        "VALUES (:id,:t,:l,'Слесарь','Цех',:w,:a,0,:p)"),
                   {{QStringLiteral("id"), id},
                    {QStringLiteral("t"), QString::number(id)},
                    {QStringLiteral("l"), lname ? QVariant(QString::fromUtf8(lname)) : QVariant()},
                    {QStringLiteral("a"), QString::fromLatin1(author)},
                    {QStringLiteral("p"), podr},
                    {QStringLiteral("w"), QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate)}});
        };
        row(1, "Иванов", "admin", 11, "2026-01-10T10:00:00");
        // Deleted one second before midnight, so a filter whose upper bound stopped at the start
        // of the last day would miss this person.
        row(2, "Петров", "kadry", 11, "2026-02-10T23:59:59");
        row(3, "Иваненко", "admin", 12, "2026-03-10T08:00:00");
        // The null pointer turns into an invalid QVariant, so this person is archived without a
        // surname.
        row(4, nullptr, "kadry", 12, "2026-03-11T08:00:00");
        row(5, "O'Brien", "boss", 13, "2026-03-12T08:00:00");
    }
    // Runs the filter the way the section does, conditions first and then the load, and returns
    // surnames in the order loaded. A missing surname becomes "-", so that person still takes a
    // visible place in the list. The comparisons are ordered; ids and deletion times both rise
    // from row 1 to row 5.
    static QStringList surnames(const ArchiveFilter& f, const QString& limit = {})
    {
        QStringList out;
        for (const ArchivedPerson& p : LoadArchive(Db(), BuildArchiveConditions(f, limit), 1, false))
            out << (p.lname.isEmpty() ? QStringLiteral("-") : p.lname);
        return out;
    }
};

TEST_F(Archive, FilterTable)
{
    const QStringList authors{QStringLiteral("admin"), QStringLiteral("boss"), QStringLiteral("kadry")};
    const auto surname = [](const QString& text) {
        ArchiveFilter f;
        f.bySurname = true;
        f.surname = text;
        return f;
    };
    ArchiveFilter allAuthors;
    allAuthors.byAuthor = true;
    allAuthors.authors = authors;
    allAuthors.ticked = authors;
    // The list of known authors stays while the ticks go. An author filter with nothing ticked is
    // expected to behave like no filter, not to hide everybody.
    ArchiveFilter noAuthor = allAuthors;
    noAuthor.ticked.clear();
    ArchiveFilter twoAuthors = allAuthors;
    twoAuthors.ticked = {QStringLiteral("boss"), QStringLiteral("kadry")};
    ArchiveFilter february;
    february.byTime = true;
    // Both ends fall on the same day, so only an upper bound covering that whole day finds the row
    // of 23:59:59.
    february.from = QDate(2026, 2, 10);
    february.to = QDate(2026, 2, 10);

    // In a surname pattern * stands for any run of characters, ? for one, ^ separates alternatives
    // and & joins terms that must all hold. "Ива*&*ов" keeps "Иванов", since "Иваненко" fails the
    // ending and "Петров" the beginning. "Пет*^Иване*" takes "Петров" and "Иваненко" but not
    // "Иванов", whose fifth letter is "о". A pattern made only of separators holds no term and so
    // limits nothing, whereas an empty pattern asks for people without a surname.
    const struct {
        const char* what;
        ArchiveFilter filter;
        QStringList expected;
    } cases[] = {
        {"no filter", ArchiveFilter{}, {"Иванов", "Петров", "Иваненко", "-", "O'Brien"}},
        {"every author ticked", allAuthors, {"Иванов", "Петров", "Иваненко", "-", "O'Brien"}},
        {"no author ticked", noAuthor, {"Иванов", "Петров", "Иваненко", "-", "O'Brien"}},
        {"two authors", twoAuthors, {"Петров", "-", "O'Brien"}},
        {"the whole last day", february, {"Петров"}},
        {"empty surname", surname(QString()), {"-"}},
        {"either stem", surname(QStringLiteral("Пет*^Иване*")), {"Петров", "Иваненко"}},
        {"both terms", surname(QStringLiteral("Ива*&*ов")), {"Иванов"}},
        {"one character", surname(QStringLiteral("Ивано?")), {"Иванов"}},
        {"a quote stays a value", surname(QStringLiteral("O'B*")), {"O'Brien"}},
        {"separators only", surname(QStringLiteral("^&^")), {"Иванов", "Петров", "Иваненко", "-", "O'Brien"}},
        {"an injection attempt", surname(QStringLiteral("x' OR 1=1 --")), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(surnames(c.filter), c.expected) << c.what;
}

TEST_F(Archive, DepartmentLimitAndPurge)
{
    EXPECT_EQ(surnames({}, QStringLiteral("11")), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")}));
    // A limit that is not an id matches nobody; it must not fall back to showing the whole
    // archive.
    EXPECT_TRUE(surnames({}, QStringLiteral("junk")).isEmpty());

    auto& image = vessar::session::pFIBDatabase2();
    DbExec(image, QStringLiteral("DELETE FROM UPH_DEL"));
    DbExec(image, QStringLiteral("DELETE FROM UDC_DEL"));
    // Only person 2 has image rows, so the totals over both tables can be compared with zero after
    // the purge. Neither count can be negative, so a zero sum means that both tables are empty.
    DbExec(image, QStringLiteral("INSERT INTO UPH_DEL (USERID) VALUES (2)"));
    DbExec(image, QStringLiteral("INSERT INTO UDC_DEL (USERID) VALUES (2)"));
    PurgeArchived(Db(), image, 2);
    EXPECT_EQ(DbScalar(image, QStringLiteral("SELECT COUNT(*) FROM UPH_DEL")).toInt()
                  + DbScalar(image, QStringLiteral("SELECT COUNT(*) FROM UDC_DEL")).toInt(),
              0);
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_USR_DEL WHERE ID=2")).toInt(), 0);
}

} // namespace

namespace {

TEST_F(Archive, RestoreBringsRowPhotoAndDocumentBackOrNamesTheTabHolder)
{
    auto& image = vessar::session::pFIBDatabase2();
    // All four image tables are emptied because the checks below count or read rows that an
    // earlier test could have left.
    for (const char* sql : {"DELETE FROM UPH_DEL", "DELETE FROM UDC_DEL", "DELETE FROM UPH", "DELETE FROM UDC"})
        DbExec(image, QString::fromLatin1(sql));
    // A leftover person with tab number '1' would make the first restore refuse.
    DbExec(Db(), QStringLiteral("DELETE FROM FB_USR"));
    DbExec(image, QStringLiteral("INSERT INTO UPH_DEL (USERID,PHOTO) VALUES (1,:p)"), {{QStringLiteral("p"), QByteArray("jpeg")}});
    DbExec(image, QStringLiteral("INSERT INTO UDC_DEL (USERID) VALUES (1)"));

    const RestoreOutcome done = RestoreArchived(Db(), image, 1, 0, 0);
    EXPECT_TRUE(done.restored);
    // The archived row has department 11, so finding PODR=0 shows that the old department is not
    // carried over when zeros are passed.
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT LNAME FROM FB_USR WHERE ID=1 AND PODR=0 AND TABNUM='1'")).toString(),
              QStringLiteral("Иванов"));
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_USR_DEL WHERE ID=1")).toInt(), 0);
    EXPECT_EQ(DbScalar(image, QStringLiteral("SELECT PHOTO FROM UPH WHERE USERID=1")).toByteArray(), QByteArray("jpeg"));
    EXPECT_EQ(DbScalar(image, QStringLiteral("SELECT COUNT(*) FROM UDC WHERE USERID=1")).toInt(), 1);
    EXPECT_EQ(DbScalar(image, QStringLiteral("SELECT COUNT(*) FROM UPH_DEL")).toInt(), 0);

    // Another current person holds tab number 2: nothing moves and the holder is named.
    DbExec(Db(), QStringLiteral("INSERT INTO FB_USR (ID,TABNUM,LNAME,FNAME) VALUES (99,'2','Сидоров','Илья')"));
    // The tab number '2' belongs to person 99, a different id, and that is what makes this a
    // conflict.
    const RestoreOutcome refused = RestoreArchived(Db(), image, 2, 0, 0);
    EXPECT_FALSE(refused.restored);
    EXPECT_EQ(refused.tabnumHolder, QStringLiteral("Сидоров Илья"));
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_USR_DEL WHERE ID=2")).toInt(), 1);

    // A half-done restore (the person already back, the archive row left) is finished by a retry.
    DbExec(Db(), QStringLiteral("INSERT INTO FB_USR (ID,TABNUM,LNAME) VALUES (3,'3','Иваненко')"));
    // Here the tab number '3' is held by the same id, so it is no conflict. The retry must not
    // insert a second row, only remove what is left in the archive.
    EXPECT_TRUE(RestoreArchived(Db(), image, 3, 0, 0).restored);
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_USR WHERE ID=3")).toInt(), 1);
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_USR_DEL WHERE ID=3")).toInt(), 0);
}

} // namespace

namespace {

TEST_F(Archive, SectionRestoresMappingOnceAndPurges)
{
    using vessar::ui::Button;
    auto& image = vessar::session::pFIBDatabase2();
    DbExec(Db(), QStringLiteral("DELETE FROM FB_USR"));
    DbExec(Db(), QStringLiteral("DELETE FROM FB_DOL"));
    // The only position in the directory is 500, so the id 77 given to three people below resolves
    // to nothing and has to be mapped.
    DbExec(Db(), QStringLiteral("INSERT INTO FB_DOL (ID,NAME) VALUES (500,'Мастер')"));
    // People 1-3 had the deleted position 77; 4 keeps its department 12 which is gone too.
    DbExec(Db(), QStringLiteral("UPDATE FB_USR_DEL SET DOLZ=77 WHERE ID IN (1,2,3)"));
    DbExec(Db(), QStringLiteral("INSERT INTO FB_USR (ID,TABNUM,LNAME,FNAME) VALUES (99,'5','Сидоров','Илья')"));

    ArchiveSectionPanel panel;
    panel.resize(1200, 600);
    panel.show();
    panel.loadList();
    EXPECT_EQ(panel.footer->text(), QStringLiteral("Показано пользователей: <b>5</b>"));
    int asked = 0;
    QStringList askedFor;
    // Takes the place of the mapping dialog. The pair is the chosen id and whether to reuse the
    // answer for the same lost value: positions get 500 and are remembered, departments get 0 and
    // are not.
    panel.askMapping = [&](bool department, const QString& name) {
        ++asked;
        askedFor << name;
        return department ? std::pair<qint64, bool>{0, false} : std::pair<qint64, bool>{500, true};
    };
    MessageScript script;
    // Nobody ticked: each action says so and changes nothing.
    panel.tickAll(false);
    panel.onRestore();
    EXPECT_EQ(script.lastText(), QStringLiteral("Отметьте в списке пользователей, которых нужно восстановить."));
    panel.onPurge();
    EXPECT_EQ(script.lastText(), QStringLiteral("Отметьте в списке пользователей, которых нужно удалить."));
    EXPECT_EQ(panel.list->DataRowCount(), 5);
    script.clear();

    panel.tickAll(true);
    // The answer is queued beforehand because the question is asked inside onRestore.
    script.answer(Button::Yes);
    panel.onRestore();
    EXPECT_EQ(script.records().front().text, QStringLiteral("Вы действительно хотите восстановить отмеченных (5) пользователей?"));
    // The position is asked once for three people; the department of every person whose
    // department is gone is asked (no memory ticked).
    EXPECT_EQ(askedFor.count(QStringLiteral("Слесарь")), 1);
    // People 1, 2 and 3 get the mapped position; person 4 had none and returns without one.
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_USR WHERE DOLZ=500")).toInt(), 3);
    EXPECT_EQ(DbScalar(Db(), QStringLiteral("SELECT COUNT(*) FROM FB_USR WHERE PODR<>0")).toInt(), 0);
    // O'Brien (tab number 5) stays archived; the holder is named.
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("Сидоров Илья"))) << script.lastText().toStdString();
    // Four of the five were restored, and the refused one keeps its row in the list.
    EXPECT_EQ(panel.list->DataRowCount(), 1);

    DbExec(image, QStringLiteral("INSERT INTO UPH_DEL (USERID) VALUES (5)"));
    panel.tickAll(true);
    script.answer(Button::Yes);
    panel.onPurge();
    // The purge shows a closing message after its question, so the question is the last record but
    // one.
    EXPECT_EQ(script.records()[script.records().size() - 2].text,
              QStringLiteral("Вы действительно хотите удалить отмеченных (1) пользователей без возможности восстановления?"));
    EXPECT_EQ(panel.list->DataRowCount(), 0);
    EXPECT_EQ(DbScalar(image, QStringLiteral("SELECT COUNT(*) FROM UPH_DEL WHERE USERID=5")).toInt(), 0);
}

// Zero is the dialog's answer for "none" in both modes. It is returned when nothing has been
// picked, when the organisation's root is picked, and for the first entry of the position list.
TEST_F(Archive, MappingDialogRootGivesNoDepartment)
{
    DbExec(Db(), QStringLiteral("DELETE FROM FB_POD"));
    DbExec(Db(), QStringLiteral("INSERT INTO FB_POD (ID,PARENT,NAME) VALUES (21,1001,'Цех')"));
    ArchiveMappingDialog dialog;
    dialog.prepare(true, QStringLiteral("Старый цех"));
    EXPECT_EQ(dialog.chosenId(), 0);
    dialog.departments->setCurrentItem(dialog.departments->topLevelItem(0));
    EXPECT_EQ(dialog.chosenId(), 0);
    dialog.departments->setCurrentItem(dialog.departments->topLevelItem(0)->child(0));
    EXPECT_EQ(dialog.chosenId(), 21);
    // The same dialog is prepared again for positions, so department 21 picked above must not leak
    // into the new answer.
    dialog.prepare(false, QStringLiteral("Слесарь"));
    EXPECT_EQ(dialog.positions->currentText(), QStringLiteral("восстановить без должности"));
    EXPECT_EQ(dialog.chosenId(), 0);
}

} // namespace
