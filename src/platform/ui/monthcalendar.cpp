/*
 * Draws one month as a grid of days and turns a mouse press into a picked date. The year and month
 * decide where the 1st falls, and dayRect() turns that into a rectangle for a day. Painting and
 * hit testing both go through it, so a press finds the day drawn at that spot. The setters store
 * state and call update(); the drawing itself happens later in paintEvent().
 */
#include "platform/ui/monthcalendar.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace vessar::ui {

namespace {
constexpr int kTitleHeight = 20;
constexpr int kWeekdayHeight = 16;
// Six weeks hold the longest case: 31 days starting on a Sunday end at cell 30 + 6 = 36, and 36 /
// 7 = 5 is the sixth row.
constexpr int kRows = 6;
} // namespace

MonthCalendar::MonthCalendar(QWidget* parent)
    : QWidget(parent), m_year(QDate::currentDate().year()), m_month(QDate::currentDate().month())
{
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MonthCalendar::setMonth(int year, int month)
{
    m_year = year;
    m_month = qBound(1, month, 12);
    // Colours are keyed by the day number alone, so old ones would appear on the new month's days.
    // The selection goes too, without a daySelected.
    m_colors.clear();
    m_selected = {};
    update();
}

void MonthCalendar::setDayColor(int day, const QColor& color)
{
    if (color.isValid())
        m_colors.insert(day, color);
    else
        m_colors.remove(day);
    update();
}

void MonthCalendar::clearDayColors()
{
    m_colors.clear();
    update();
}

void MonthCalendar::pickDay(int day)
{
    // A day the month lacks, such as 0, or 31 in April, gives an invalid date: the selection is
    // cleared and nothing is emitted.
    const QDate d(m_year, m_month, day);
    m_selected = d.isValid() ? d : QDate();
    update();
    if (m_selected.isValid())
        emit daySelected(m_selected);
}

void MonthCalendar::setHighlightEnabled(bool on)
{
    m_highlight = on;
    update();
}

int MonthCalendar::firstColumn() const { return QDate(m_year, m_month, 1).dayOfWeek() - 1; }

QRect MonthCalendar::gridRect() const
{
    return QRect(0, kTitleHeight + kWeekdayHeight, width(), height() - kTitleHeight - kWeekdayHeight);
}

QRect MonthCalendar::dayRect(int day) const
{
    const QRect g = gridRect();
    // If the 1st is a Friday, firstColumn() is 4 and day 10 gets cell 9 + 4 = 13, which is column
    // 6 of row 1.
    const int cell = day - 1 + firstColumn();
    const int cw = g.width() / 7;
    const int ch = g.height() / kRows;
    return QRect(g.left() + (cell % 7) * cw, g.top() + (cell / 7) * ch, cw, ch);
}

int MonthCalendar::dayAt(const QPoint& pos) const
{
    const int days = QDate(m_year, m_month, 1).daysInMonth();
    // Cell sizes are rounded down: at a width of 200 a cell is 28 wide, and the last 4 pixels on
    // the right belong to no day.
    for (int d = 1; d <= days; ++d)
        if (dayRect(d).contains(pos))
            return d;
    return 0;
}

QSize MonthCalendar::sizeHint() const { return {196, 150}; }
QSize MonthCalendar::minimumSizeHint() const { return {150, 120}; }

void MonthCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    QString title = ru.standaloneMonthName(m_month) + QLatin1Char(' ') + QString::number(m_year);
    title[0] = title[0].toUpper();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.fillRect(QRect(0, 0, width(), kTitleHeight), palette().window());
    p.drawText(QRect(0, 0, width(), kTitleHeight), Qt::AlignCenter, title);
    p.setFont(font());
    const QRect g = gridRect();
    const int cw = g.width() / 7;
    for (int c = 0; c < 7; ++c) {
        p.setPen(c >= 5 ? QColor(Qt::red) : palette().text().color());
        p.drawText(QRect(c * cw, kTitleHeight, cw, kWeekdayHeight), Qt::AlignCenter, ru.dayName(c + 1, QLocale::ShortFormat));
    }
    const int days = QDate(m_year, m_month, 1).daysInMonth();
    for (int d = 1; d <= days; ++d) {
        const QRect r = dayRect(d).adjusted(1, 1, -1, -1);
        bool darkDay = false;
        if (const auto it = m_colors.constFind(d); it != m_colors.constEnd()) {
            p.fillRect(r, *it);
            darkDay = it->lightness() < 110;
        }
        const bool picked = m_highlight && m_selected == QDate(m_year, m_month, d);
        if (picked) {
            p.setPen(QPen(palette().highlight().color(), 2));
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
        const int column = (d - 1 + firstColumn()) % 7;
        // The number stays readable on a dark day colour.
        p.setPen(darkDay ? QColor(Qt::white) : column >= 5 ? QColor(Qt::red) : palette().text().color());
        p.drawText(r, Qt::AlignCenter, QString::number(d));
    }
    p.setPen(palette().mid().color());
    // A one-pixel outline of rect() itself would put its right and bottom lines just outside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MonthCalendar::mousePressEvent(QMouseEvent* event)
{
    emit pressed();
    const int day = dayAt(event->position().toPoint());
    // A press beside the days picks the 1st, so a press always leaves a picked day.
    pickDay(day > 0 ? day : 1);
}

} // namespace vessar::ui
