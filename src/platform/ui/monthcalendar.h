#pragma once
// One month of one year as a small calendar: a title, the weekday row (Monday first) and the days,
// each day optionally painted in a colour of its own. The operator picks a day with the mouse;
// the highlight of the picked day can be switched off, so that a group of calendars shows one
// picked day only.
#include <QColor>
#include <QDate>
#include <QHash>
#include <QWidget>

namespace vessar::ui {

class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr);

    void setMonth(int year, int month); // keeps no day colours
    int year() const { return m_year; }
    int month() const { return m_month; }

    // An invalid colour clears the day's colour.
    void setDayColor(int day, const QColor& color);
    QColor dayColor(int day) const { return m_colors.value(day); }
    void clearDayColors();

    QDate selectedDate() const { return m_selected; }
    // Selects a day of the shown month and reports it (daySelected); other dates clear the selection.
    void pickDay(int day);
    void setHighlightEnabled(bool on);
    bool highlightEnabled() const { return m_highlight; }

    // The day under a point of the widget, or 0.
    int dayAt(const QPoint& pos) const;
    // The rectangle of a day of the shown month.
    QRect dayRect(int day) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pressed();                      // any mouse press, before the day is picked
    void daySelected(const QDate& date); // a day picked

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int firstColumn() const; // column (0 = Monday) of the 1st of the month
    QRect gridRect() const;

    int m_year;
    int m_month;
    QHash<int, QColor> m_colors;
    QDate m_selected;
    bool m_highlight = true;
};

} // namespace vessar::ui
