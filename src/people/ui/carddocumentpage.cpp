/*
 * Shows a person's document picture and keeps its raw bytes beside the label; load() hands what it
 * reads to take().
 */
#include "people/ui/carddocumentpage.h"

#include "people/personcard.h"
#include "people/ui/cardpagewidgets.h"
#include "session/dbconnections.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vessar::people {

CardDocumentPage::CardDocumentPage(QWidget* parent)
    : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    documentView = new QLabel(this);
    documentView->setObjectName(QStringLiteral("ImageEnView1"));
    documentView->setMinimumSize(300, 200);
    documentView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    v->addWidget(documentView, 1);
}

void CardDocumentPage::clear()
{
    documentView->clear();
    m_document.clear();
}

void CardDocumentPage::load(const QString& personId)
{
    take(ReadDocument(vessar::session::pFIBDatabase2(), personId));
}

void CardDocumentPage::take(const QByteArray& jpeg)
{
    // Stored before it is shown: bytes that cannot be decoded leave the label empty after a
    // message, but bytes() still returns them.
    m_document = jpeg;
    ShowCardPicture(documentView, m_document);
}

} // namespace vessar::people
