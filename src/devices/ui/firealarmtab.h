#pragma once
// The tab "Пожарная тревога" of the controller settings: what sets the fire alarm off and the
// other controllers told of it (a list of every controller the alarm may reach, ticked where a
// link is stored). The candidates and the stored links come from the module's logic
// (controllerpagerules.h, controllersave.h).
#include "devices/controllers.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;

namespace vessar::devices {

class FireAlarmTab : public QWidget {
    Q_OBJECT
public:
    explicit FireAlarmTab(QWidget* parent);

    // Fills the triggers of the model class, chooses the stored one and fills the links.
    void load(const DvsRow& r, int modelClass);
    // Fills the list with the candidates of the loaded controller, ticked as stored when withTicks.
    void FillFireAlarmLinks(bool withTicks);
    // The ids of the ticked controllers, and their names in names when given.
    QStringList tickedFireLinks(QStringList* names = nullptr) const;
    // The controllers linked when the tab was loaded.
    const QStringList& linkedAtLoad() const { return m_linkedAtLoad; }
    // The trigger and the ticked names in one text, for telling whether the operator changed them.
    QString summary() const;

    QComboBox* fireTriggerCombo = nullptr;
    QLabel* fireLinksCaption = nullptr;
    QListWidget* fireLinksList = nullptr;   // item data: the controller id

private:
    void onFireTriggerChanged();

    QString m_id;
    QStringList m_linkedAtLoad;
};

} // namespace vessar::devices
