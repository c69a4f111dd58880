#pragma once
// " Замена контроллера " (main panel Panel5_2, section 6): the old and the new controller, the
// button that starts the replacement, and the log of its steps.
#include "devices/devicetree.h"

#include <QWidget>

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vessar::devices {

class ControllerReplacePanel : public QWidget {
    Q_OBJECT
public:
    explicit ControllerReplacePanel(QWidget* parent = nullptr);

    // The section's loader: the pager to its first page, both lists filled, the log emptied.
    void OpenSection();
    // "Начать процедуру замены контроллера" (AdvGlowButton7).
    void onReplace();

    QTabWidget* pager = nullptr;       // AdvOfficePager23
    QComboBox* sourceList = nullptr;   // ComboBox81
    QComboBox* targetList = nullptr;   // ComboBox119
    QPushButton* replaceButton = nullptr; // AdvGlowButton7
    QListWidget* log = nullptr;        // ListBox4

private:
    QVector<ReplaceListItem> m_items;
};

} // namespace vessar::devices
