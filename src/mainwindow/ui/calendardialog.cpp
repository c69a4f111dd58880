#include "mainwindow/ui/calendardialog.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

CalendarDialog::CalendarDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("Календарь"));
    AdvSmoothCalendar1 = new QCalendarWidget(this);
    AdvSmoothCalendar1->setObjectName(QStringLiteral("AdvSmoothCalendar1"));
    AdvSmoothCalendar1->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    AdvSmoothCalendar1->setFirstDayOfWeek(Qt::Monday);
    AdvSmoothCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(AdvSmoothCalendar1);
    setFixedSize(sizeHint().expandedTo(QSize(320, 240)));
}

CalendarDialog* CalendarDialog::instance(QWidget* owner)
{
    static QPointer<CalendarDialog> w;
    if (!w)
        w = new CalendarDialog(owner);
    return w;
}

void CalendarDialog::ShowMonthOf(const QDate& date)
{
    AdvSmoothCalendar1->setSelectedDate(date);
    AdvSmoothCalendar1->setCurrentPage(date.year(), date.month());
}

void CalendarDialog::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange)
        setWindowOpacity(isActiveWindow() ? 1.0 : 200.0 / 255.0);
    QDialog::changeEvent(e);
}
