/*
 * Creates the fields of a from-to period and appends them to a caller's row, returning plain
 * pointers to widgets that the Qt parent owns. Two local helpers set up the date and the time
 * fields. The fields work independently: no code here compares the start with the end.
 */
#include "platform/ui/periodedits.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace vessar::ui {

namespace {

QLineEdit* makePeriodTimeEdit(QWidget* parent, const char* name, const QString& initial, int maximum)
{
    auto* e = new QLineEdit(initial, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(2);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), e));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 8);
    e->setAlignment(Qt::AlignCenter);
    // textEdited comes from the user's typing and not from setText(), so the correction does not
    // trigger itself. With a maximum of 23, typing 2 and then 9 gives 29, which turns into 23. An
    // empty field is left as it is, so code reading the text has to expect that.
    QObject::connect(e, &QLineEdit::textEdited, e, [e, maximum](const QString& text) {
        if (!text.isEmpty() && text.toInt() > maximum)
            e->setText(QString::number(maximum));
    });
    return e;
}

QDateEdit* makePeriodDateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

} // namespace

PeriodEdits AddPeriodEdits(QHBoxLayout* row, QWidget* parent, const std::array<const char*, 6>& names)
{
    PeriodEdits p;
    // Qt's default Tab order follows creation order, so the fields are made in the order in which
    // they stand in the row.
    p.startDate = makePeriodDateEdit(parent, names[0]);
    p.startHour = makePeriodTimeEdit(parent, names[1], QStringLiteral("0"), 23);
    p.startMinute = makePeriodTimeEdit(parent, names[2], QStringLiteral("00"), 59);
    p.endDate = makePeriodDateEdit(parent, names[3]);
    p.endHour = makePeriodTimeEdit(parent, names[4], QStringLiteral("23"), 23);
    p.endMinute = makePeriodTimeEdit(parent, names[5], QStringLiteral("59"), 59);
    p.startLabel = new QLabel(QStringLiteral("Период с: "), parent);
    p.startColon = new QLabel(QStringLiteral(":"), parent);
    p.endLabel = new QLabel(QStringLiteral("по: "), parent);
    p.endColon = new QLabel(QStringLiteral(":"), parent);
    row->addWidget(p.startLabel);
    row->addWidget(p.startDate);
    row->addWidget(p.startHour);
    row->addWidget(p.startColon);
    row->addWidget(p.startMinute);
    row->addSpacing(8);
    row->addWidget(p.endLabel);
    row->addWidget(p.endDate);
    row->addWidget(p.endHour);
    row->addWidget(p.endColon);
    row->addWidget(p.endMinute);
    return p;
}

} // namespace vessar::ui
