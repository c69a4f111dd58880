#pragma once
// Page " Групповая обработка ключей " of the key card (AdvOfficePage50): the keys ticked in the
// key table across pages and filters, tick-all and untick-all over the table's filter, and one
// action (delete, or a new validity, blocked flag, pass limit or repeat-passage flag) run over
// all ticked keys on a worker connection while the wait panel shows the progress.
#include "keys/keygroup.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vessar::mainwindow { class ProgressWaitPanel; }

namespace vessar::keys {

class KeySectionPanel;

class KeyGroupPage : public QWidget {
    Q_OBJECT
public:
    KeyGroupPage(KeySectionPanel* panel, QWidget* parent);

    bool isTicked(qint64 key) const { return selection.contains(key); }
    // Entering or leaving the page empties the selection.
    void resetSelection();

    // Handlers.
    void onRowTicked(int row, bool state);
    void onTickAll();
    void onUntickAll();
    void onActionChanged();
    void onRun();

    SelectedKeys selection;
    QLabel* countLabel;
    QPushButton* tickAllButton;
    QPushButton* untickAllButton;
    QComboBox* actionCombo;
    QGroupBox* validityBox;
    QDateEdit* validityDate;
    QSpinBox* validityHour;
    QSpinBox* validityMinute;
    QCheckBox* noExpiryCheck;
    QGroupBox* blockedBox;
    QCheckBox* blockedCheck;
    QGroupBox* limitBox;
    QSpinBox* limitSpin;
    QCheckBox* unlimitedCheck;
    QGroupBox* repeatBox;
    QCheckBox* repeatCheck;
    QPushButton* runButton;
    mainwindow::ProgressWaitPanel* waitPanel;

private:
    GroupValue value() const;
    void showCount();
    void setShownPageTicks(bool state);

    KeySectionPanel* m_panel;
};

} // namespace vessar::keys
