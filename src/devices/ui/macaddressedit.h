#pragma once
// The MAC address editor of the page " Добавить новый контроллер ": six fields of two hexadecimal
// digits (tags 1-6). Keys pass only for 0-9, A-F (a-f raised) and Backspace, and no third digit
// unless part of the field is selected; a full field moves on to the next one, and the arrows move
// between fields at their ends.
#include <QWidget>

class QLineEdit;

namespace vessar::devices {

class MacAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit MacAddressEdit(QWidget* parent = nullptr);

    // The twelve digits (fields shorter than two digits are taken as typed).
    QString text() const;
    void setText(const QString& twelveDigits);
    void clear();

    QLineEdit* fields[6] = {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(QObject* o) const;
};

} // namespace vessar::devices
