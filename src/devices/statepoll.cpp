/*
 * Reads controller states from the database and turns them into view decisions. PollControllers
 * and PollPlanControllers share toStates, which relies on the column order id, stat, ctr. The
 * decision functions are pure: they take the current view state as arguments and return what
 * should change. PollLivePlan joins the two halves through the shared planIconHooks object, which
 * must be filled before a tick does anything.
 */
#include "devices/statepoll.h"

#include "devices/controllers.h"
#include "session/dbconnections.h"
#include "platform/db/russianorder.h"

using vessar::db::Params;
using vessar::db::Result;
using vessar::db::Session;
using vessar::session::DbQuery;

namespace vessar::devices {

namespace {

QVector<PolledState> toStates(const Result& r)
{
    QVector<PolledState> out;
    out.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        out << PolledState{r.value(i, 0).toString(), r.value(i, 1).toInt(), r.value(i, 2).toInt()};
    return out;
}

} // namespace

QVector<PolledState> PollControllers(Session& session, const QStringList& ids)
{
    // An empty list would give "IN ()", which is not valid SQL.
    if (ids.isEmpty())
        return {};
    QStringList marks;
    Params p;
    for (int i = 0; i < ids.size(); ++i) {
        // Each id gets its own numbered parameter: two ids give "IN (:i0,:i1)" with i0 and i1
        // bound.
        const QString name = QStringLiteral("i%1").arg(i);
        marks << QLatin1Char(':') + name;
        p.set(name, ids.at(i));
    }
    return toStates(DbQuery(session,
        QStringLiteral("SELECT id,stat,ctr FROM fb_dvs WHERE id IN (") + marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER by %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))),
        p));
}

QVector<PolledState> PollPlanControllers(Session& session, int planIndex)
{
    // The name condition drops plan entries whose controller has no fb_dvs row, since the left
    // join leaves their b.name null.
    return toStates(DbQuery(session, QStringLiteral(
        "SELECT a.id,b.stat,b.ctr FROM fb_pld a LEFT JOIN fb_dvs b ON (b.id=a.id) WHERE b.name is not null and a.plan_id=:plan"),
        {{QStringLiteral("plan"), planIndex}}));
}

PageAction PageActionForState(const QString& id, int stat, bool panel11Shown)
{
    // CAN controllers get an action on every call, whatever Panel11 shows; the others get one only
    // when the panel does not match the state yet.
    if (IsCanController(id))
        return stat == 5 ? PageAction::CanOnline : PageAction::CanOffline;
    if (stat >= 0 && stat <= 2)
        return panel11Shown ? PageAction::EnablePages : PageAction::None;
    return panel11Shown ? PageAction::None : PageAction::DisablePages;
}

std::optional<PlanIconChange> PlanIconDecision(const QString& id, int stat, int ctr, const QString& currentWord)
{
    // Only the low byte of ctr counts: bit 0 is guard, bit 1 sound, bits 3 to 7 alarm. State 0
    // with ctr 0x09 gives "image_lib_sec_alarm" and the word "controlsec". With 0x0B alarm still
    // wins over sound.
    const int bits = stat == 3 ? 0 : (ctr & 0xFF);
    const bool guard = bits & 0x01;
    const bool alarm = bits & 0xF8;
    const bool sound = bits & 0x02;
    auto guarded = [&](const char* base, const char* word) -> std::optional<PlanIconChange> {
        const QString b = QString::fromLatin1(base);
        if (guard) {
            // The guarded pictures follow the inputs on every tick.
            const QString pic = alarm ? b + QStringLiteral("_sec_alarm")
                                      : sound ? (stat == 0 ? QStringLiteral("Image_lib_sec_sound") : b + QStringLiteral("_sec_sound"))
                                              : b + QStringLiteral("_sec");
            return PlanIconChange{pic, QString::fromLatin1(word) + QStringLiteral("sec")};
        }
        // When guarding ends, the word is still "controlsec", which differs from "control", so the
        // plain picture is restored once and then left alone.
        if (currentWord == QLatin1String(word))
            return std::nullopt;
        return PlanIconChange{stat == 0 ? QStringLiteral("Image_lib") : b, QString::fromLatin1(word)};
    };
    switch (stat) {
    case 0: return guarded("image_lib", "control");
    case 1: return guarded("image_lib_open", "open");
    case 2: return guarded("image_lib_close", "close");
    case 5:
        if (currentWord == QLatin1String("active"))
            return std::nullopt;
        return PlanIconChange{QStringLiteral("image_can"), QStringLiteral("active")};
    default:
        // An empty word marks an icon already shown as disconnected, so its picture is set only on
        // the first such tick.
        if (currentWord.isEmpty())
            return std::nullopt;
        return PlanIconChange{IsCanController(id) ? QStringLiteral("image_can_disconnect") : QStringLiteral("image_lib_out"),
                              QString()};
    }
}

std::pair<int, int> RowsInView(int topRow, int clientHeight, int headerHeight, int rowHeight, int lastRow)
{
    if (rowHeight <= 0 || topRow < 1)
        return {1, 0};
    // With top row 5, client height 400, header 20 and row height 20 this is 5 + 19 + 1 = 25; the
    // extra row covers one only partly visible. A lastRow of 10 cuts it to 10.
    const int last = std::min(lastRow, topRow + (clientHeight - headerHeight) / rowHeight + 1);
    return {topRow, last};
}

PlanIconHooks& planIconHooks()
{
    static PlanIconHooks hooks;
    return hooks;
}

bool PollLivePlan(Session& session)
{
    PlanIconHooks& h = planIconHooks();
    // Every hook is tested before the first call, because calling an empty std::function throws.
    if (!h.activePlanTag || !h.activePlanIndex || !h.iconWord || !h.applyIcon || h.activePlanTag() == 0)
        return false;
    for (const PolledState& s : PollPlanControllers(session, h.activePlanIndex())) {
        const std::optional<QString> word = h.iconWord(s.id);
        if (!word)
            continue;
        if (const auto change = PlanIconDecision(s.id, s.stat, s.ctr, *word))
            h.applyIcon(s.id, *change);
    }
    return true;
}

} // namespace vessar::devices
