/*
 * Fills a five-column table with a person's latest events on request. The button only emits
 * lastEventsRequested(), since the page does not hold the person's id; the id comes in with
 * showLastEvents(). Between requests the table stays as the last one, or clear(), left it.
 */
#include "people/ui/cardeventspage.h"

#include "people/log.h"
#include "people/personcard.h"
#include "platform/db/db.h"
#include "platform/db/operatorerror.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::people {

CardEventsPage::CardEventsPage(QWidget* parent)
    : QWidget(parent)
{
    QWidget* page = this;
    auto* v = new QVBoxLayout(page);
    eventsButton = new QPushButton(QStringLiteral("Показать 10 последних событий"), page);
    eventsButton->setObjectName(QStringLiteral("AdvGlowButton94"));
    events = new vessar::ui::StringGrid(page);
    events->setObjectName(QStringLiteral("AdvStringGrid19"));
    events->SetHeaders({QStringLiteral("Время"), QStringLiteral("Контроллер"), QStringLiteral("Событие"),
                        QStringLiteral("Считыватель"), QStringLiteral("Ключ")});
    // One width per header above, in the same order; the loop's 5 and the cells given to AddRow()
    // must change along with them.
    const int widths[] = {140, 220, 280, 120, 170};
    for (int c = 0; c < 5; ++c)
        events->setColumnWidth(c, widths[c]);
    v->addWidget(eventsButton, 0, Qt::AlignLeft);
    v->addWidget(events, 1);
    connect(eventsButton, &QPushButton::clicked, this, [this] { emit lastEventsRequested(); });
}

void CardEventsPage::clear()
{
    events->Clear();
}

void CardEventsPage::showLastEvents(const QString& personId, QWidget* parent)
{
    vessar::ui::WaitCursor wait;
    // Cleared before any exit, so an empty id or a failed read leaves an empty table and not the
    // previous person's events.
    events->Clear();
    if (personId.isEmpty())
        return;
    try {
        // An id that is not a number becomes 0 here.
        const auto rows = ReadLastEvents(vessar::session::pFIBDatabase1(), personId.toLongLong(),
                                         vessar::session::state().workstation().WiegandKeyView);
        for (const EventRow& e : rows)
            events->AddRow({e.time, e.controller, e.event, e.reader, e.key});
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "last events not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать события")), parent);
    }
}

} // namespace vessar::people
