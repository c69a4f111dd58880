#include "biometrics/ui/fingerprintpage.h"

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
#include <QPushButton>

namespace vessar::biometrics {

using vessar::people::PersonCardView;

FingerprintPage* FingerprintPage::attach(QWidget* page)
{
    if (auto* existing = page->findChild<FingerprintPage*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new FingerprintPage(page);
}

FingerprintPage::FingerprintPage(QWidget* page) : QObject(page), m_page(page)
{
    PersonCardView* c = card();
    if (!c)
        return;
    for (QLabel* finger : c->fingerPictures)
        finger->installEventFilter(this);
    auto* sync = new QPushButton(QStringLiteral("Синхронизировать"), page);
    sync->setObjectName(QStringLiteral("AdvGlowButton188"));
    if (auto* grid = qobject_cast<QGridLayout*>(page->layout()))
        grid->addWidget(sync, 2, 0, 1, 3, Qt::AlignLeft);
    connect(sync, &QPushButton::clicked, this, &FingerprintPage::onSync);
    // The hidden edit a successful enrolment leaves its template in.
    auto* edit109 = new QLineEdit(page);
    edit109->setObjectName(QStringLiteral("Edit109"));
    edit109->hide();
}

PersonCardView* FingerprintPage::card() const { return PersonCardView::ofWidget(m_page); }

bool FingerprintPage::enrolled(int finger) const { return card()->fingerPictures[finger]->property("enrolled").toBool(); }

bool FingerprintPage::eventFilter(QObject* watched, QEvent* event)
{
    PersonCardView* c = card();
    int finger = -1;
    for (int i = 0; c && i < 10; ++i)
        if (c->fingerPictures[i] == watched)
            finger = i;
    if (finger < 0)
        return false;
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
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
}

void FingerprintPage::showSlots()
{
    PersonCardView* c = card();
    QVector<vessar::people::SmartecFinger> fingers;
    for (QLineEdit* slot : c->fingerSlots)
        fingers.push_back({slot->text(), slot->text().isEmpty() ? -1 : slot->property("finger").toInt()});
    // A freed first slot must not hide the second one.
    QVector<vessar::people::SmartecFinger> shown;
    for (const auto& f : fingers)
        if (!f.templ.isEmpty())
            shown << f;
    c->showSmartecFingers(shown);
}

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
        vessar::ui::message(QStringLiteral("Ошибка чтения из базы данных: ") + e.message(), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        return;
    }
    FingerprintDialog dialog(m_page);
    dialog.prepare(finger, readers);
    if (RunReaderDialog(dialog) != QDialog::Accepted || dialog.capturedTemplate().isEmpty())
        return;
    if (auto* edit109 = m_page->findChild<QLineEdit*>(QStringLiteral("Edit109")))
        edit109->setText(dialog.capturedTemplate());
    for (QLineEdit* slot : c->fingerSlots) {
        if (slot->text().isEmpty() || slot->property("finger").toInt() < 0) {
            slot->setText(dialog.capturedTemplate());
            slot->setProperty("finger", finger);
            break;
        }
    }
    showSlots();
}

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
