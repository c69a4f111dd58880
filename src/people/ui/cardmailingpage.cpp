/*
 * Edits where a person's notices go, until which date, and whether the person is left out of them.
 * load() or clear() fills the three widgets and value() reads them back. A quick-date menu entry
 * does not change the date itself: it emits its index through dateItemChosen(), and
 * applyDateItem() does the arithmetic with the today its caller gives.
 */
#include "people/ui/cardmailingpage.h"

#include "session/dbconnections.h"

#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace vessar::people {

CardMailingPage::CardMailingPage(QWidget* parent)
    : QWidget(parent)
{
    QWidget* page = this;
    auto* f = new QFormLayout(page);
    mailingAddresses = new QPlainTextEdit(page);
    mailingAddresses->setObjectName(QStringLiteral("Memo5"));
    mailingUntil = new QDateEdit(page);
    mailingUntil->setObjectName(QStringLiteral("DateTimePicker9"));
    mailingUntil->setCalendarPopup(true);
    mailingUntil->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    mailingExcluded = new QCheckBox(QStringLiteral("Исключить из рассылки"), page);
    mailingExcluded->setObjectName(QStringLiteral("CheckBox57"));
    mailingMenuButton = new QToolButton(page);
    mailingMenuButton->setObjectName(QStringLiteral("AdvGlowButton163"));
    mailingMenuButton->setText(QStringLiteral("..."));
    auto* menu = new QMenu(mailingMenuButton);
    menu->setObjectName(QStringLiteral("PopupMenu4"));
    // The position in this list is the number emitted and the case in applyDateItem(), so both
    // must keep the same order.
    const char* items[] = {"сегодня", "завтра", "конец месяца", "+ 1 день", "+ 5 дней", "+ 10 дней", "+ неделя", "+ месяц"};
    for (int i = 0; i < 8; ++i)
        menu->addAction(QString::fromUtf8(items[i]), this, [this, i] { emit dateItemChosen(i); });
    connect(mailingMenuButton, &QToolButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(mailingUntil);
    dateRow->addWidget(mailingMenuButton);
    dateRow->addStretch(1);
    f->addRow(QStringLiteral("Адреса рассылки (телефоны / e-mail):"), mailingAddresses);
    f->addRow(QStringLiteral("Действительна до (включительно):"), dateRow);
    f->addRow(QString(), mailingExcluded);
}

void CardMailingPage::load(const QString& personId, const QDate& today)
{
    const Mailing m = ReadMailing(vessar::session::pFIBDatabase1(), personId, today);
    mailingAddresses->setPlainText(m.addresses);
    mailingExcluded->setChecked(m.excluded);
    mailingUntil->setDate(m.until);
}

void CardMailingPage::clear(const QDate& today)
{
    mailingAddresses->clear();
    mailingUntil->setDate(today);
    mailingExcluded->setChecked(false);
}

void CardMailingPage::applyDateItem(int item, const QDate& today)
{
    const QDate now = today;
    QDate d = mailingUntil->date();
    // Items from 3 on count from the date in the picker and not from today, so they add up when
    // chosen again; they start from today only if that date is invalid.
    if (item >= 3 && !d.isValid())
        d = now;
    switch (item) {
    case 0: d = now; break;
    case 1: d = now.addDays(1); break;
    // The end of the picked date's month, not of today's: 10.02.2024 gives 29.02.2024.
    case 2: d = QDate(d.year(), d.month(), d.daysInMonth()); break;
    case 3: d = d.addDays(1); break;
    case 4: d = d.addDays(5); break;
    case 5: d = d.addDays(10); break;
    case 6: d = d.addDays(7); break;
    // addMonths() falls back to the last day of a shorter month: 31.01.2023 gives 28.02.2023.
    case 7: d = d.addMonths(1); break;
    default: return;
    }
    mailingUntil->setDate(d);
}

Mailing CardMailingPage::value() const
{
    // Filled by position, so the order must follow the members of Mailing.
    return Mailing{mailingExcluded->isChecked(), mailingAddresses->toPlainText(), mailingUntil->date()};
}

} // namespace vessar::people
