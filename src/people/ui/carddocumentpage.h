#pragma once
// The person card's " Документ " page: the picture of the person's document (a JPEG), kept here
// as the save writes it.
#include <QByteArray>
#include <QWidget>

class QLabel;

namespace vessar::people {

class CardDocumentPage : public QWidget {
    Q_OBJECT
public:
    explicit CardDocumentPage(QWidget* parent = nullptr);

    void clear();
    void load(const QString& personId);
    // A new document's JPEG (empty: no document).
    void take(const QByteArray& jpeg);
    const QByteArray& bytes() const { return m_document; }

    QLabel* documentView; // ImageEnView1

private:
    QByteArray m_document;
};

} // namespace vessar::people
