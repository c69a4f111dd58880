/*
 * Shows which fingerprint readers serve the two sides of a controller's passage point and saves
 * the operator's choice. showsmartecdvs has to run first: it remembers the controller, refills the
 * lists, sets the captions and selects the stored readers. onApply then works on that remembered
 * controller and does nothing while its id is empty. The two visible combos and the hidden
 * readerIds share one row numbering, so a row index translates into a reader id, and row 0 stands
 * for no reader.
 */
#include "biometrics/ui/readerbindingpage.h"

#include "platform/db/operatorerror.h"
#include "biometrics/log.h"
#include "biometrics/smartecreaders.h"
#include "devices/devicetable.h"
#include "devices/ui/devicepropertypager.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::biometrics {

ReaderBindingPage::ReaderBindingPage(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    // The combo is handed out through the reference parameter, so one call sets both the box
    // member and its combo member.
    auto box = [this, v](const char* name, const char* list, QComboBox*& combo) {
        auto* g = new QGroupBox(this);
        g->setObjectName(QLatin1String(name));
        auto* l = new QVBoxLayout(g);
        combo = new QComboBox(g);
        combo->setObjectName(QLatin1String(list));
        l->addWidget(combo);
        v->addWidget(g);
        return g;
    };
    firstBox = box("GroupBox31", "ComboBox78", firstReader);
    secondBox = box("GroupBox32", "ComboBox80", secondReader);
    firstBox->setTitle(QStringLiteral(" Считыватель №1 (Вход) "));
    secondBox->setTitle(QStringLiteral(" Считыватель №2 (Выход) "));
    // Never shown: it only keeps the ids in the row order of the names, for findText (id to row)
    // and itemText (row to id).
    readerIds = new QComboBox(this);
    readerIds->setObjectName(QStringLiteral("ComboBox82"));
    readerIds->hide();
    applyButton = new QPushButton(QStringLiteral("Применить"), this);
    applyButton->setObjectName(QStringLiteral("AdvGlowButton186"));
    auto* row = new QHBoxLayout;
    row->addWidget(applyButton);
    row->addStretch(1);
    v->addLayout(row);
    v->addStretch(1);
    connect(applyButton, &QPushButton::clicked, this, &ReaderBindingPage::onApply);
}

void ReaderBindingPage::fillLists()
{
    // The device table's lists when the pager holds them, else read now.
    vessar::devices::ChoiceList list;
    // The pager may sit several widgets above this page, so the whole parent chain is walked.
    // Without a pager w ends as null, the cast below gives null too, and the list is read from the
    // database.
    QWidget* w = parentWidget();
    while (w && !qobject_cast<vessar::devices::DevicePropertyPager*>(w))
        w = w->parentWidget();
    if (auto* pager = qobject_cast<vessar::devices::DevicePropertyPager*>(w); pager && !pager->fingerprintReaders.ids.isEmpty())
        list = pager->fingerprintReaders;
    else
        list = vessar::devices::LoadFingerprintReaderList(vessar::session::pFIBDatabase1());
    // Both combos must get the same names in the same order as the ids below, or a chosen row
    // would save another reader. clear() also drops the selection, so the caller selects rows
    // afterwards.
    for (QComboBox* c : {firstReader, secondReader}) {
        c->clear();
        c->addItems(list.names);
    }
    readerIds->clear();
    readerIds->addItems(list.ids);
}

void ReaderBindingPage::showsmartecdvs(const QString& controllerId)
{
    if (!vessar::session::state().workstation().ModuleSmartec)
        return;
    m_controller = controllerId;
    try {
        fillLists();
        if (controllerId.isEmpty()) {
            firstReader->setCurrentIndex(0);
            secondReader->setCurrentIndex(0);
            applyButton->setEnabled(false);
            return;
        }
        firstBox->setEnabled(true);
        secondBox->setEnabled(true);
        applyButton->setEnabled(true);
        const PassagePoint point = ReadPassagePoint(vessar::session::pFIBDatabase1(), controllerId);
        // Only vor 1 makes reader No. 1 the entry; with another value, say 2, both captions swap
        // together, so one side is always entry and the other exit.
        const bool firstIsEntry = point.vor == 1;
        firstBox->setTitle(firstIsEntry ? QStringLiteral(" Считыватель №1 (Вход) ") : QStringLiteral(" Считыватель №1 (Выход) "));
        secondBox->setTitle(firstIsEntry ? QStringLiteral(" Считыватель №2 (Выход) ") : QStringLiteral(" Считыватель №2 (Вход) "));
        const ReaderBinding b = ReadReaderBinding(vessar::session::pFIBDatabase1(), controllerId);
        auto pick = [this](QComboBox* c, qint64 id) {
            // Id 0 means not bound, and findText gives -1 for an id that is not listed; both end
            // at row 0. An id 8 found at row 2 selects row 2.
            const int i = id == 0 ? -1 : readerIds->findText(QString::number(id));
            c->setCurrentIndex(i > 0 ? i : 0);
        };
        pick(firstReader, b.rd1);
        pick(secondReader, b.rd2);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "reader binding not read:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Привязка считывателей не прочитана")), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
    }
}

void ReaderBindingPage::onApply()
{
    if (m_controller.isEmpty())
        return;
    auto& db = vessar::session::pFIBDatabase1();
    try {
        // The type is read anew on each click; for type 9 the click ends without saving and
        // without a message.
        if (ReadPassagePoint(db, m_controller).type == 9)
            return;
        const int a = firstReader->currentIndex();
        const int b = secondReader->currentIndex();
        // Equal rows are refused only for real readers: 3 and 3 stop here, while 0 and 0 pass and
        // save two zeros, which unbinds both sides. Rows 3 and 0 save the id of row 3 and a zero.
        if ((a > 0 || b > 0) && a == b) {
            vessar::ui::message(QStringLiteral("Считыватель на Вход совпадает со считывателем на Выход"), QStringLiteral("Ошибка"),
                                vessar::ui::Icon::Critical);
            return;
        }
        SaveReaderBinding(db, m_controller, {a > 0 ? readerIds->itemText(a).toLongLong() : 0, b > 0 ? readerIds->itemText(b).toLongLong() : 0});
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "reader binding not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Изменения не сохранены")), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        // Leaves before the success message, which must appear only after a completed save.
        return;
    }
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены"), QStringLiteral("Биометрические считыватели"));
}

} // namespace vessar::biometrics
