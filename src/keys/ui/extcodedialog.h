#pragma once
// "EXT-code" (TForm58): sixteen ticks "16" .. "1" from top to bottom, one per bit of the value,
// the value in decimal, and "Выбрать", "Отметить все", "Снять все отметки". Its answer is the
// chosen value, 70000 for a chosen 0, or 77777 when it was closed without "Выбрать".
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vessar::keys {

class ExtCodeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExtCodeDialog(QWidget* parent = nullptr);

    // Puts the field's text into Edit1 and the ticks after it (a text that is no number: 0).
    void setValueText(const QString& text);
    int answer() const { return m_answer; }

    QListWidget* bitList;
    QLineEdit* valueEdit;
    QPushButton* chooseButton;
    QPushButton* tickAllButton;
    QPushButton* untickAllButton;

    void onBitClicked();
    void onChoose();
    void onTickAll(bool on);

private:
    void showTicks(int value);
    int m_answer = 77777;
    bool m_filling = false;
};

} // namespace vessar::keys
