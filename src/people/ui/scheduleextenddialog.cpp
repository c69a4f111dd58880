/*
 * Offers two lists of yearly schedules, one for the given year and one for the year after, and
 * closes with kAccepted on the button. The lists are empty until prepare() runs, and the caller
 * reads the choices from them afterwards.
 */
#include "people/ui/scheduleextenddialog.h"

#include "people/groupactions.h"
#include "people/ui/guardedchange.h"
#include "session/dbconnections.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::people {

ScheduleExtendDialog::ScheduleExtendDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("graphupdate"));
    setWindowTitle(QStringLiteral("Продление графиков"));
    setMinimumWidth(420);
    thisYear = new QComboBox(this);
    nextYear = new QComboBox(this);
    auto* apply = new QPushButton(QStringLiteral("Применить"), this);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(QStringLiteral("Для пользователей с закреплённым графиком:"), thisYear);
    form->addRow(QStringLiteral("Закрепить график:"), nextYear);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(apply, 0, Qt::AlignRight);
    connect(apply, &QPushButton::clicked, this, [this] { done(kAccepted); });
}

void ScheduleExtendDialog::prepare(int year)
{
    // For 2024 the first list gets the schedules of 2024 and the second those of 2025. Each is
    // read under its own guard.
    for (auto [list, y] : {std::pair{thisYear, year}, std::pair{nextYear, year + 1}}) {
        list->clear();
        GuardedChange(this, QStringLiteral("Список графиков не прочитан"), [list = list, y = y] {
            for (const YearSchedule& s : LoadYearSchedules(vessar::session::pFIBDatabase1(), y))
                list->addItem(s.name, s.id);
        });
        // A list left empty gets index -1, so its current data is an invalid QVariant and not an
        // id.
        list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    }
}

} // namespace vessar::people
