/*
 * Numbers guests, inserts them into fb_usr and turns a table row into the texts of a pass. Cloning
 * and batch adding share one insert statement and take each number from NextGuestNumber inside
 * their own transaction, just before the insert. Database errors are caught there, logged and
 * handed back as operator text in the outcome, with the identifiers and numbers of the undone work
 * cleared.
 */
#include "people/guests.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "people/userstablequeries.h"
#include "platform/text/timeidsource.h"

namespace vessar::people {

using vessar::db::Params;
using vessar::db::Session;

// For 5 March 2024 this gives "240305-". Month and day are padded to two digits because the mask
// in NextGuestNumber expects exactly two characters for the day.
QString GuestNumberPrefix(const QDate& day)
{
    return QString::number(day.year() - 2000) + QStringLiteral("%1%2-").arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.day(), 2, 10, QLatin1Char('0'));
}

// The count only proposes a number; the loop settles it. With seven guests counted in March 2024
// the proposal for the 5th is 240305-8, and if that is taken, 240305-9 is tried next.
QString NextGuestNumber(Session& main, const QDate& day, bool countWithB)
{
    const QString month = QString::number(day.year() - 2000) + QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0'));
    QString sql = QStringLiteral("SELECT count(tabnum) FROM fb_usr WHERE guest=1 AND tabnum LIKE :mask");
    if (!countWithB)
        sql += QStringLiteral(" AND tabnum NOT LIKE '%Б%'");
    // The two underscores stand for any day, so "2403__-%" counts the whole month and N does not
    // restart daily.
    qlonglong n = main.scalar(sql, Params{{QStringLiteral("mask"), month + QStringLiteral("__-%")}}, 0).toLongLong() + 1;
    const QString prefix = GuestNumberPrefix(day);
    // This check has no guest condition, so a number held by any person in the table is skipped.
    while (main.scalar(QStringLiteral("SELECT count(*) FROM fb_usr WHERE tabnum=:t"),
                       Params{{QStringLiteral("t"), prefix + QString::number(n)}}, 0)
               .toInt()
           > 0)
        ++n;
    return prefix + QString::number(n);
}

namespace {

constexpr char kGuestInsert[] = "INSERT INTO fb_usr (id,tabnum,lname,fname,sname,dolz,podr,dop1,dop2,dop3,dop4,guest) VALUES "
                                "(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11)";

// An empty or blank id cell becomes "0"; other ids lose their surrounding blanks.
QString idOrZero(const QString& id)
{
    return id.trimmed().isEmpty() ? QStringLiteral("0") : id.trimmed();
}

// An empty function falls back to the time-based id, so callers may pass none.
QString makeId(const std::function<QString()>& newId)
{
    return newId ? newId() : vessar::text::MakeTimeId();
}

} // namespace

// Returns either an error or the new id with one number. Absent cells of a short row read as empty
// texts, and absent ids become "0".
GuestOutcome CloneGuest(Session& main, const QStringList& row, const QDate& day, const std::function<QString()>& newId)
{
    GuestOutcome out;
    if (row.value(ColGuest) == QLatin1String("0")) {
        out.error = QStringLiteral("Можно клонировать только гостей!");
        return out;
    }
    try {
        vessar::db::Transaction tx(main);
        const QString number = NextGuestNumber(main, day, false);
        out.personId = makeId(newId);
        main.exec(QString::fromUtf8(kGuestInsert),
                  Params{{QStringLiteral("v0"), out.personId},
                         {QStringLiteral("v1"), number},
                         {QStringLiteral("v2"), row.value(ColSurname)},
                         {QStringLiteral("v3"), row.value(ColFirstName)},
                         {QStringLiteral("v4"), row.value(ColPatronymic)},
                         {QStringLiteral("v5"), idOrZero(row.value(ColPositionId))},
                         {QStringLiteral("v6"), idOrZero(row.value(ColDepartmentId))},
                         {QStringLiteral("v7"), row.value(ColDop1)},
                         {QStringLiteral("v8"), row.value(ColDop1 + 1)},
                         {QStringLiteral("v9"), row.value(ColDop1 + 2)},
                         {QStringLiteral("v10"), row.value(ColDop1 + 3)},
                         {QStringLiteral("v11"), 1}});
        tx.commit();
        // Added only after the commit, so a failed clone reports no number.
        out.numbers << number;
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "guest not cloned:" << e.message();
        // The id was set before the insert, so it must be cleared when no such person was stored.
        out.personId.clear();
        out.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Гость не клонирован"));
    }
    return out;
}

// Both ids are checked before the transaction opens. A count of zero or less inserts nothing and
// returns no numbers and no error.
GuestOutcome AddGuestBatch(Session& main, int count, const QString& positionId, const QString& departmentId,
                           const QString& category, const QDate& day, const std::function<QString()>& newId)
{
    GuestOutcome out;
    if (positionId.isEmpty() || departmentId.isEmpty()) {
        out.error = QStringLiteral("Выберите, пожалуйста, организацию и должность.");
        return out;
    }
    try {
        // All or none: a failure in the middle leaves no numbered guest without its pass.
        vessar::db::Transaction tx(main);
        for (int i = 0; i < count; ++i) {
            // Asked anew for each guest: the rows already inserted in this transaction are counted
            // too, so the numbers move on by themselves.
            const QString number = NextGuestNumber(main, day, true);
            main.exec(QString::fromUtf8(kGuestInsert),
                      Params{{QStringLiteral("v0"), makeId(newId)},
                             {QStringLiteral("v1"), number},
                             {QStringLiteral("v2"), QString()},
                             {QStringLiteral("v3"), QString()},
                             {QStringLiteral("v4"), QString()},
                             {QStringLiteral("v5"), positionId},
                             {QStringLiteral("v6"), departmentId},
                             {QStringLiteral("v7"), QString()},
                             {QStringLiteral("v8"), QString()},
                             {QStringLiteral("v9"), category},
                             {QStringLiteral("v10"), QString()},
                             {QStringLiteral("v11"), 1}});
            out.numbers << number;
        }
        tx.commit();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "guest batch not added:" << e.message();
        // Numbers were collected before the commit, so all of them are dropped with the batch.
        out.numbers.clear();
        out.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Гости не добавлены"));
    }
    return out;
}

// The values are matched to GuestPass by position, so reordering its fields would silently swap
// texts. Property 1 becomes the document, property 2 the vehicle, property 3 the letter and
// property 4 the request; the department is printed as the organisation.
GuestPass GuestPassOfRow(const QStringList& row)
{
    const QString blank = QStringLiteral(" ");
    QString name = row.value(ColSurname) + blank + row.value(ColFirstName) + blank + row.value(ColPatronymic);
    // The letter alone gets no leading blank: paintPart tests it for emptiness to choose the
    // default letter, and a blank would defeat that test.
    return {blank + row.value(ColTabNumber), blank + name,
            blank + row.value(ColDop1),      blank + row.value(ColDepartment),
            blank + row.value(ColDop1 + 1),  row.value(ColDop1 + 2),
            blank + row.value(ColDop1 + 3)};
}

} // namespace vessar::people
