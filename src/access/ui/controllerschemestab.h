#pragma once
// The tab " Cхемы доступа " of the controller property pages: every access scheme with a tick on
// those that hold the selected controller; ticks are a working copy until "Изменить". The copied
// set lives for the whole run of the program, so it can be pasted onto another controller.
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace vessar::access {

class ControllerSchemesTab : public QWidget {
    Q_OBJECT
public:
    explicit ControllerSchemesTab(QWidget* parent = nullptr);

    // Fills the list for the controller shown as six colon-separated pairs.
    void showodo(const QString& controllerLabel);
    // The device section enables and disables the tab's controls together; paste only with a copy.
    void setControlsEnabled(bool on);

    void onSave();
    void onTickAll();
    void onUntickAll();
    void onCopy();
    void onPaste();

private:
    void recount();

    QLabel* idLabel;
    QListWidget* schemeList;
    QListWidget* schemeIds;
    QLabel* counter;
    QPushButton* saveButton;
    QPushButton* tickAllButton;
    QPushButton* untickAllButton;
    QPushButton* pasteButton;
    QPushButton* copyButton;
};

// "Количество ключей *" of the controller page: the key counts of the controller and, on Yes, the
// export of its active keys to a CSV file chosen by the operator.
void ShowControllerKeyCounts(QWidget* parent, const QString& controllerLabel);

} // namespace vessar::access
