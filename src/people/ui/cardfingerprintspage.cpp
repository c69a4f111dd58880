/*
 * Marks which of ten fingers are enrolled and keeps two fingerprint templates in hidden edits.
 * Both load() and the constructor fill the page through showFingers(). fingers() reads the slots
 * back, the template from the edit's text and the finger's index from its "finger" property.
 */
#include "people/ui/cardfingerprintspage.h"

#include "people/ui/cardpagewidgets.h"
#include "session/dbconnections.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace vessar::people {

CardFingerprintsPage::CardFingerprintsPage(QWidget* parent)
    : QWidget(parent)
{
    QWidget* page = this;
    auto* g = new QGridLayout(page);
    for (int i = 0; i < 2; ++i)
        fingerSlots[i] = CardHiddenEdit(page, i == 0 ? "fingerprint1" : "fingerprint2");
    for (int i = 0; i < 10; ++i) {
        fingerPictures[i] = new QLabel(page);
        fingerPictures[i]->setObjectName(QStringLiteral("fingerprint_%1").arg(i));
        fingerPictures[i]->setFixedSize(48, 64);
        fingerPictures[i]->setFrameShape(QFrame::Box);
        fingerPictures[i]->setAlignment(Qt::AlignCenter);
        g->addWidget(fingerPictures[i], 0, i);
    }
    g->setRowStretch(1, 1);
    g->setColumnStretch(10, 1);
    // This also sets "finger" to -1 in both slots. An unset property would read as 0 in fingers(),
    // which is a valid finger index.
    showFingers({});
}

void CardFingerprintsPage::load(const QString& personId)
{
    showFingers(ReadSmartecFingers(vessar::session::pFIBDatabase1(), personId));
}

void CardFingerprintsPage::showFingers(const QVector<SmartecFinger>& fingers)
{
    for (int i = 0; i < 10; ++i) {
        fingerPictures[i]->setText(QStringLiteral("—"));
        fingerPictures[i]->setProperty("enrolled", false);
    }
    for (int i = 0; i < 2; ++i) {
        // value() gives an empty entry past the end, so a shorter list empties the remaining slot;
        // entries after the second are ignored.
        const SmartecFinger fp = fingers.value(i);
        fingerSlots[i]->setText(fp.templ);
        fingerSlots[i]->setProperty("finger", fp.templ.isEmpty() ? -1 : fp.finger);
        // An index outside 0 to 9 stays in its slot but marks no picture.
        if (!fp.templ.isEmpty() && fp.finger >= 0 && fp.finger < 10) {
            fingerPictures[fp.finger]->setText(QStringLiteral("✔"));
            fingerPictures[fp.finger]->setProperty("enrolled", true);
        }
    }
}

QVector<SmartecFinger> CardFingerprintsPage::fingers() const
{
    QVector<SmartecFinger> fps;
    for (QLineEdit* slot : fingerSlots)
        fps.push_back({slot->text(), slot->property("finger").toInt()});
    return fps;
}

} // namespace vessar::people
