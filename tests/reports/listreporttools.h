#pragma once
// What the tests of the list reports share: the week's selection (every person and controller
// ticked), the run of a builder on the main connection, a grid column, and a prepared report's
// text as pdftotext reads it from the exported PDF.
#include "weekfixture.h"

#include "platform/report/preparedreport.h"
#include "platform/report/reportexport.h"
#include "reports/reportdispatcher.h"
#include "session/archivetables.h"
#include "session/dbconnections.h"
#include "support/childprogram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace listreports {

using namespace vessar::reports;
using namespace weekfixture;

inline ReportSelection WeekSelection(QDate from = kMonday, QDate to = kSunday)
{
    ReportSelection s;
    s.period = {from, "00", "00", to, "23", "59"};
    s.start = QDateTime(from, QTime(0, 0));
    s.end = QDateTime(to, QTime(23, 59, 59));
    const struct { qint64 id; const char* tab; const char* name; } people[] = {
        {kDay, "001", "Дневной Иван Иванович"},        {kNight, "002", "Ночной Пётр Петрович"},
        {kReverse, "003", "Обратный Олег Олегович"},    {kDouble, "004", "Двойнов Дмитрий Дмитриевич"},
        {kNoSchedule, "005", "Безграфиков Борис Борисович"}, {kGuest, "006", "Гостев Григорий Григорьевич"},
    };
    int row = 0;
    for (const auto& p : people) {
        QStringList cells(PeopleColumnCount);
        cells[PeopleId] = QString::number(p.id);
        cells[PeopleTabNumber] = QString::fromLatin1(p.tab);
        const QStringList parts = QString::fromUtf8(p.name).split(QLatin1Char(' '));
        cells[PeopleSurname] = parts[0];
        cells[PeopleFirstName] = parts[1];
        cells[PeoplePatronymic] = parts[2];
        cells[PeopleTick] = QStringLiteral("+");
        s.people << ReportPerson{cells, ++row};
    }
    s.peopleRows = int(s.people.size());
    s.controllerIds = {kCtrlA, kCtrlB, kCtrlC, kCtrlGone};
    return s;
}

// Only the people of these tab numbers stay ticked.
inline ReportSelection Only(ReportSelection s, const QStringList& tabs)
{
    QList<ReportPerson> kept;
    for (const ReportPerson& p : s.people)
        if (tabs.contains(p.tabNumber()))
            kept << p;
    s.people = kept;
    return s;
}

inline ReportResult RunBuilder(const std::function<ReportResult(ReportWork&)>& build, const ReportSelection& s)
{
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    ReportWork work{db, s, s.options.useArchive ? vessar::session::ReadArchiveTables(db) : QStringList(),
                    QDateTime(QDate(2030, 1, 1), QTime(0, 0)), {}};
    return build(work);
}

// A statement on the main connection (a test's own rows, removed again by the test).
inline void ExecMain(const QString& sql)
{
    vessar::session::pFIBDatabase1().exec(sql);
}

inline QList<QStringList> GridRows(const ResultGrid& g)
{
    QList<QStringList> out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.row(r);
    return out;
}

// mode: pdftotext's "-layout" (the text as the page shows it) or "-raw" (in reading order, as a
// program that reads turned labels would see it).
inline QString PdfText(const vessar::report::PreparedReport& prepared, const QString& mode = QStringLiteral("-layout"))
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("r.pdf");
    EXPECT_TRUE(vessar::report::ExportPdf(prepared, pdf).isEmpty());
    const testsupport::ChildRun run = testsupport::RunChild(QStringLiteral("pdftotext"), {mode, pdf, QStringLiteral("-")}, 30000);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return QString::fromUtf8(run.output);
}

// The lines of the text that hold `what`, blanks squeezed.
inline QStringList LinesWith(const QString& text, const QString& what)
{
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (l.contains(what))
            out << l.simplified();
    return out;
}

} // namespace listreports
