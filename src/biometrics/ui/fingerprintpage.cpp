/*
 * Turns the ten finger labels of a person card page into a drawn hand with menus, and manages the
 * fingerprints kept in the card's slots. A slot is a line edit whose text is the template and
 * whose property "finger" is the finger's index. Adding and deleting change the slots first;
 * showSlots then hands the filled ones to the card and redraws the pictures. Pictures depend
 * solely on the labels' property "enrolled", so a change of that property, seen by the event
 * filter, redraws its finger too. Synchronising works from the person's id and does not look at
 * the slots.
 */
#include "biometrics/ui/fingerprintpage.h"

#include "platform/db/operatorerror.h"
#include "biometrics/log.h"
#include "biometrics/smartecreaders.h"
#include "biometrics/ui/fingerprintdialog.h"
#include "biometrics/ui/readermodal.h"
#include "biometrics/ui/readersyncwindow.h"
#include "people/ui/personcardview.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace vessar::biometrics {

using vessar::people::PersonCardView;

namespace {

// Fingers 0-4 are the left hand from the little finger to the thumb, 5-9 the right hand from the
// thumb to the little finger.
int handPosition(int finger) { return finger < 5 ? finger : 9 - finger; }

// Both hands share one table through handPosition: finger 7 gives 9 - 7 = 2, the same "средний" as
// finger 2. The caller adds the hand where it matters.
QString fingerName(int finger)
{
    static const char* names[5] = {"мизинец", "безымянный", "средний", "указательный", "большой"};
    return QString::fromUtf8(names[handPosition(finger)]);
}

// finger_none / finger_yes: the finger drawn at its length in the hand, filled and with ridges
// on its tip when a print is stored.
QPixmap handFingerPicture(int finger, bool enrolled)
{
    // Indexed by handPosition, so the thumbs (4 and 5) both get 32 and the middle fingers (2 and
    // 7) both get 56.
    static const int lengths[5] = {38, 48, 56, 50, 32};
    const int length = lengths[handPosition(finger)];
    QPixmap pm(44, 62);
    // A new pixmap has undefined content, so it must be filled before the finger is painted on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(enrolled ? QColor(0x2E, 0x7D, 0x32) : QColor(0x9E, 0x9E, 0x9E), 1.5));
    p.setBrush(enrolled ? QColor(0xC8, 0xE6, 0xC9) : QColor(0xFA, 0xF6, 0xF2));
    // The fingers stand on a common base at y = 60 and differ at the top: a length of 56 starts at
    // y = 4, a length of 32 at y = 28. The longest finger therefore still fits the height of 62.
    const QRectF body(10, 60 - length, 24, length);
    p.drawRoundedRect(body, 12, 12);
    if (enrolled)
        for (int i = 1; i <= 4; ++i)
            p.drawArc(QRectF(22 - 2.5 * i, body.top() + 13 - 2.5 * i, 5 * i, 5 * i), 0, 180 * 16);
    return pm;
}

} // namespace

// The object is a direct child of the page, so the page itself remembers it and deletes it. A
// second call must not build another one, or the captions, the button and the event filters would
// be doubled.
FingerprintPage* FingerprintPage::attach(QWidget* page)
{
    if (auto* existing = page->findChild<FingerprintPage*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new FingerprintPage(page);
}

FingerprintPage::FingerprintPage(QWidget* page) : QObject(page), m_page(page)
{
    // A page without a card is left as it is: no event filter, no button and no hidden edit.
    PersonCardView* c = card();
    if (!c)
        return;
    // Null when the page has another kind of layout; the captions, the hint and the placing of the
    // button are then skipped.
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    for (int i = 0; i < 10; ++i) {
        QLabel* finger = c->fingerPictures[i];
        finger->setFrameShape(QFrame::NoFrame);
        finger->setCursor(Qt::PointingHandCursor);
        finger->setToolTip(QStringLiteral("%1 рука, %2").arg(i < 5 ? QStringLiteral("Левая") : QStringLiteral("Правая"), fingerName(i)));
        // A QLabel has no signal for a double click or a context menu, so these reach the class
        // through eventFilter.
        finger->installEventFilter(this);
        if (grid) {
            auto* name = new QLabel(fingerName(i), page);
            name->setAlignment(Qt::AlignCenter);
            QFont f = name->font();
            f.setPointSizeF(f.pointSizeF() * 0.85);
            name->setFont(f);
            // The caption takes the finger's index as its column. The hand titles below rely on
            // this: columns 0-4 are the left hand, 5-9 the right.
            grid->addWidget(name, 1, i, Qt::AlignCenter);
        }
    }
    auto* sync = new QPushButton(QStringLiteral("Синхронизировать"), page);
    sync->setObjectName(QStringLiteral("AdvGlowButton188"));
    sync->setToolTip(QStringLiteral("Записать отпечатки пользователя в биометрические считыватели"));
    if (grid) {
        grid->addWidget(new QLabel(QStringLiteral("Левая рука"), page), 2, 0, 1, 5, Qt::AlignCenter);
        grid->addWidget(new QLabel(QStringLiteral("Правая рука"), page), 2, 5, 1, 5, Qt::AlignCenter);
        auto* hint = new QLabel(QStringLiteral("Двойной щелчок по свободному пальцу добавляет отпечаток, правая кнопка мыши "
                                               "открывает меню пальца. За пользователем можно закрепить не более двух отпечатков."),
                                page);
        hint->setWordWrap(true);
        grid->addWidget(hint, 3, 0, 1, 10);
        grid->addWidget(sync, 4, 0, 1, 3, Qt::AlignLeft);
        grid->setRowStretch(1, 0);
        // The empty row 5 takes the spare height, which keeps the rows above it together.
        grid->setRowStretch(5, 1);
    }
    // Marks set before the filters were installed raised no event here, so the first drawing is
    // done explicitly.
    showFingers();
    connect(sync, &QPushButton::clicked, this, &FingerprintPage::onSync);
    // The hidden edit a successful enrolment leaves its template in.
    auto* edit109 = new QLineEdit(page);
    // onAddFinger finds the edit by this name, so both places must use the same one.
    edit109->setObjectName(QStringLiteral("Edit109"));
    edit109->hide();
}

// Setting a pixmap replaces the label's text, which is how a text mark written by the card
// disappears.
void FingerprintPage::showFinger(int finger)
{
    QLabel* picture = card()->fingerPictures[finger];
    picture->setPixmap(handFingerPicture(finger, enrolled(finger)));
}

void FingerprintPage::showFingers()
{
    // The card writes its text marks over every finger on each fill, also over those whose state
    // did not change (no property event for them).
    for (int i = 0; i < 10; ++i)
        showFinger(i);
}

PersonCardView* FingerprintPage::card() const { return PersonCardView::ofWidget(m_page); }

// A label that was never marked has no such property; the invalid value reads as false, so the
// finger counts as free.
bool FingerprintPage::enrolled(int finger) const { return card()->fingerPictures[finger]->property("enrolled").toBool(); }

// Finds the finger by comparing label pointers and lets other objects' events pass. A property
// change is passed on to the label after the redraw, while double clicks and context menus end
// here.
bool FingerprintPage::eventFilter(QObject* watched, QEvent* event)
{
    PersonCardView* c = card();
    int finger = -1;
    for (int i = 0; c && i < 10; ++i)
        if (c->fingerPictures[i] == watched)
            finger = i;
    if (finger < 0)
        return false;
    // The card marks a finger by its property "enrolled" on every load: the picture follows.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "enrolled") {
        showFinger(finger);
        return false;
    }
    // A double click on a finger with a print is swallowed without any action; deleting is offered
    // by the menu alone.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (!enrolled(finger))
            onAddFinger(finger);
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        // A popup rather than a nested loop: the card stays responsive, the menu goes when closed.
        auto* menu = new QMenu(m_page);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (enrolled(finger)) {
            menu->setObjectName(QStringLiteral("PopupMenu8"));
            menu->addAction(QStringLiteral("Удалить отпечаток"), this, [this, finger] { onDeleteFinger(finger); })->setObjectName(QStringLiteral("N44"));
        } else {
            menu->setObjectName(QStringLiteral("PopupMenu7"));
            menu->addAction(QStringLiteral("Добавить отпечаток"), this, [this, finger] { onAddFinger(finger); })->setObjectName(QStringLiteral("N45"));
        }
        // popup returns at once. The chosen action runs later with the finger index captured when
        // the menu was built.
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
}

// Rebuilds the card's view from the slots. With the first slot freed and finger 7 in the second,
// the list is {empty, -1}, {template, 7}, and the card receives just the entry for finger 7.
void FingerprintPage::showSlots()
{
    PersonCardView* c = card();
    QVector<vessar::people::SmartecFinger> fingers;
    // An empty slot gets -1 explicitly, because an unset property would read as 0, which is a real
    // finger.
    for (QLineEdit* slot : c->fingerSlots)
        fingers.push_back({slot->text(), slot->text().isEmpty() ? -1 : slot->property("finger").toInt()});
    // A freed first slot must not hide the second one.
    QVector<vessar::people::SmartecFinger> shown;
    for (const auto& f : fingers)
        if (!f.templ.isEmpty())
            shown << f;
    c->showSmartecFingers(shown);
    showFingers();
}

// Checks for a free slot, reads the readers, runs the enrolment dialog and stores the template.
// Each early return comes before the first slot is written, so a refusal, a database error or a
// cancelled dialog leaves the prints unchanged.
void FingerprintPage::onAddFinger(int finger)
{
    PersonCardView* c = card();
    if (!c->fingerSlots[0]->text().isEmpty() && !c->fingerSlots[1]->text().isEmpty()) {
        vessar::ui::message(QStringLiteral("За пользователем можно закрепить только 2 отпечатка"), QStringLiteral("Добавить отпечаток"));
        return;
    }
    QVector<ReaderChoice> readers;
    try {
        readers = ReadEnrolmentReaders(vessar::session::pFIBDatabase1());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "enrolment readers not read:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список считывателей не прочитан")), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        return;
    }
    FingerprintDialog dialog(m_page);
    dialog.prepare(finger, readers);
    // An accepted dialog without a template is treated like a cancelled one.
    if (RunReaderDialog(dialog) != QDialog::Accepted || dialog.capturedTemplate().isEmpty())
        return;
    if (auto* edit109 = m_page->findChild<QLineEdit*>(QStringLiteral("Edit109")))
        edit109->setText(dialog.capturedTemplate());
    // The first free slot takes the print and the loop stops, otherwise one template could fill
    // both slots. With slot 0 empty and finger 7 in slot 1, a new finger 2 goes to slot 0.
    for (QLineEdit* slot : c->fingerSlots) {
        if (slot->text().isEmpty() || slot->property("finger").toInt() < 0) {
            slot->setText(dialog.capturedTemplate());
            slot->setProperty("finger", finger);
            break;
        }
    }
    showSlots();
}

// Frees a slot by setting its finger to -1 and clearing its text. The loop does not stop at the
// first match, so a finger held by both slots is removed from both.
void FingerprintPage::onDeleteFinger(int finger)
{
    PersonCardView* c = card();
    for (QLineEdit* slot : c->fingerSlots) {
        if (slot->property("finger").toInt() == finger) {
            slot->setProperty("finger", -1);
            slot->clear();
        }
    }
    showSlots();
}

// Needs an id on the card; with an empty one nothing happens. If prepare returns false the window
// is not run.
void FingerprintPage::onSync()
{
    const QString personId = card()->idField->text();
    if (personId.isEmpty())
        return;
    ReaderSyncWindow window(m_page);
    if (!window.prepare(personId))
        return;
    RunReaderDialog(window);
}

} // namespace vessar::biometrics
