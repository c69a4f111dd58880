/*
 * Sets up a fixed-size calendar window with a Russian locale and weeks starting on Monday, shared
 * through instance(). Its opacity follows the activation events of the window.
 */
#include "mainwindow/ui/calendardialog.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace vessar::mainwindow {

CalendarDialog::CalendarDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("Календарь"));
    calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("AdvSmoothCalendar1"));
    calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(calendar);
    setFixedSize(sizeHint().expandedTo(QSize(320, 240)));
}

CalendarDialog* CalendarDialog::instance(QWidget* owner)
{
    // QPointer turns null when the dialog is destroyed, for example together with its owner, and
    // the next call then creates a new one. While the dialog exists, the owner argument has no
    // effect.
    static QPointer<CalendarDialog> w;
    if (!w)
        w = new CalendarDialog(owner);
    return w;
}

void CalendarDialog::ShowMonthOf(const QDate& date)
{
    // Selects the date itself as well as turning to its page.
    calendar->setSelectedDate(date);
    calendar->setCurrentPage(date.year(), date.month());
}

void CalendarDialog::changeEvent(QEvent* e)
{
    // Sent both on gaining and on losing activation, so the current state has to be asked;
    // inactive opacity is about 0.78.
    if (e->type() == QEvent::ActivationChange)
        setWindowOpacity(isActiveWindow() ? 1.0 : 200.0 / 255.0);
    QDialog::changeEvent(e);
}

} // namespace vessar::mainwindow
