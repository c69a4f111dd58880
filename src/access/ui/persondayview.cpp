/*
 * Builds a page with a date picker, a button and a scrollable day planner, and fills the planner
 * on demand. Pressing the button asks the person source for an id, loads that person's day columns
 * from the main database and hands them to the planner; changing the date alone loads nothing.
 * clear() empties the planner.
 */
#include "access/ui/persondayview.h"

#include "access/ui/dayplanner.h"
#include "access/ui/guardedaction.h"
#include "access/ui/panelparts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vessar::access {

PersonDayView::PersonDayView(QWidget* parent) : QWidget(parent)
{
    dateEdit = Named(new QDateEdit(QDate::currentDate(), this), "PlannerDatePicker7");
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    showButton = Named(new QPushButton(QStringLiteral("Показать"), this), "AdvGlowButton78");
    planner = Named(new DayPlanner(this), "Planner1");
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(planner);
    scroll->setWidgetResizable(true);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("На дату:"), this));
    top->addWidget(dateEdit);
    top->addWidget(showButton);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scroll, 1);
    connect(showButton, &QPushButton::clicked, this, &PersonDayView::onShow);
}

void PersonDayView::clear()
{
    planner->setColumns({});
}

void PersonDayView::onShow()
{
    const QString person = personSource ? personSource() : QString();
    if (person.isEmpty())
        return;
    // Stays empty when the load throws, so the planner then drops the columns shown before instead
    // of keeping them.
    QVector<DayColumn> columns;
    RunGuarded(this, QStringLiteral("Расписание пользователя не прочитано"), [&] { columns = LoadDayAccess(MainDb(), person.toLongLong(), dateEdit->date()); });
    planner->setColumns(columns);
}

} // namespace vessar::access
