/*
 * Works out which persons and guest keys belong on one fingerprint reader, then empties the reader
 * and writes them to it. PlanReaderLoad gathers the entries from the database, attaches the stored
 * prints and lets MarkLoadEntries choose which ones load; RunReaderLoad takes the finished plan to
 * the device object or to the bulk tables. Planning touches no reader and writing touches no
 * database, so the plan is what links the two halves. An entry that cannot be written is logged
 * and skipped while the rest go on, so the outcome Done can come with fewer entries loaded than
 * planned.
 */
#include "biometrics/readerload.h"

#include "biometrics/bulkreaderlibrary.h"
#include "biometrics/readerdevice.h"
#include "biometrics/readerrecords.h"
#include "platform/db/db.h"

#include <QHash>
#include <QSet>

namespace vessar::biometrics {

using vessar::db::Params;

namespace {

// The schemes of every existing controller the reader is bound to.
const char* const kReaderSchemes =
    "SELECT o.ob FROM fb_odo2 o JOIN smartec_dvs s ON s.dvs=o.kont JOIN fb_dvs d ON d.id=s.dvs "
    "WHERE s.rd1=:ra OR s.rd2=:rb";

// Bulk readers keep larger key numbers only cut: the card field holds 24 bits.
constexpr quint64 kBulkKeyLimit = 16777216ull;

// Every other entry with the same key is loaded already: finger 1 = -10.
void markSameKey(QVector<LoadEntry>& entries, const QHash<QString, QVector<int>>& byKey, int self)
{
    // For an entry without prints, -10 lies below the -9 limit tested in MarkLoadEntries and
    // differs from -100, so neither branch there picks it up. A guest key whose number was already
    // loaded for a person loses its -100 this way and is not written twice.
    for (int j : byKey.value(entries[self].key))
        if (j != self)
            entries[j].finger1 = -10;
}

QString loadedEntryLine(const LoadEntry& e)
{
    return e.guestKey ? QStringLiteral("Гостевой ключ ") + e.key + QStringLiteral(" загружен.")
                      : QStringLiteral("Пользователь ") + e.userId + QStringLiteral(" загружен.");
}

QString notLoadedLine(const LoadEntry& e, const QString& why)
{
    return (e.guestKey ? QStringLiteral("Гостевой ключ ") + e.key : QStringLiteral("Пользователь ") + e.userId) +
           QStringLiteral(" не загружен. ") + why;
}

QString loadEndLine(int loaded, int count)
{
    // A gap between the two numbers is the count of entries that were skipped, each with its own
    // log line.
    return QStringLiteral("Окончание загрузки. Загружено пользователей ") + QString::number(loaded) + QStringLiteral(" из ") +
           QString::number(count);
}

LoadResult loadThroughDevice(const LoadPlan& plan, const LoadReader& reader, ReaderDevice& dev, const LoadProgress& p)
{
    LoadResult res;
    if (!dev.connectNet(reader.server, reader.port)) {
        p.log(QStringLiteral("ОШИБКА: Не удается подключиться к считывателю."));
        dev.disconnect();
        res.outcome = LoadOutcome::NotConnected;
        return res;
    }
    // Connected from here on: the destructor closes the connection on each later return, including
    // the two early ones for the PIN width and the failed clearing.
    struct Disconnect {
        ReaderDevice& d;
        ~Disconnect() { d.disconnect(); }
    } closeAtEnd{dev};
    const QString width = dev.getOption(QStringLiteral("~PIN2Width")).value_or(QString());
    // The width must be at least 9. An option that could not be read gives an empty text, which
    // toInt turns into 0, so it is refused as well. The check stands before the clearing so that a
    // reader refused here keeps the users it has.
    if (width.trimmed().toInt() <= 8) {
        p.log(QStringLiteral("ОШИБКА: PINWidth=") + width + QStringLiteral(". Настройте считыватель."));
        res.outcome = LoadOutcome::PinWidth;
        return res;
    }
    p.log(QStringLiteral("Очищаем память считывателя."));
    if (!dev.clearData(ReaderDevice::kAllUserData)) {
        p.log(QStringLiteral("ОШИБКА: Не удалось очистить память считывателя."));
        res.outcome = LoadOutcome::ClearFailed;
        return res;
    }
    p.log(QStringLiteral("Начинаем загрузку пользователей."));
    dev.enableDevice(false);
    for (const LoadEntry& e : plan.entries) {
        if (!e.load)
            continue;
        // Called before any check can skip the entry, so the steps add up to the maximum given to
        // start, which is plan.toLoad.
        p.step();
        bool ok = false;
        // On this kind of reader the user number is the key itself, while the eight digits of the
        // person's id go in as the name. The templates below are stored under the same key text.
        const quint64 user = e.key.toULongLong(&ok);
        // The reader's user number is 32 bits wide: a larger key would be stored cut, as another key.
        if (!ok || user > kMaxReaderUserNumber) {
            p.log(QStringLiteral("Пользователь ") + e.userId + QStringLiteral(" не загружен. Ключ слишком большой."));
            continue;
        }
        const bool prints = !e.templ1.isEmpty();
        // setUserInfo takes no card, so the card number is handed over just before it. In mode 0 a
        // person with prints gets card "0"; a person without prints gets the key even then, having
        // nothing else to be recognised by.
        dev.setStrCardNumber(prints && reader.mode == 0 ? QStringLiteral("0") : e.key);
        if (!dev.setUserInfo(static_cast<quint32>(user), ReaderPin(e.userId))) {
            p.log(QStringLiteral("Пользователь ") + e.userId + QStringLiteral(" не загружен. 2"));
            continue;
        }
        if (prints) {
            // Each template must be stored: a failed first one is not hidden by a good second one.
            const bool first = dev.setTemplate(e.key, e.finger1, e.templ1);
            const bool second = e.templ2.isEmpty() || dev.setTemplate(e.key, e.finger2, e.templ2);
            if (!(first && second)) {
                p.log(QStringLiteral("Пользователь ") + e.userId + QStringLiteral(" не загружен. 1"));
                continue;
            }
        }
        p.log(QStringLiteral("Пользователь ") + e.userId + QStringLiteral(" загружен."));
        ++res.loaded;
    }
    dev.refresh();
    // Undoes the disabling before the loop. The loop leaves entries with continue and never
    // returns, so this line is reached however many of them failed.
    dev.enableDevice(true);
    p.log(loadEndLine(res.loaded, plan.toLoad));
    return res;
}

LoadResult loadThroughBulk(const LoadPlan& plan, const LoadReader& reader, BulkReaderLibrary& lib, const LoadProgress& p)
{
    LoadResult res;
    void* h = lib.connect(reader.server, reader.port);
    if (!h) {
        p.log(QStringLiteral("ОШИБКА: Не удается подключиться к считывателю."));
        res.outcome = LoadOutcome::NotConnected;
        return res;
    }
    p.log(QStringLiteral("Очищаем память считывателя."));
    for (const QString& table : BulkTables())
        lib.deleteDeviceData(h, table, QString());
    p.log(QStringLiteral("Начинаем загрузку пользователей."));
    lib.setDeviceParam(h, DoorVerifyParam(reader.mode));

    // The reader knows a person by eight digits of the id only: two holders sharing them would
    // overwrite each other, so neither is written and both are named.
    QHash<QString, QStringList> holders;
    // Collects the distinct ids behind each eight-digit number before anything is written. For
    // example 1000012345678 and 2000012345678 both give 12345678, so that list gets two ids and
    // both are refused below. The contains test keeps an id that occurs twice from clashing with
    // itself.
    for (const LoadEntry& e : plan.entries)
        if (e.load && !holders[ReaderPin(e.userId)].contains(e.userId))
            holders[ReaderPin(e.userId)] << e.userId;

    for (const LoadEntry& e : plan.entries) {
        if (!e.load)
            continue;
        p.step();
        const QString pin = ReaderPin(e.userId);
        const QStringList& same = holders[pin];
        if (same.size() > 1) {
            QStringList others = same;
            others.removeAll(e.userId);
            p.log(notLoadedLine(e, QStringLiteral("Номер на считывателе ") + pin + QStringLiteral(" совпадает с ") + others.join(QStringLiteral(", ")) +
                                   QLatin1Char('.')));
            continue;
        }
        bool ok = false;
        const quint64 key = e.key.toULongLong(&ok);
        // The largest key that passes is 16777215; 16777216 would need a 25th bit.
        if (!ok || key >= kBulkKeyLimit) {
            p.log(notLoadedLine(e, QStringLiteral("Ключ слишком большой.")));
            continue;
        }
        if (lib.setDeviceData(h, QStringLiteral("user"), UserRecord(pin, e.key)) != 0) {
            p.log(notLoadedLine(e, QStringLiteral("[user]")));
            continue;
        }
        if (lib.setDeviceData(h, QStringLiteral("userauthorize"), AuthorizeRecord(pin)) != 0) {
            p.log(notLoadedLine(e, QStringLiteral("[userauthorize]")));
            continue;
        }
        if (!e.templ1.isEmpty()) {
            // The second template is sent only after the first was stored. One failure makes the
            // whole entry count as not loaded, though the user and userauthorize records written
            // above stay on the reader.
            const bool stored = lib.setDeviceData(h, QStringLiteral("templatev10"), TemplateRecord(pin, e.finger1, e.templ1)) == 0 &&
                                (e.templ2.isEmpty() ||
                                 lib.setDeviceData(h, QStringLiteral("templatev10"), TemplateRecord(pin, e.finger2, e.templ2)) == 0);
            p.log(QStringLiteral("Отпечатки для пользователя ") + e.userId +
                  (stored ? QStringLiteral(" загружены.") : QStringLiteral(" не загружены.")));
            if (stored)
                ++res.loaded;
            continue;
        }
        p.log(loadedEntryLine(e));
        ++res.loaded;
    }
    lib.disconnect(h);
    p.log(loadEndLine(res.loaded, plan.toLoad));
    return res;
}

} // namespace

// Goes through the list once and counts the entries it sets to load. An entry with prints loads
// whatever the options say, one without prints needs withoutPrints, and a guest key loads while
// its finger1 is still -100. Order matters: persons must stand before guest keys, so that a
// person's key has already marked the guest entry with the same number when the loop gets there.
int MarkLoadEntries(QVector<LoadEntry>& entries, const LoadOptions& options)
{
    int count = 0;
    QHash<QString, QVector<int>> byKey;
    for (int i = 0; i < entries.size(); ++i)
        byKey[entries[i].key].push_back(i);
    for (int i = 0; i < entries.size(); ++i) {
        LoadEntry& e = entries[i];
        if (!e.templ1.isEmpty()) {
            e.load = true;
            ++count;
            markSameKey(entries, byKey, i);
        } else if (e.finger1 >= -9) {
            if (options.withoutPrints) {
                e.load = true;
                ++count;
                markSameKey(entries, byKey, i);
            }
        } else if (e.finger1 == -100) {
            e.load = true;
            ++count;
        }
    }
    return count;
}

LoadPlan PlanReaderLoad(vessar::db::Session& db, qint64 readerId, const LoadOptions& options)
{
    LoadPlan plan;
    const Params rd{{QStringLiteral("ra"), readerId}, {QStringLiteral("rb"), readerId}};
    const auto ctl = db.query(QStringLiteral("SELECT s.dvs FROM smartec_dvs s JOIN fb_dvs d ON d.id=s.dvs WHERE s.rd1=:ra OR s.rd2=:rb"), rd);
    for (const auto& row : ctl.rows)
        plan.controllers << row.value(0).toString();
    plan.bound = !plan.controllers.isEmpty();
    // An unbound reader gives an empty plan with toLoad 0; the bound flag tells this apart from a
    // bound reader that nobody may use.
    if (!plan.bound)
        return plan;

    // Persons: the key that belongs to the access row (same access number); the lowest access
    // number first, so each person is loaded with one key.
    QHash<QString, int> entryOf;
    // One statement joining the bound controllers' schemes with the access rows and their keys; the
    // access-number match stays out of the join condition so the holder index serves the join.
    db.queryEach(QStringLiteral("SELECT t.userid, k.id FROM fb_odo2 o JOIN smartec_dvs s ON s.dvs=o.kont JOIN fb_dvs d ON d.id=s.dvs "
                                "JOIN fb_tdg t ON t.td=o.ob JOIN fb_key k ON k.guid=t.userid "
                                "WHERE (s.rd1=:ra OR s.rd2=:rb) AND (k.dn=t.flag1 OR (k.dn IS NULL AND t.flag1 IS NULL)) "
                                "ORDER BY t.userid, k.dn"),
                 rd, [&](const vessar::db::Row& row) {
                     const QString user = QString::number(row.value(0).toLongLong());
                     if (!entryOf.contains(user)) {
                         // The size before push_back is the index of the new entry. An index is
                         // kept instead of a pointer because the vector may move its elements as
                         // it grows.
                         entryOf.insert(user, plan.entries.size());
                         LoadEntry e;
                         e.userId = user;
                         e.key = QString::number(row.value(1).toLongLong());
                         plan.entries.push_back(e);
                     }
                     return true;
                 });
    if (options.guestKeys) {
        db.queryEach(QStringLiteral("SELECT id FROM fb_key WHERE flag3=1 AND odo IN (") + QLatin1String(kReaderSchemes) +
                         QStringLiteral(") ORDER BY id"),
                     rd, [&](const vessar::db::Row& row) {
                         LoadEntry e;
                         e.key = QString::number(row.value(0).toLongLong());
                         e.userId = GuestKeyId(e.key);
                         // templ1 stays empty for a guest key, so the marking reaches the test for
                         // -100. Guest entries are not put in entryOf, so the prints read below
                         // cannot be attached to them.
                         e.finger1 = -100;
                         e.guestKey = true;
                         plan.entries.push_back(e);
                         return true;
                     });
    }
    if (!entryOf.isEmpty()) {
        QSet<QString> seen;
        // Reads the prints of all persons in one statement and drops those not in the plan through
        // the hash, instead of running a query per person.
        db.queryEach(QStringLiteral("SELECT usr,fpr,fdx FROM smartec_usr ORDER BY usr"), {}, [&](const vessar::db::Row& row) {
            const QString user = QString::number(row.value(0).toLongLong());
            const auto it = entryOf.constFind(user);
            if (it == entryOf.constEnd())
                return true;
            LoadEntry& e = plan.entries[*it];
            // The first row of a person fills the first template, a later one the second; a third
            // row would replace the second.
            if (!seen.contains(user)) {
                seen.insert(user);
                e.templ1 = row.value(1).toString();
                e.finger1 = row.value(2).toInt();
            } else {
                e.templ2 = row.value(1).toString();
                e.finger2 = row.value(2).toInt();
            }
            return true;
        });
    }
    // Runs last because it needs the prints in place and the persons ahead of the guest keys.
    plan.toLoad = MarkLoadEntries(plan.entries, options);
    return plan;
}

LoadResult RunReaderLoad(const LoadPlan& plan, const LoadReader& reader, ReaderDevice* device, BulkReaderLibrary* bulk,
                         const QString& libraryPath, const LoadProgress& progress)
{
    // Returns before any connection is made, so with an empty plan the reader is not cleared and
    // keeps what it holds.
    if (plan.toLoad == 0) {
        progress.log(QStringLiteral("Отсутствуют пользователи для загрузки в данный считыватель."));
        return {LoadOutcome::NothingToLoad, 0};
    }
    progress.log(QStringLiteral("Необходимо загрузить пользователей: ") + QString::number(plan.toLoad));
    progress.start(plan.toLoad);
    progress.log(QStringLiteral("Подключаемся к считывателю."));
    // Only the object for the reader's kind is dereferenced: device must not be null for an OV9
    // reader, bulk must not be null for the others.
    if (reader.ov9)
        return loadThroughDevice(plan, reader, *device, progress);
    // The library is loaded on first use. If that fails, the reader has not been contacted yet and
    // its memory is unchanged.
    if (!bulk->isLoaded() && !bulk->LoadPullSdk(libraryPath))
        return {LoadOutcome::LibraryMissing, 0};
    return loadThroughBulk(plan, reader, *bulk, progress);
}

} // namespace vessar::biometrics
