// Saving what another workstation deleted meanwhile: the save of a time mode, a yearly schedule,
// an access scheme or a passage zone whose row is gone is refused with a message naming it and
// leaves no orphan row, no queue entry and no journal row; the scheme checks made when a
// controller was attached run again inside the save.
#include "access/access.h"
#include "access/accessrefusal.h"

#include "session/sessionstate.h"
#include "accessdb.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace vessar::access;
using vessar::db::Session;

namespace {

class DeletedMeanwhileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        s.open(accessDb().mainParams());
        clearAccessTables(s);
        for (const char* t : {"fb_odo", "fb_odo2", "fb_gzn", "fb_gzn2", "fb_dvs"})
            s.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        for (const char* id : {"0000AA000001", "0000AA000002"})
            s.exec(QStringLiteral("INSERT INTO fb_dvs (id,name,stat,vtype,kcap,tpn,rel) VALUES (:id,:id2,0,0,1000,0,0)"),
                   {{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("id2"), QLatin1String(id)}});
    }
    int count(const char* sql) { return s.scalar(QString::fromUtf8(sql)).toInt(); }
    // What another workstation leaves: the row gone, and nothing written here since.
    void otherWorkstationDeletes(const char* table, qint64 id)
    {
        Session other;
        other.open(accessDb().mainParams());
        other.exec(QStringLiteral("delete from %1 where id=:id").arg(QLatin1String(table)), {{QStringLiteral("id"), id}});
        s.exec(QStringLiteral("delete from fb_upd"));
        s.exec(QStringLiteral("delete from fb_SYL"));
    }
    QString refusal(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const AccessRefusal& e) {
            return e.message();
        }
        return {};
    }
    void expectNothingWritten()
    {
        EXPECT_EQ(count("select count(*) from fb_upd"), 0) << "no queue entry";
        EXPECT_EQ(count("select count(*) from fb_SYL"), 0) << "no journal row";
    }

    Session s;
};

} // namespace

TEST_F(DeletedMeanwhileTest, TimeModeAndSchedule)
{
    const qint64 mode = AddTimeMode(s, QStringLiteral("Дневной"));
    otherWorkstationDeletes("fb_trg", mode);
    EXPECT_EQ(refusal([&] {
                  SaveTimeMode(s, mode, QStringLiteral("Дневной 2"), QStringLiteral("clRed"), {{1, {480, 1020}}},
                               QStringLiteral("Дневной"));
              }),
              QStringLiteral("Временной режим \"Дневной\" удален на другом рабочем месте. Изменения не сохранены."));
    EXPECT_EQ(count("select count(*) from fb_tin"), 0);
    expectNothingWritten();

    const qint64 live = AddTimeMode(s, QStringLiteral("Живой"));
    SaveTimeMode(s, live, QStringLiteral("Живой"), QStringLiteral("clRed"), {{2, {480, 1020}}}, QStringLiteral("Живой"));
    const qint64 graf = AddSchedule(s, QStringLiteral("Пятидневка"), 2025);
    otherWorkstationDeletes("fb_gra", graf);
    EXPECT_EQ(refusal([&] { SaveSchedule(s, graf, 2025, {{QDate(2025, 1, 9), live}}, {true, true}); }),
              QStringLiteral("График удален на другом рабочем месте. Изменения не сохранены."));
    EXPECT_EQ(count("select count(*) from fb_gra2"), 0);
    expectNothingWritten();
}

TEST_F(DeletedMeanwhileTest, SchemeAndZone)
{
    const qint64 scheme = AddScheme(s, QStringLiteral("Офис"), {}, std::nullopt);
    otherWorkstationDeletes("fb_odo", scheme);
    EXPECT_EQ(refusal([&] {
                  SaveScheme(s, scheme, QStringLiteral("Офис"), true, false, {QStringLiteral("0000AA000001")},
                             QStringLiteral("Офис"), false);
              }),
              QStringLiteral("Схема доступа \"Офис\" удалена на другом рабочем месте. Изменения не сохранены."));
    EXPECT_EQ(count("select count(*) from fb_odo2"), 0);
    EXPECT_EQ(count("select count(*) from fb_dvs where rel<>0"), 0) << "no controller sent for a full load";
    expectNothingWritten();

    const qint64 zone = AddZone(s, QStringLiteral("Проходная"), {});
    otherWorkstationDeletes("fb_gzn", zone);
    EXPECT_EQ(refusal([&] {
                  SaveZone(s, zone, QStringLiteral("Проходная"), {QStringLiteral("0000AA000001"), QStringLiteral("0000AA000002")},
                           QStringLiteral("Проходная"));
              }),
              QStringLiteral("Зона прохода \"Проходная\" удалена на другом рабочем месте. Изменения не сохранены."));
    EXPECT_EQ(count("select count(*) from fb_gzn2"), 0);
    expectNothingWritten();
}

// A person given another scheme of the controller after it was attached here would hold the
// controller twice: the save sees it.
TEST_F(DeletedMeanwhileTest, SchemeChecksRunInsideTheSave)
{
    const qint64 office = AddScheme(s, QStringLiteral("Офис"), {}, std::nullopt);
    const qint64 store = AddScheme(s, QStringLiteral("Склад"), {}, std::nullopt);
    SaveScheme(s, store, QStringLiteral("Склад"), false, false, {QStringLiteral("0000AA000001")}, QStringLiteral("Склад"), false);
    s.exec(QStringLiteral("insert into fb_tdg (userid,td,flag1) values (5,:td,1)"), {{QStringLiteral("td"), office}});
    // Attached while person 5 held only "Офис" ...
    EXPECT_TRUE(CheckAttach(s, office, SchemeController{QStringLiteral("0000AA000001"), QStringLiteral("К1"), 1000}, {},
                            [](const QString&) { return true; }));
    // ... then given "Склад" on another workstation before the save.
    s.exec(QStringLiteral("insert into fb_tdg (userid,td,flag1) values (5,:td,2)"), {{QStringLiteral("td"), store}});
    s.exec(QStringLiteral("delete from fb_SYL"));
    s.exec(QStringLiteral("update fb_dvs set rel=0"));
    EXPECT_EQ(refusal([&] {
                  SaveScheme(s, office, QStringLiteral("Офис"), false, false, {QStringLiteral("0000AA000001")},
                             QStringLiteral("Офис"), false);
              }),
              SchemeIntersectionText());
    EXPECT_EQ(count("select count(*) from fb_odo2 where ob<>0 and kont='0000AA000001'"), 1) << "only Склад's row";
    EXPECT_EQ(count("select count(*) from fb_dvs where rel<>0"), 0);
    expectNothingWritten();

    // The controller tab: a set of schemes one person holds two of is refused inside the save.
    EXPECT_EQ(refusal([&] { SaveControllerSchemes(s, QStringLiteral("0000AA000002"), QStringLiteral("К2"), {office, store}); }),
              SchemeIntersectionText());
    EXPECT_EQ(count("select count(*) from fb_odo2 where kont='0000AA000002'"), 0);
}

// The controller tab's save with a ticked scheme another workstation deleted: refused naming it,
// no orphan controller row, no journal row, no full load.
TEST_F(DeletedMeanwhileTest, ControllerTabSaveOfADeletedScheme)
{
    const qint64 office = AddScheme(s, QStringLiteral("Офис"), {}, std::nullopt);
    const qint64 store = AddScheme(s, QStringLiteral("Склад"), {}, std::nullopt);
    SaveControllerSchemes(s, QStringLiteral("0000AA000001"), QStringLiteral("К1"), {office}, {QStringLiteral("Офис")});
    s.exec(QStringLiteral("update fb_dvs set rel=0"));
    otherWorkstationDeletes("fb_odo", store);
    EXPECT_EQ(refusal([&] {
                  SaveControllerSchemes(s, QStringLiteral("0000AA000001"), QStringLiteral("К1"), {office, store},
                                        {QStringLiteral("Офис"), QStringLiteral("Склад")});
              }),
              QStringLiteral("Схема доступа \"Склад\" удалена на другом рабочем месте. Изменения не сохранены."));
    EXPECT_EQ(count("select count(*) from fb_odo2 where kont='0000AA000001'"), 1) << "only Офис's row, as before";
    EXPECT_EQ(count("select count(*) from fb_odo2 where ob not in (select id from fb_odo)"), 0) << "no orphan row";
    EXPECT_EQ(count("select count(*) from fb_dvs where rel<>0"), 0) << "no full load";
    expectNothingWritten();
}

// Deleting a time mode or a zone another workstation already deleted says it is gone and journals
// and queues nothing.
TEST_F(DeletedMeanwhileTest, DeletingWhatIsAlreadyDeleted)
{
    const qint64 mode = AddTimeMode(s, QStringLiteral("Ночной"));
    otherWorkstationDeletes("fb_trg", mode);
    EXPECT_EQ(refusal([&] { DeleteTimeMode(s, mode, QStringLiteral("Ночной")); }),
              QStringLiteral("Временной режим \"Ночной\" уже удален на другом рабочем месте."));
    expectNothingWritten();

    const qint64 zone = AddZone(s, QStringLiteral("Проходная"), {});
    SaveZone(s, zone, QStringLiteral("Проходная"), {QStringLiteral("0000AA000001"), QStringLiteral("0000AA000002")},
             QStringLiteral("Проходная"));
    otherWorkstationDeletes("fb_gzn", zone);
    EXPECT_EQ(refusal([&] { DeleteZone(s, zone, QStringLiteral("Проходная")); }),
              QStringLiteral("Зона прохода \"Проходная\" уже удалена на другом рабочем месте."));
    expectNothingWritten();
}

// Deleting an access scheme, an access yearly schedule (with a code that would be queued for the
// controllers) or a report schedule another workstation already deleted: the refusal says it is
// gone and asks for the list to be read again; nothing is journalled or queued.
TEST_F(DeletedMeanwhileTest, DeletingASchemeOrAScheduleAlreadyDeleted)
{
    const auto gone = [](const std::function<void()>& work) -> QString {
        try {
            work();
        } catch (const AccessRecordGone& e) {
            return e.message();
        }
        return {};
    };
    const qint64 scheme = AddScheme(s, QStringLiteral("Офис"), {}, std::nullopt);
    otherWorkstationDeletes("fb_odo", scheme);
    EXPECT_EQ(gone([&] { DeleteScheme(s, scheme, QStringLiteral("Офис")); }),
              QStringLiteral("Схема доступа \"Офис\" уже удалена на другом рабочем месте."));
    expectNothingWritten();

    const int year = QDate::currentDate().year();
    const qint64 graf = AddSchedule(s, QStringLiteral("Пятидневка"), year);
    ASSERT_GT(s.scalar(QStringLiteral("select id2 from fb_gra where id=:id"), {{QStringLiteral("id"), graf}}).toInt(), 0);
    otherWorkstationDeletes("fb_gra", graf);
    EXPECT_EQ(gone([&] { DeleteSchedule(s, graf, QStringLiteral("Пятидневка"), year, year); }),
              QStringLiteral("График \"Пятидневка\" уже удален на другом рабочем месте."));
    expectNothingWritten();
    // A past year's schedule skips the holders' check: the row's check stands alone there.
    const qint64 old = AddSchedule(s, QStringLiteral("Старый"), year - 1);
    otherWorkstationDeletes("fb_gra", old);
    EXPECT_EQ(gone([&] { DeleteSchedule(s, old, QStringLiteral("Старый"), year - 1, year); }),
              QStringLiteral("График \"Старый\" уже удален на другом рабочем месте."));
    expectNothingWritten();

    const qint64 report = AddSchedule(s, QStringLiteral("Отчетный"), year, ReportScheduleTables());
    otherWorkstationDeletes("fb_gra_r", report);
    EXPECT_EQ(gone([&] { DeleteSchedule(s, report, QStringLiteral("Отчетный"), year, year, ReportScheduleTables()); }),
              QStringLiteral("График \"Отчетный\" уже удален на другом рабочем месте."));
    expectNothingWritten();

    // One still there is deleted as before, with its journal row.
    const qint64 live = AddScheme(s, QStringLiteral("Склад"), {}, std::nullopt);
    s.exec(QStringLiteral("delete from fb_SYL"));
    DeleteScheme(s, live, QStringLiteral("Склад"));
    EXPECT_EQ(count("select count(*) from fb_odo"), 0);
    EXPECT_EQ(count("select count(*) from fb_SYL"), 1);
}
