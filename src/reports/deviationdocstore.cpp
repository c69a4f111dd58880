/*
 * Reads and writes the deviation documents (fb_do) and their types (fb_dot) with SQL on the
 * session it is given. The list goes from DeviationDocsListQuery, which builds the statement,
 * through ReadDeviationDocs, which reorders each row into grid cells, to LoadDeviationDocs, which
 * collects them. Adding and saving a document share FieldParams; neither checks the fields, so
 * DeviationDocProblem has to be asked first. Adding or deleting a type first counts conflicts in
 * the same transaction that writes.
 */
#include "reports/deviationdocstore.h"

#include "platform/db/russianorder.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/text/storabletext.h"
#include "platform/text/timeidsource.h"
#include "reports/log.h"

namespace vessar::reports {

using vessar::db::NullableText;
using vessar::db::Params;
using vessar::db::Session;

namespace {

// Firebird takes at most 1500 values in one IN list: longer limits are split into several.
constexpr int kIdsPerList = 1000;

QString Text(const QVariant& v)
{
    return NullableText(v);
}

QString DateText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString TimeText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// The values shared by INSERT and UPDATE; the caller adds id. The active flag is left out: a new
// document gets 1 in the INSERT text, and saving leaves the stored flag alone. dcdate and dauthor
// are overwritten at each save, so they tell of the last change.
Params FieldParams(const DeviationDocFields& f, const QString& author, const QDateTime& now)
{
    return Params{{QStringLiteral("dnum"), f.number},
                  {QStringLiteral("dcdate"), now},
                  {QStringLiteral("dauthor"), author},
                  {QStringLiteral("dtype"), f.type},
                  {QStringLiteral("dusr"), f.person},
                  {QStringLiteral("dusrs"), f.personText},
                  {QStringLiteral("dcom"), f.comment},
                  {QStringLiteral("ddop"), f.extra},
                  {QStringLiteral("dd1"), f.start},
                  {QStringLiteral("dd2"), f.end},
                  {QStringLiteral("ddays"), f.days},
                  {QStringLiteral("flag1"), f.minutes}};
}

} // namespace

QString DeviationTypeEntry(const DeviationType& type)
{
    return type.name + QStringLiteral(" (") + type.index + QLatin1Char(')');
}

QVector<DeviationType> LoadDeviationTypes(Session& db)
{
    QVector<DeviationType> out;
    const auto r = db.query(QStringLiteral("SELECT id,name,st,flag1 FROM fb_dot ORDER BY %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))));
    for (const auto& row : r.rows)
        out.push_back({row.value(0).toLongLong(), Text(row.value(1)), Text(row.value(2)), row.value(3).toInt()});
    return out;
}

DeviationDocsQuery DeviationDocsListQuery(const QString& departmentFilter)
{
    DeviationDocsQuery q;
    // ReadDeviationDocs reads these columns by position, so a column put in the middle would shift
    // the ones after it. The left joins keep a document whose person or type no longer exists.
    q.sql = QStringLiteral(
        "SELECT a.id,a.dnum,a.dcdate,a.dauthor,a.dcom,a.ddop,a.dd1,a.dd2,a.ddays,a.dact,b.lname,b.fname,b.sname,"
        "c.name,c.st,a.flag1,a.dtype,a.dusr,b.podr FROM fb_do a left join fb_usr b  on (b.id=a.dusr) "
        "left join fb_dot c  on (c.id=a.dtype)");
    // A filter of blanks only counts as no limit.
    if (!departmentFilter.trimmed().isEmpty()) {
        // The limit is made of the ids read as numbers, each bound as a parameter.
        const QVector<qint64> ids = vessar::mainwindow::DepartmentIdsOf(departmentFilter);
        QStringList lists;
        // 2500 ids give three lists of 1000, 1000 and 500. j runs on across the lists, so the
        // parameter names d0 to d2499 do not repeat and no list overwrites another's values.
        for (int i = 0; i < ids.size(); i += kIdsPerList) {
            QStringList names;
            for (int j = i; j < std::min<int>(i + kIdsPerList, ids.size()); ++j) {
                const QString name = QStringLiteral("d") + QString::number(j);
                names << QLatin1Char(':') + name;
                q.params.set(name, ids[j]);
            }
            lists << QStringLiteral("b.podr in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        // A limit without one readable id must match nothing; leaving the condition out would list
        // every document.
        q.sql += lists.isEmpty() ? QStringLiteral(" WHERE 1=0")
                                 : QStringLiteral(" WHERE (") + lists.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    q.sql += QStringLiteral(" ORDER BY a.dd1 desc");
    return q;
}

void ReadDeviationDocs(Session& db, const QString& departmentFilter, const std::function<void(QStringList&&)>& onRow)
{
    const DeviationDocsQuery q = DeviationDocsListQuery(departmentFilter);
    db.queryEach(q.sql, q.params, [&](const vessar::db::Row& r) {
        QStringList cells;
        cells.reserve(DocColumnCount);
        // The order follows DeviationDocColumn, while the numbers are positions in the SELECT: the
        // first cell, DocTypeIndex, takes c.st at 14, and DocId takes a.id at 0. The enum, the
        // SELECT and this list have to change together.
        cells << Text(r.value(14)) << Text(r.value(1)) << Text(r.value(10)) << Text(r.value(11)) << Text(r.value(12))
              << DateText(r.value(6)) << DateText(r.value(7)) << Text(r.value(8)) << Text(r.value(5))
              << Text(r.value(4)) << TimeText(r.value(2)) << Text(r.value(3))
              << (r.value(9).toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0")) << Text(r.value(0))
              << Text(r.value(13)) << Text(r.value(15)) << Text(r.value(16)) << Text(r.value(17)) << Text(r.value(18));
        onRow(std::move(cells));
        return true;
    });
}

QVector<QStringList> LoadDeviationDocs(Session& db, const QString& departmentFilter)
{
    QVector<QStringList> rows;
    // Holds the whole list in memory, unlike ReadDeviationDocs, which hands on one row at a time.
    ReadDeviationDocs(db, departmentFilter, [&](QStringList&& cells) { rows.push_back(std::move(cells)); });
    return rows;
}

QString DeviationDocProblem(const DeviationDocFields& fields)
{
    // The checks stop at the first problem, so the text names one even when several fields are
    // wrong.
    if (fields.type == 0)
        return QStringLiteral("Укажите тип документа");
    if (fields.person == 0 || fields.personText.trimmed().isEmpty())
        return QStringLiteral("Выберите сотрудника");
    return vessar::text::StorableTextsError({{fields.number, QStringLiteral("Номер документа"), 100},
                                             {fields.extra, QStringLiteral("Дополнительно"), 255},
                                             {fields.comment, QStringLiteral("Комментарий"), 4000}});
}

qint64 AddDeviationDoc(Session& db, const DeviationDocFields& fields, const QString& author, const QDateTime& now)
{
    // The id is made here and not by the database, so it is known without reading the row back.
    const qint64 id = vessar::text::MakeTimeId().toLongLong();
    Params p = FieldParams(fields, author, now);
    p.set(QStringLiteral("id"), id);
    db.exec(QStringLiteral("INSERT INTO fb_do (id,dnum,dcdate,dauthor,dtype,dusr,dusrs,dcom,ddop,dd1,dd2,ddays,dact, flag1) "
                           "VALUES (:id,:dnum,:dcdate,:dauthor,:dtype,:dusr,:dusrs,:dcom,:ddop,:dd1,:dd2,:ddays,1,:flag1)"),
            p);
    qCDebug(lcReports) << "deviation document added" << id;
    return id;
}

bool SaveDeviationDoc(Session& db, qint64 id, const DeviationDocFields& fields, const QString& author, const QDateTime& now)
{
    Params p = FieldParams(fields, author, now);
    p.set(QStringLiteral("id"), id);
    // The count of changed rows tells whether the document still exists, so no query is needed
    // beforehand.
    return db.exec(QStringLiteral("UPDATE fb_do SET dnum=:dnum,dcdate=:dcdate,dauthor=:dauthor,dtype=:dtype,dusr=:dusr,"
                                  "dusrs=:dusrs,dcom=:dcom,ddop=:ddop,dd1=:dd1,dd2=:dd2,ddays=:ddays,flag1=:flag1 WHERE id=:id"),
                   p)
        > 0;
}

bool SetDeviationDocActive(Session& db, qint64 id, bool active)
{
    // Only dact changes; the document's author and change time stay as they were.
    return db.exec(QStringLiteral("UPDATE fb_do SET dact=:dact WHERE id=:id"),
                   {{QStringLiteral("dact"), active ? 1 : 0}, {QStringLiteral("id"), id}})
        > 0;
}

bool DeleteDeviationDoc(Session& db, qint64 id)
{
    return db.exec(QStringLiteral("DELETE FROM fb_do WHERE id=:id"), {{QStringLiteral("id"), id}}) > 0;
}

QString TypeAddRefusal(TypeAddOutcome outcome)
{
    switch (outcome) {
    case TypeAddOutcome::Incomplete:
        return QStringLiteral("Укажите наименованием и индекс.");
    case TypeAddOutcome::Duplicate:
        return QStringLiteral("Тип документа с таким наименованием или индексом уже существует.");
    case TypeAddOutcome::Added:
        // Added is no refusal and leaves the switch for the empty text.
        break;
    }
    return {};
}

TypeAddOutcome AddDeviationType(Session& db, const QString& name, const QString& index, int rule, qint64* newId)
{
    if (name.isEmpty() || index.isEmpty())
        return TypeAddOutcome::Incomplete;
    // Runs before the transaction opens, so a text that throws leaves nothing to undo.
    vessar::text::RequireStorableTexts(
        {{name, QStringLiteral("Наименование"), 255}, {index, QStringLiteral("Индекс"), 2}});
    // The check and the insert share one transaction; the Duplicate return leaves it uncommitted,
    // with nothing written.
    vessar::db::Transaction tr(db);
    // Name and index each have to be unique: a type with an unused name is still refused when its
    // index is taken.
    const qint64 same = db.scalar(QStringLiteral("SELECT count(id) FROM fb_dot WHERE name=:name OR st=:st"),
                                  {{QStringLiteral("name"), name}, {QStringLiteral("st"), index}}, 0)
                            .toLongLong();
    if (same > 0)
        return TypeAddOutcome::Duplicate;
    const qint64 id = vessar::text::MakeTimeId().toLongLong();
    db.exec(QStringLiteral("INSERT INTO fb_dot (id,name,st,flag1) VALUES (:id,:name,:st,:flag1)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("st"), index},
             {QStringLiteral("flag1"), rule}});
    tr.commit();
    // Set only after the commit, so a failure up to that point leaves the caller's variable as it
    // was.
    if (newId)
        *newId = id;
    return TypeAddOutcome::Added;
}

QString TypeInUseRefusal()
{
    return QStringLiteral("Данный тип уже используется в документах. Удаление невозможно.");
}

TypeDeleteOutcome DeleteDeviationType(Session& db, qint64 id)
{
    vessar::db::Transaction tr(db);
    // Inactive documents count too, since dact is not looked at: a document switched off still
    // holds on to its type.
    const qint64 used = db.scalar(QStringLiteral("SELECT count(id) FROM fb_do WHERE dtype=:id"),
                                  {{QStringLiteral("id"), id}}, 0)
                            .toLongLong();
    if (used > 0)
        return TypeDeleteOutcome::InUse;
    // Zero deleted rows mean that the type was already gone, which is reported as Missing and not
    // as an error.
    const long long gone = db.exec(QStringLiteral("DELETE FROM fb_dot WHERE id=:id"), {{QStringLiteral("id"), id}});
    tr.commit();
    return gone > 0 ? TypeDeleteOutcome::Deleted : TypeDeleteOutcome::Missing;
}

} // namespace vessar::reports
