#include "keys/keyrunlog.h"

#include "session/journal.h"
#include "session/sessionstate.h"

#include <soci/soci.h>

#include <optional>
#include <string>

namespace vessar::keys {

struct KeyRunLog::Statements {
    std::string text, login, idText;
    int flag = 0;
    std::optional<soci::statement> journal0, journal1, queueDelete, queueInsert;

    ~Statements()
    {
        for (auto* st : {&journal0, &journal1, &queueDelete, &queueInsert})
            if (*st)
                db::releaseStatement(**st);
    }
};

KeyRunLog::KeyRunLog(db::Session& db) : m(std::make_unique<Statements>())
{
    soci::session& sql = db.raw();
    m->login = session::state().operatorLogin().toStdString();
    try {
        m->journal0.emplace((sql.prepare << session::kJournalInsertSync0, soci::use(m->text, "v1"), soci::use(m->login, "v2")));
        m->journal1.emplace((sql.prepare << session::kJournalInsertSync1, soci::use(m->text, "v1"), soci::use(m->login, "v2")));
        m->queueDelete.emplace((sql.prepare << "DELETE FROM fb_upd WHERE type_upd=3 AND id_upd=:v2", soci::use(m->idText, "v2")));
        m->queueInsert.emplace((sql.prepare << "INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES (3,:v2,:v3,'now')",
                                soci::use(m->idText, "v2"), soci::use(m->flag, "v3")));
    } catch (const soci::soci_error& e) {
        throw db::toDbError(e);
    }
}

KeyRunLog::~KeyRunLog() = default;

void KeyRunLog::run(soci::statement& st)
{
    try {
        st.execute(true);
    } catch (const soci::soci_error& e) {
        throw db::toDbError(e);
    }
}

void KeyRunLog::journal(const QString& text, int sync)
{
    m->text = text.toStdString();
    run(sync == 0 ? *m->journal0 : *m->journal1);
}

void KeyRunLog::queueKey(qint64 id, int flag)
{
    // The server reads the key as the database renders the stored column: signed decimal.
    m->idText = std::to_string(id);
    m->flag = flag;
    run(*m->queueDelete);
    run(*m->queueInsert);
}

} // namespace vessar::keys
