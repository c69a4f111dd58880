#pragma once
// "Укажите интервал значений UID" (TForm70): the lower and upper key numbers of the key table's
// range filter. The values last applied or reset stay for the next showing (the dialog lives with
// the keys section).
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vessar::keys {

class KeyRangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyRangeDialog(QWidget* parent = nullptr);

    // The fields show the values stored last (or their defaults).
    void prepare();
    // The range keyword after "Применить" or "Сбросить значения"; the given one when neither was
    // pressed.
    QString keyword(const QString& before) const { return m_decided ? m_keyword : before; }

    QLineEdit* lowerEdit;
    QLineEdit* upperEdit;
    QPushButton* applyButton;
    QPushButton* resetButton;

    void onLowerLeft();
    void onUpperLeft();
    void onApply();
    void onReset();

private:
    QString m_lower;
    QString m_upper;
    QString m_keyword;
    bool m_decided = false;
};

} // namespace vessar::keys
