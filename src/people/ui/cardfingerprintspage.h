#pragma once
// The person card's " Отпечатки пальцев " page as this register sees it: which fingers are
// enrolled on the Smartec readers. The two template slots (fingerprint1, fingerprint2; the finger
// index in their property "finger") and the ten finger pictures fingerprint_0 .. fingerprint_9
// (property "enrolled"). Enrolment itself is the reader's page, built by its loader.
#include "people/personcard.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace vessar::people {

class CardFingerprintsPage : public QWidget {
    Q_OBJECT
public:
    explicit CardFingerprintsPage(QWidget* parent = nullptr);

    void load(const QString& personId);
    void showFingers(const QVector<SmartecFinger>& fingers);
    // The slots as the save writes them.
    QVector<SmartecFinger> fingers() const;

    QLineEdit* fingerSlots[2] = {};
    QLabel* fingerPictures[10] = {};
};

} // namespace vessar::people
