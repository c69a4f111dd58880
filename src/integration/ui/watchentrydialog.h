#pragma once
// TForm24 "Добавить в список уведомлений": the direction, the controllers and whether the entry
// repeats, for one person of the watch list.
#include "integration/choice.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vessar::integration {

class WatchEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit WatchEntryDialog(QWidget* parent = nullptr);

    // Shows the person, "вход" preselected, the controllers unticked, "многоразовое уведомление"
    // unticked.
    void prepare(const QString& personName, const QVector<Choice>& controllers);
    bool exitChosen() const;
    // The ticked controllers in list order.
    QVector<Choice> tickedControllers() const;
    bool repeating() const;

    void onConfirm(); // "Добавить в список уведомлений": needs a ticked controller

    QLabel* personLabel = nullptr;
    QComboBox* directionCombo = nullptr;
    QListWidget* controllerList = nullptr;
    QCheckBox* repeatBox = nullptr;
    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    QVector<Choice> m_controllers;
};

} // namespace vessar::integration
