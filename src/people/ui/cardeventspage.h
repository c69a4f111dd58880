#pragma once
// The person card's " События " page: the person's last ten events on request.
#include <QWidget>

class QPushButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

class CardEventsPage : public QWidget {
    Q_OBJECT
public:
    explicit CardEventsPage(QWidget* parent = nullptr);

    void clear();
    // The person's last ten events (an empty person: none); a read failure is told over `parent`.
    void showLastEvents(const QString& personId, QWidget* parent);

    vessar::ui::StringGrid* events; // AdvStringGrid19
    QPushButton* eventsButton;      // AdvGlowButton94

signals:
    void lastEventsRequested();
};

} // namespace vessar::people
