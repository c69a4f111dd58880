#pragma once
// An EXT-code field: digits only, at most 5 characters, "0" at start, a value above 65535 turned
// into 65535 as it is typed, and a button beside it that opens the EXT-code dialog. The edit
// carries the field's documented object name.
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace vessar::keys {

class ExtCodeField : public QWidget {
    Q_OBJECT
public:
    explicit ExtCodeField(const QString& objectName, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    int value() const; // not a number: 0
    QLineEdit* edit() const { return m_edit; }
    QToolButton* button() const { return m_button; }
    // Shows the dialog on the field's text and answers with its modal result (tests replace it).
    std::function<int(const QString& text)> runDialog;

private:
    void onEdited();
    void onButton();

    QLineEdit* m_edit;
    QToolButton* m_button;
};

} // namespace vessar::keys
