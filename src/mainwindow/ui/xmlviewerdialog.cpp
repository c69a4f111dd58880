/*
 * Displays a text, as it is or laid out as coloured XML, and lets the user search it and save it.
 * Callers set viewText and viewKind before showing the dialog, because onShow() reads them when
 * the show event arrives; changing them while it is visible does not refresh the memo by itself.
 * Saving takes the memo's content, not viewText.
 */
#include "mainwindow/ui/xmlviewerdialog.h"

#include "mainwindow/xmllayout.h"
#include "mainwindow/ui/xmlstyler.h"
#include "platform/dialogs/messages.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vessar::mainwindow {

XmlViewerDialog::XmlViewerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form79"));
    setWindowTitle(QStringLiteral("Просмотр XML"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(800, 600);
    textView = new QPlainTextEdit(this);
    textView->setObjectName(QStringLiteral("AdvMemo1"));
    textView->setLineWrapMode(QPlainTextEdit::NoWrap);
    textView->setFont(QFont(QStringLiteral("Courier New"), 10));
    // Measured after setFont(), since the width of a space depends on the font: a tab spans four
    // of them.
    textView->setTabStopDistance(4 * textView->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    saveButton = new QPushButton(QStringLiteral("Сохранить файл"), this);
    saveButton->setObjectName(QStringLiteral("AdvGlowButton198"));
    findButton = new QPushButton(QStringLiteral("Поиск..."), this);
    findButton->setObjectName(QStringLiteral("AdvGlowButton1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addWidget(findButton);
    buttons->addStretch(1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(buttons);
    lay->addWidget(textView, 1);

    // Its parent is the dialog, not a text document, so the styler starts unattached; onShow()
    // attaches or detaches it for each text.
    m_styler = new XmlStyler(this);

    findDialog = new QDialog(this);
    findDialog->setObjectName(QStringLiteral("FindDialog1"));
    findDialog->setWindowTitle(QStringLiteral("Поиск"));
    findEdit = new QLineEdit(findDialog);
    findEdit->setObjectName(QStringLiteral("FindText"));
    auto* findNextButton = new QPushButton(QStringLiteral("Найти далее"), findDialog);
    findNextButton->setDefault(true);
    auto* fl = new QHBoxLayout(findDialog);
    fl->addWidget(new QLabel(QStringLiteral("Что:"), findDialog));
    fl->addWidget(findEdit, 1);
    fl->addWidget(findNextButton);
    connect(findNextButton, &QPushButton::clicked, this, [this] {
        if (!findNext())
            QApplication::beep();
    });

    connect(saveButton, &QPushButton::clicked, this, &XmlViewerDialog::onSave);
    connect(findButton, &QPushButton::clicked, this, &XmlViewerDialog::onFind);
}

XmlViewerDialog* XmlViewerDialog::instance(QWidget* owner)
{
    static QPointer<XmlViewerDialog> w;
    // Rebuilt if the previous dialog was destroyed with its owner; otherwise the owner argument
    // has no effect.
    if (!w) {
        w = new XmlViewerDialog(owner);
        w->setWindowFlag(Qt::Window, true);
    }
    return w;
}

bool XmlViewerDialog::stylerAttached() const
{
    return m_styler->document() == textView->document();
}

void XmlViewerDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Restoring a minimised window also sends a show event; refilling the memo then would discard
    // the user's edits and cursor position.
    if (!e->spontaneous())
        onShow();
}

void XmlViewerDialog::onShow()
{
    textView->clear();
    // The comparison is exact and case-sensitive, so "TXT" would be laid out as XML. The styler is
    // detached so that plain text gets no colours.
    if (viewKind == QStringLiteral("txt")) {
        m_styler->setDocument(nullptr);
        textView->setPlainText(viewText);
        return;
    }
    m_styler->setDocument(textView->document());
    textView->setPlainText(LayoutXmlLines(viewText).join(QLatin1Char('\n')));
}

void XmlViewerDialog::onSave()
{
    const bool txt = viewKind == QStringLiteral("txt");
    const QString name = vessar::ui::saveFileName(
        txt ? QStringLiteral("Текстовый документ") : QStringLiteral("Файл XML"), QString(),
        txt ? QStringLiteral("Текстовый документ (*.txt)") : QStringLiteral("Файл XML (*.xml)"), this);
    if (name.isEmpty())
        return;
    QSaveFile f(name);
    // The memo is editable, so this includes the user's changes. Lines get CRLF ends and the last
    // one is terminated too: "a\nb" is written as "a\r\nb\r\n", while an empty memo gives an empty
    // file.
    QString text = textView->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure at
    // any of the three steps leaves an existing file unchanged. Without the Text flag the CRLF
    // pairs are written as they stand.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        vessar::ui::error(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(name, f.errorString()), this);
        return;
    }
    vessar::ui::info(QStringLiteral("Выполнено"), this);
}

void XmlViewerDialog::onFind()
{
    findDialog->show();
    findDialog->raise();
    findEdit->setFocus();
    // The previous search text stays in the field, selected, so typing replaces it.
    findEdit->selectAll();
}

bool XmlViewerDialog::findNext()
{
    const QString what = findEdit->text();
    if (what.isEmpty())
        return false;
    // A hit becomes the selection and the next search continues behind it. In "a b a", repeated
    // searches for "a" select offset 0, then 4, then wrap to 0. Case is ignored, as no find flags
    // are passed.
    if (textView->find(what))
        return true;
    // From the start once more.
    QTextCursor c = textView->textCursor();
    // The cursor has to be moved because find() starts from it; if the second search fails as
    // well, the cursor stays at the start.
    c.movePosition(QTextCursor::Start);
    textView->setTextCursor(c);
    return textView->find(what);
}

} // namespace vessar::mainwindow
