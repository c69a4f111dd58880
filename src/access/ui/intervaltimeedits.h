#pragma once
// The four time edits of a new interval (start hour and minute, end hour and minute) with their
// typing rules: digits and backspace only, at most two characters unless part is selected, a
// click selects the text, limits applied on key release (23, 59, 24, 59), and an end hour of 24
// sets the end minute to 00. The time modes page and the report time modes page use it alike.
#include "access/timemoderules.h"

#include <QObject>

class QLineEdit;

namespace vessar::access {

class IntervalTimeEdits : public QObject {
    Q_OBJECT
public:
    IntervalTimeEdits(QLineEdit* startHour, QLineEdit* startMinute, QLineEdit* endHour, QLineEdit* endMinute,
                      QObject* parent = nullptr);

    // "00", "00", "24", "00".
    void reset();
    // The interval typed, in minutes (an empty edit reads as 0).
    MinuteInterval interval() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_startHour;
    QLineEdit* m_startMinute;
    QLineEdit* m_endHour;
    QLineEdit* m_endMinute;
};

} // namespace vessar::access
