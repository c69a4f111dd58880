#include "mainwindow/ui/warningsdialog.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

WarningsDialog::WarningsDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form71"));
    setWindowTitle(QStringLiteral("Предупреждения"));
    resize(640, 360);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(Memo1);
}

WarningsDialog* WarningsDialog::instance(QWidget* owner)
{
    static QPointer<WarningsDialog> w;
    if (!w)
        w = new WarningsDialog(owner);
    return w;
}

void WarningsDialog::ShowText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(t);
    if (QWidget* p = parentWidget())
        move(p->mapToGlobal(p->rect().center()) - rect().center());
    exec();
}
