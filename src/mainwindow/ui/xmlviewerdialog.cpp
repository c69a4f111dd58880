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

using vessar::mainwindow::LayoutXmlLines;

XmlViewerDialog::XmlViewerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form79"));
    setWindowTitle(QStringLiteral("Просмотр XML"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(800, 600);
    AdvMemo1 = new QPlainTextEdit(this);
    AdvMemo1->setObjectName(QStringLiteral("AdvMemo1"));
    AdvMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    AdvMemo1->setFont(QFont(QStringLiteral("Courier New"), 10));
    AdvMemo1->setTabStopDistance(4 * AdvMemo1->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    AdvGlowButton198 = new QPushButton(QStringLiteral("Сохранить файл"), this);
    AdvGlowButton198->setObjectName(QStringLiteral("AdvGlowButton198"));
    AdvGlowButton1 = new QPushButton(QStringLiteral("Поиск..."), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AdvGlowButton198);
    buttons->addWidget(AdvGlowButton1);
    buttons->addStretch(1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(buttons);
    lay->addWidget(AdvMemo1, 1);

    m_styler = new XmlStyler(this);

    FindDialog1 = new QDialog(this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    FindDialog1->setWindowTitle(QStringLiteral("Поиск"));
    FindText = new QLineEdit(FindDialog1);
    FindText->setObjectName(QStringLiteral("FindText"));
    auto* findNext = new QPushButton(QStringLiteral("Найти далее"), FindDialog1);
    findNext->setDefault(true);
    auto* fl = new QHBoxLayout(FindDialog1);
    fl->addWidget(new QLabel(QStringLiteral("Что:"), FindDialog1));
    fl->addWidget(FindText, 1);
    fl->addWidget(findNext);
    connect(findNext, &QPushButton::clicked, this, [this] {
        if (!FindNext())
            QApplication::beep();
    });

    connect(AdvGlowButton198, &QPushButton::clicked, this, &XmlViewerDialog::AdvGlowButton198Click);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &XmlViewerDialog::AdvGlowButton1Click);
}

XmlViewerDialog* XmlViewerDialog::instance(QWidget* owner)
{
    static QPointer<XmlViewerDialog> w;
    if (!w) {
        w = new XmlViewerDialog(owner);
        w->setWindowFlag(Qt::Window, true);
    }
    return w;
}

bool XmlViewerDialog::stylerAttached() const
{
    return m_styler->document() == AdvMemo1->document();
}

void XmlViewerDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void XmlViewerDialog::FormShow()
{
    AdvMemo1->clear();
    if (ViewKind == QStringLiteral("txt")) {
        m_styler->setDocument(nullptr);
        AdvMemo1->setPlainText(ViewText);
        return;
    }
    m_styler->setDocument(AdvMemo1->document());
    AdvMemo1->setPlainText(LayoutXmlLines(ViewText).join(QLatin1Char('\n')));
}

void XmlViewerDialog::AdvGlowButton198Click()
{
    const bool txt = ViewKind == QStringLiteral("txt");
    const QString name = vessar::ui::saveFileName(
        txt ? QStringLiteral("Текстовый документ") : QStringLiteral("Файл XML"), QString(),
        txt ? QStringLiteral("Текстовый документ (*.txt)") : QStringLiteral("Файл XML (*.xml)"), this);
    if (name.isEmpty())
        return;
    QSaveFile f(name);
    QString text = AdvMemo1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        vessar::ui::error(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(name, f.errorString()), this);
        return;
    }
    vessar::ui::info(QStringLiteral("Выполнено"), this);
}

void XmlViewerDialog::AdvGlowButton1Click()
{
    FindDialog1->show();
    FindDialog1->raise();
    FindText->setFocus();
    FindText->selectAll();
}

bool XmlViewerDialog::FindNext()
{
    const QString what = FindText->text();
    if (what.isEmpty())
        return false;
    if (AdvMemo1->find(what))
        return true;
    // From the start once more.
    QTextCursor c = AdvMemo1->textCursor();
    c.movePosition(QTextCursor::Start);
    AdvMemo1->setTextCursor(c);
    return AdvMemo1->find(what);
}
