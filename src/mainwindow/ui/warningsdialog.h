#pragma once
// "Предупреждения": the read-only list of the controllers' warnings, shown modally from the
// status bar (one instance).
#include <QDialog>

class QPlainTextEdit;

namespace vessar::mainwindow {

class WarningsDialog : public QDialog {
    Q_OBJECT
public:
    explicit WarningsDialog(QWidget* parent = nullptr);
    static WarningsDialog* instance(QWidget* owner = nullptr);

    QPlainTextEdit* textView;

    // Puts the text into the memo and shows the window modally.
    void ShowText(const QString& text);
};

} // namespace vessar::mainwindow
