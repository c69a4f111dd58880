#pragma once
// "Выбор ключа" (TForm9): the key of a person's access, picked from the keys a person may be
// given (paged, filtered, sorted on the key or the comment), registered on the spot, or registered
// from the keys recent events saw that the directory lacks. The caller gives the keys the
// person's other accesses name and the person's id, and reads `picked` after the window closed.
#include "keys/keypickers.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRegularExpressionValidator;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::keys {

class NormalKeyFields;
class PagedPickerGrid;

class KeyPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyPickerDialog(QWidget* parent = nullptr);

    // Every showing starts afresh with the caller's inputs.
    void prepare(const QList<qint64>& excludedKeys, const QString& personId);
    int callerMode = 100;
    std::optional<PickedKey> picked;

    // Handlers.
    void onSearchTimer();
    void onHeaderClicked(int col);
    void onPickFromList();
    void onPick();
    void onAddTypeChanged();
    void onRegister();
    void onUnknownRefresh();
    void onUnknownChosen(int row);
    void onPageChanged(int page);

    QLabel* noteLabel;
    QTabWidget* pager;
    // Page 0.
    QLineEdit* searchEdit;
    QToolButton* searchClearButton;
    QComboBox* kindFilter;
    ui::StringGrid* keyGrid;
    QTimer* searchTimer;
    // Page 1.
    QComboBox* addTypeCombo;
    QLineEdit* addKeyEdit;
    QPushButton* addKeyClearButton;
    QPushButton* registerButton;
    NormalKeyFields* normalPanel;
    QWidget* guestPanel;
    QComboBox* guestSchemes;
    QComboBox* guestSchemeIds;
    QLineEdit* guestComment;
    QWidget* systemPanel;
    QComboBox* systemAction;
    QLineEdit* systemComment;
    // Page 2.
    QSpinBox* hoursSpin;
    QToolButton* unknownRefreshButton;
    ui::StringGrid* unknownGrid;
    // Bottom.
    QWidget* bottomPanel;
    QPushButton* pickButton;
    QPushButton* cancelButton;
    QLabel* durationLabel;

private:
    int fill(int first, int last);
    void reload();
    void resetAddPage();
    void finishPick(const QString& text, KeyType kind);

    PagedPickerGrid* m_list;
    QVector<PickerKeyRow> m_rows; // the rows of the page shown
    PickerSort m_sort;
    QList<qint64> m_excluded;
    QRegularExpressionValidator* m_keyValidator = nullptr;
    bool m_roomOwner = false;
};

} // namespace vessar::keys
