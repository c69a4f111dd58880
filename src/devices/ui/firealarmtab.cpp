/*
 * Shows and edits which input sets off a controller's fire alarm and which other controllers are
 * told of it. load() stores the controller id, chooses the trigger and then fills the link list,
 * which depends on both. Ticks live only in the list items, while m_linkedAtLoad keeps the ids
 * ticked from the database, so a caller can compare the two. When the operator picks another
 * trigger, the list is built again but m_linkedAtLoad is preserved.
 */
#include "devices/ui/firealarmtab.h"

#include "devices/controllerpagerules.h"
#include "devices/controllersave.h"
#include "devices/log.h"
#include "devices/ui/settingsfields.h"
#include "platform/db/operatorerror.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vessar::devices {

FireAlarmTab::FireAlarmTab(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    fireTriggerCombo = new QComboBox(this);
    f->addRow(QStringLiteral("Срабатывание пожарной тревоги:"), fireTriggerCombo);
    v->addLayout(f);
    fireLinksCaption = new QLabel(QStringLiteral("Уведомлять о пожарной тревоге другие контроллеры:"), this);
    fireLinksList = new QListWidget(this);
    v->addWidget(fireLinksCaption);
    v->addWidget(fireLinksList, 1);
    // activated is emitted for the operator's choices only, so the index set by load() does not
    // run onFireTriggerChanged and refill the list a second time.
    connect(fireTriggerCombo, &QComboBox::activated, this, &FireAlarmTab::onFireTriggerChanged);
}

void FireAlarmTab::load(const DvsRow& r, int modelClass)
{
    m_id = r.id;
    fireTriggerCombo->clear();
    if (modelClass == 1)
        fireTriggerCombo->addItems({QStringLiteral("нет"), QStringLiteral("по кнопке"), QStringLiteral("по размыканию геркона"),
                                    QStringLiteral("по замыканию геркона"), QStringLiteral("по считывателям")});
    else
        fireTriggerCombo->addItems(
            {QStringLiteral("нет"), QStringLiteral("по размыканию пож. входа"), QStringLiteral("по замыканию пож. входа")});
    // Outside model class 1, a record with tpn 2 shows trigger 0 in a locked combo, whatever
    // falarm holds, and its links stay hidden.
    const bool secondPoint = modelClass != 1 && r.tpn == 2;
    settingsfields::setIndex(fireTriggerCombo, secondPoint ? 0 : r.falarm);
    fireTriggerCombo->setEnabled(!secondPoint);
    const bool linksShown = fireTriggerCombo->currentIndex() != 0 && !secondPoint;
    fireLinksCaption->setVisible(linksShown);
    fireLinksList->setVisible(linksShown);
    FillFireAlarmLinks(linksShown);
}

// Both the list and m_linkedAtLoad are emptied first, so each early return leaves them empty
// together. An id with "3A" as its fifth and sixth characters, such as "00003A000001", gets no
// candidates at all.
void FireAlarmTab::FillFireAlarmLinks(bool withTicks)
{
    fireLinksList->clear();
    m_linkedAtLoad.clear();
    if (m_id.mid(4, 2) == QLatin1String("3A"))
        return;
    QStringList linked;
    try {
        vessar::db::Session& db = vessar::session::pFIBDatabase1();
        const QVector<FireAlarmCandidate> candidates = FireAlarmCandidates(db, m_id);
        // The links are read before the first row is added, so a failure of either query leaves an
        // empty list, not a list with missing ticks.
        if (withTicks)
            linked = LoadFireLinks(db, m_id);
        // Thousands of controllers: the list is filled in one go, without a repaint per entry.
        fireLinksList->setUpdatesEnabled(false);
        const QSignalBlocker block(fireLinksList);
        for (const FireAlarmCandidate& c : candidates) {
            auto* item = new QListWidgetItem(c.name);
            item->setData(Qt::UserRole, c.id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            fireLinksList->addItem(item);
        }
        fireLinksList->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        qCWarning(lcDevices) << "fire-alarm links not loaded:" << e.what();
        vessar::ui::message(
            vessar::db::OperatorErrorText(e, QStringLiteral("Список контроллеров для пожарной тревоги не загружен.")),
            QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        return;
    }
    for (int i = 0; i < fireLinksList->count(); ++i) {
        QListWidgetItem* item = fireLinksList->item(i);
        const QString id = item->data(Qt::UserRole).toString();
        // Only links that have a row are recorded: with A and B stored and A and C as candidates,
        // A is ticked and m_linkedAtLoad holds just A.
        if (linked.contains(id)) {
            item->setCheckState(Qt::Checked);
            m_linkedAtLoad << id;
        }
    }
}

QStringList FireAlarmTab::tickedFireLinks(QStringList* names) const
{
    QStringList ids;
    for (int i = 0; i < fireLinksList->count(); ++i) {
        const QListWidgetItem* item = fireLinksList->item(i);
        if (item->checkState() == Qt::Checked) {
            ids << item->data(Qt::UserRole).toString();
            if (names)
                names->append(item->text());
        }
    }
    return ids;
}

QString FireAlarmTab::summary() const
{
    QString s = QString::number(fireTriggerCombo->currentIndex());
    // isHidden() tests the list's own flag, so the names still count while another tab is in
    // front. Trigger 1 with "K1" and "K2" ticked gives "1K1K2".
    if (!fireLinksList->isHidden()) {
        QStringList names;
        tickedFireLinks(&names);
        s += names.join(QString());
    }
    return s;
}

void FireAlarmTab::onFireTriggerChanged()
{
    const bool shown = fireTriggerCombo->currentIndex() != 0;
    fireLinksCaption->setVisible(shown);
    fireLinksList->setVisible(shown);
    if (shown) {
        // A copy is needed because FillFireAlarmLinks clears m_linkedAtLoad, and without ticks it
        // does not fill it again.
        const QStringList keep = m_linkedAtLoad;
        FillFireAlarmLinks(false);
        m_linkedAtLoad = keep; // the save puts back what was linked at load, not what is ticked
    }
}

} // namespace vessar::devices
