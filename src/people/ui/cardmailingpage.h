#pragma once
// The person card's " Рассылка уведомлений " page: the addresses the notices go to, the date they
// go until (with its menu of quick dates) and the exclusion from the mailing.
#include "people/personcard.h"

#include <QWidget>

class QCheckBox;
class QDate;
class QDateEdit;
class QPlainTextEdit;
class QToolButton;

namespace vessar::people {

class CardMailingPage : public QWidget {
    Q_OBJECT
public:
    explicit CardMailingPage(QWidget* parent = nullptr);

    void load(const QString& personId, const QDate& today);
    // A new person: no addresses, until today, not excluded.
    void clear(const QDate& today);
    // PopupMenu4's item (0..7: today, tomorrow, the month's end, +1, +5, +10 days, +week, +month)
    // applied to the date.
    void applyDateItem(int item, const QDate& today);
    // The mailing as the save writes it.
    Mailing value() const;

    QPlainTextEdit* mailingAddresses; // Memo5
    QDateEdit* mailingUntil;          // DateTimePicker9
    QCheckBox* mailingExcluded;       // CheckBox57
    QToolButton* mailingMenuButton;   // AdvGlowButton163 with PopupMenu4

signals:
    void dateItemChosen(int item);
};

} // namespace vessar::people
