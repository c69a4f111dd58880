#include "keys/ui/keyuitools.h"

#include "platform/dialogs/messages.h"
#include "session/sessionstate.h"

#include <QTableView>
#include <QEvent>

namespace vessar::keys {

bool WiegandView() { return session::state().workstation().WiegandKeyView; }

void ShowKeyError(const QString& text, QWidget* parent)
{
    ui::message(text, QString::fromUtf8("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, parent);
}

void ShowFirebirdError(const QString& text, QWidget* parent)
{
    ui::message(text, QString(), ui::Icon::Critical, {ui::Button::Ok},
        ui::Button::Ok, parent);
}

namespace {

// An event filter sees the resize before the grid lays itself out again, while its top row is
// still the one the operator saw; the handler runs once the new height is in place.
class GridResizeFollower : public QObject {
public:
    GridResizeFollower(QTableView* grid, std::function<void(int)> onResized)
        : QObject(grid), m_grid(grid), m_onResized(std::move(onResized))
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid && event->type() == QEvent::Resize && !m_pending) {
            m_pending = true;
            m_topRow = m_grid->rowAt(0) + 1;
            QMetaObject::invokeMethod(this, [this] {
                m_pending = false;
                m_onResized(m_topRow);
            }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_grid;
    std::function<void(int)> m_onResized;
    bool m_pending = false;
    int m_topRow = 1;
};

} // namespace

void FollowGridResize(QTableView* grid, std::function<void(int topRow)> onResized)
{
    new GridResizeFollower(grid, std::move(onResized));
}

} // namespace vessar::keys
