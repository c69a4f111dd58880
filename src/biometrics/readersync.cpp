/*
 * Brings one person up to date on all the readers in the database. PlanPersonSync collects the
 * prints, the key and the readers the person may use, or sets a refusal text; RunPersonSync then
 * visits each reader in turn. On each one the person's old data is deleted first and written again
 * only where access still exists, so the same run both grants and withdraws access. A reader that
 * cannot be reached is logged and the run goes on with the next.
 */
#include "biometrics/readersync.h"

#include "biometrics/bulkreaderlibrary.h"
#include "biometrics/readerdevice.h"
#include "biometrics/readerrecords.h"
#include "platform/db/db.h"

namespace vessar::biometrics {

using vessar::db::Params;

namespace {

// The largest key allowed, 24 bits all set, is the same limit as for bulk readers in the full
// load. It is applied before the readers are read, so it holds for OV9 readers too.
constexpr quint64 kSyncKeyLimit = 16777215ull;

void syncThroughDevice(const SyncPlan& plan, const SyncReader& reader, ReaderDevice& dev,
                       const std::function<void(const QString&)>& log)
{
    if (!dev.connectNet(reader.server, reader.port)) {
        log(QStringLiteral("] Ошибка подключения"));
        return;
    }
    // The cast cannot cut the key as long as the plan carries no refusal, since PlanPersonSync
    // refuses keys above 16777215.
    const auto user = static_cast<quint32>(plan.key.toULongLong());
    dev.enableDevice(false);
    // Done whether or not the person may use this reader: for someone who lost access this
    // deletion is the whole job. The default backup number removes all enrolment data of the user.
    dev.deleteEnrollData(user);
    dev.refresh();
    log(QStringLiteral("] FPR= ") + plan.templ1);
    bool ok = true;
    // Someone without prints is not written back to this kind of reader. In that case ok stays
    // true and the sync is logged as done.
    if (!plan.templ1.isEmpty() && plan.readerSet.contains(reader.id)) {
        dev.enableDevice(false);
        // Flag 1 stores the key as the card number, flags 0 and 2 store "0"; with another value
        // the card number is not set at all. It comes before setUserInfo, which takes no card
        // itself.
        if (reader.flag == 1) {
            log(QStringLiteral("] SetStrCardNumber ") + plan.key);
            dev.setStrCardNumber(plan.key);
        } else if (reader.flag == 0 || reader.flag == 2) {
            log(QStringLiteral("] SetStrCardNumber 0"));
            dev.setStrCardNumber(QStringLiteral("0"));
        }
        const QString pin = ReaderPin(plan.personId);
        log(QStringLiteral("] SetUserInfo (") + pin + QLatin1Char(')'));
        if (!dev.setUserInfo(user, pin)) {
            ok = false;
        } else {
            // Every template must be stored; a failed first one is not hidden by the second.
            const bool first = dev.setTemplate(plan.key, plan.finger1, plan.templ1);
            const bool second = plan.templ2.isEmpty() || dev.setTemplate(plan.key, plan.finger2, plan.templ2);
            ok = first && second;
        }
    }
    log(ok ? QStringLiteral("] Выполнено") : QStringLiteral("] Ошибка загрузки данных в считыватель"));
    // The reader was disabled above: it must pass people again once the writes are done.
    dev.refresh();
    dev.enableDevice(true);
    dev.disconnect();
}

void syncThroughBulk(const SyncPlan& plan, const SyncReader& reader, BulkReaderLibrary& lib,
                     const std::function<void(const QString&)>& log)
{
    void* h = lib.connect(reader.server, reader.port);
    if (!h) {
        log(QStringLiteral("] Ошибка подключения"));
        return;
    }
    const QString pin = ReaderPin(plan.personId);
    // Deletes by the eight-digit number, not by the full id, so anyone sharing these digits would
    // be removed too. PlanPersonSync refuses such a person beforehand.
    for (const QString& table : {QStringLiteral("user"), QStringLiteral("userauthorize"), QStringLiteral("templatev10")})
        lib.deleteDeviceData(h, table, PinFilter(pin));
    // Unlike on the device object, a person without prints is still written here, with the user
    // and userauthorize records alone.
    if (plan.readerSet.contains(reader.id)) {
        if (lib.setDeviceData(h, QStringLiteral("user"), UserRecord(pin, plan.key)) != 0) {
            log(QStringLiteral("] Ошибка загрузки данных в считыватель [user]"));
        } else if (lib.setDeviceData(h, QStringLiteral("userauthorize"), AuthorizeRecord(pin)) != 0) {
            log(QStringLiteral("] Ошибка загрузки данных в считыватель [userauthorize]"));
        } else {
            // Each template is logged and stored on its own, so a failure of the first does not
            // keep the second from being tried.
            auto put = [&](const QString& label, int finger, const QString& templ) {
                log(label + templ);
                const bool ok = lib.setDeviceData(h, QStringLiteral("templatev10"), TemplateRecord(pin, finger, templ)) == 0;
                log(ok ? QStringLiteral("] Успешно") : QStringLiteral("] Ошибка загрузки"));
            };
            if (!plan.templ1.isEmpty())
                put(QStringLiteral("] FPR1="), plan.finger1, plan.templ1);
            if (!plan.templ2.isEmpty())
                put(QStringLiteral("] FPR2="), plan.finger2, plan.templ2);
        }
    }
    lib.disconnect(h);
}

} // namespace

SyncPlan PlanPersonSync(vessar::db::Session& db, const QString& personId)
{
    SyncPlan plan;
    plan.personId = personId;
    const Params user{{QStringLiteral("u"), personId.toLongLong()}};
    const auto prints = db.query(QStringLiteral("SELECT fpr,fdx FROM smartec_usr WHERE usr=:u"), user);
    for (int i = 0; i < prints.size(); ++i) {
        // The first row fills the first template and a later row the second, as in the full load.
        if (i == 0) {
            plan.templ1 = prints.value(i, 0).toString();
            plan.finger1 = prints.value(i, 1).toInt();
        } else {
            plan.templ2 = prints.value(i, 0).toString();
            plan.finger2 = prints.value(i, 1).toInt();
        }
    }
    const auto keys = db.query(QStringLiteral("SELECT id FROM fb_key WHERE guid=:u AND (flag2 IS NULL OR flag2=0) "
                                              "AND (flag3 IS NULL OR flag3=0) AND (dn IS NULL OR dn<>2) ORDER BY id"),
                               user);
    if (keys.isEmpty()) {
        plan.refusal = QStringLiteral("Ошибка. За пользователем не закреплен ключ.");
        return plan;
    }
    // The rows are ordered by id, so the lowest of the matching keys is used.
    plan.key = QString::number(keys.value(0, 0).toLongLong());
    bool ok = false;
    // The conversion on the left sets ok before the right side reads it. A negative id fails to
    // convert, returns 0 and is caught by !ok.
    if (plan.key.toULongLong(&ok) > kSyncKeyLimit || !ok) {
        plan.refusal = QStringLiteral("Ошибка. Ключ слишком большой.");
        return plan;
    }
    const auto set = db.query(QStringLiteral("SELECT s.rd1,s.rd2 FROM fb_tdg t JOIN fb_odo2 o ON o.ob=t.td "
                                             "JOIN smartec_dvs s ON s.dvs=o.kont "
                                             "WHERE t.userid=:u AND (t.flag1 IS NULL OR t.flag1<>2) AND s.rd1 IS NOT NULL"),
                              user);
    for (const auto& row : set.rows)
        for (int c = 0; c < 2; ++c)
            if (row.value(c).toLongLong() > 0)
                plan.readerSet.insert(row.value(c).toLongLong());
    const auto rds = db.query(QStringLiteral("SELECT id,name,server,port,flag,ov9 FROM smartec_rds ORDER BY id"));
    bool bulkReaders = false;
    for (const auto& row : rds.rows) {
        SyncReader r{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                     row.value(3).isNull() ? 4370 : row.value(3).toInt(), row.value(4).toInt(), row.value(5).toInt() != 0};
        bulkReaders = bulkReaders || !r.ov9;
        plan.readers.push_back(r);
    }
    // Bulk-table readers know a person by eight digits of the id: another holder of the same
    // digits would be overwritten or deleted there.
    if (bulkReaders && personId.size() == 13) {
        const auto clash = db.query(QStringLiteral("SELECT FIRST 1 id,lname,fname FROM fb_usr WHERE id<>:u AND "
                                                   "id BETWEEN 1000000000000 AND 9999999999999 AND MOD(id,100000000)=:pin"),
                                    Params{{QStringLiteral("u"), personId.toLongLong()}, {QStringLiteral("pin"), ReaderPin(personId).toLongLong()}});
        if (!clash.isEmpty()) {
            plan.refusal = QStringLiteral("Ошибка. Номер пользователя на считывателе совпадает с номером пользователя ") +
                           (clash.value(0, 1).toString() + QLatin1Char(' ') + clash.value(0, 2).toString()).trimmed() + QStringLiteral(" (") +
                           QString::number(clash.value(0, 0).toLongLong()) + QStringLiteral(").");
            return plan;
        }
        // A guest key sits on a bulk-table reader under the last eight digits of its number (the
        // full load writes it so): deleting the person's records there would delete the guest.
        const auto guest = db.query(QStringLiteral("SELECT FIRST 1 id FROM fb_key WHERE flag3=1 AND "
                                                   "id BETWEEN 0 AND 9999999999999 AND MOD(id,100000000)=:pin ORDER BY id"),
                                    Params{{QStringLiteral("pin"), ReaderPin(personId).toLongLong()}});
        if (!guest.isEmpty())
            plan.refusal = QStringLiteral("Ошибка. Номер пользователя на считывателе совпадает с номером гостевого ключа ") +
                           QString::number(guest.value(0, 0).toLongLong()) + QLatin1Char('.');
    }
    return plan;
}

// The caller must check plan.refusal first, as it is not looked at here: a plan refused because of
// shared digits already has its readers filled in and would be carried out. Done means that the
// loop came to its end, while failures on single readers appear only in the log.
SyncOutcome RunPersonSync(const SyncPlan& plan, ReaderDevice* device, BulkReaderLibrary* bulk, const QString& libraryPath,
                          const std::function<void(const QString&)>& log)
{
    log(QStringLiteral("] Начинаем синхронизацию."));
    for (const SyncReader& r : plan.readers) {
        log(QStringLiteral("] Синхронизируем со считывателем: ") + r.name);
        if (r.ov9) {
            syncThroughDevice(plan, r, *device, log);
            continue;
        }
        // Leaves the loop at once. Readers earlier in the list are already synchronized by then,
        // the later ones are untouched.
        if (!bulk->isLoaded() && !bulk->LoadPullSdk(libraryPath))
            return SyncOutcome::LibraryMissing;
        syncThroughBulk(plan, r, *bulk, log);
    }
    log(QStringLiteral("] Синхронизация завершена."));
    return SyncOutcome::Done;
}

} // namespace vessar::biometrics
