/*
 * Displays a block of text in a reusable modal window whose memo is refilled by every ShowText()
 * call, which returns once the user closes the window.
 */
#include "mainwindow/ui/warningsdialog.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace vessar::mainwindow {

WarningsDialog::WarningsDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form71"));
    setWindowTitle(QStringLiteral("Предупреждения"));
    resize(640, 360);
    textView = new QPlainTextEdit(this);
    textView->setObjectName(QStringLiteral("Memo1"));
    textView->setReadOnly(true);
    textView->setLineWrapMode(QPlainTextEdit::NoWrap);
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(textView);
}

WarningsDialog* WarningsDialog::instance(QWidget* owner)
{
    static QPointer<WarningsDialog> w;
    // The pointer clears itself if the owner destroys the dialog, so a stale instance is never
    // returned.
    if (!w)
        w = new WarningsDialog(owner);
    return w;
}

void WarningsDialog::ShowText(const QString& text)
{
    QString t = text;
    // Works on the copy, leaving the caller's string as it was: "a\r\nb" becomes "a\nb", while a
    // lone "\r" stays.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    textView->setPlainText(t);
    exec();
}

} // namespace vessar::mainwindow
