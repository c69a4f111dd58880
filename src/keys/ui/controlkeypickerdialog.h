#pragma once
// "Выбор контрольного ключа" (TForm40): the control key of an access, chosen from the non-guest
// keys of the directory (paged, searched), typed as a number, or entered as a code on the keypad.
// The caller reads `picked` after the window has closed; nothing is written here.
#include "keys/keypickers.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::keys {

class PagedPickerGrid;

class ControlKeyPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ControlKeyPickerDialog(QWidget* parent = nullptr);

    // Every showing starts afresh: the list page, the search and the fields cleared.
    void prepare();
    // Only the access page (100) takes a result.
    int callerMode = 100;
    std::optional<PickedKey> picked;

    // Handlers.
    void onSearchTimer();
    void onHeaderClicked(int col);
    void onKeypad(const QString& key);
    void onPick();
    void onPageChanged(int page);

    QLabel* noteLabel;
    QTabWidget* pager;
    QLineEdit* searchEdit;
    QToolButton* searchClearButton;
    ui::StringGrid* keyGrid;
    QLabel* durationLabel;
    QTimer* searchTimer;
    QLineEdit* typedEdit;
    QPushButton* typedClearButton;
    QWidget* keypad;
    QLabel* codeLabel;
    QPushButton* pickButton;
    QPushButton* cancelButton;

private:
    int fill(int first, int last);
    void reload();
    PagedPickerGrid* m_list;
    bool m_descending = false;
};

} // namespace vessar::keys
