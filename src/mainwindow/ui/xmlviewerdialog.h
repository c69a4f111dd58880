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

class XmlViewerDialog : public QDialog {
    Q_OBJECT
public:
    explicit XmlViewerDialog(QWidget* parent = nullptr);

    // The one instance, created on first use.
    static XmlViewerDialog* instance(QWidget* owner = nullptr);

    QString ViewText;
    QString ViewKind; // "txt": plain text; anything else: XML

    QPlainTextEdit* AdvMemo1;
    QPushButton* AdvGlowButton198; // "Сохранить файл"
    QPushButton* AdvGlowButton1;   // "Поиск..."
    QDialog* FindDialog1;
    QLineEdit* FindText;

    // Whether the XML styler is attached to the memo.
    bool stylerAttached() const;

    void FormShow();
    void AdvGlowButton198Click();
    void AdvGlowButton1Click();
    // Finds the next occurrence of the find text from the cursor on (wrapping once); true when found.
    bool FindNext();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QSyntaxHighlighter* m_styler;
};
