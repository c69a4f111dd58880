#pragma once
// "Просмотр XML": a viewer of a text or an XML reply (one instance for the program's life). The
// caller sets the caption, ViewKind and ViewText and shows it (not modal); the show handler fills
// the memo, laying XML out one tag per line.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QLineEdit;
class QSyntaxHighlighter;

namespace vessar::mainwindow {

class XmlViewerDialog : public QDialog {
    Q_OBJECT
public:
    explicit XmlViewerDialog(QWidget* parent = nullptr);

    // The one instance, created on first use.
    static XmlViewerDialog* instance(QWidget* owner = nullptr);

    QString viewText;
    QString viewKind; // "txt": plain text; anything else: XML

    QPlainTextEdit* textView;
    QPushButton* saveButton; // "Сохранить файл"
    QPushButton* findButton;   // "Поиск..."
    QDialog* findDialog;
    QLineEdit* findEdit;

    // Whether the XML styler is attached to the memo.
    bool stylerAttached() const;

    void onShow();
    void onSave();
    void onFind();
    // Finds the next occurrence of the find text from the cursor on (wrapping once); true when found.
    bool findNext();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QSyntaxHighlighter* m_styler;
};

} // namespace vessar::mainwindow
