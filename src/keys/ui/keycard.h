#pragma once
// The key card under the key table (the pager AdvOfficePager5): registering a key of each type,
// the selected key on the edit page with its save, delete, limit history and barcode, and the
// key's issue history. It reads the selected key from the table's row, as the table shows it.
#include "keys/keymodel.h"
#include "keys/schemecoverage.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vessar::mainwindow { class ClickLabel; }
namespace vessar::ui { class StringGrid; }

namespace vessar::keys {

class ExtCodeField;
class KeyBatchPage;
class KeyGroupPage;
class KeySectionPanel;
class NormalKeyFields;

class KeyCard : public QWidget {
    Q_OBJECT
public:
    enum Page { AddPage = 0, EditPage = 1, GroupPage = 2, HistoryPage = 3, BatchPage = 4 };

    explicit KeyCard(KeySectionPanel* panel);

    void showPage(Page page);
    // After every table load: the next card load always runs.
    void forgetLoadedRow() { m_loadedRow = -1; }
    // An empty table: the add page, the edit and group pages unavailable.
    void showAddPageOnly();
    void enableEditPages();
    // The selection moved: the card follows 200 ms after it settles.
    void restartCardTimer();
    // zadt_2: loads the selected row into the edit page.
    void loadCardNow();
    // The add page as update_keytable leaves it.
    void resetAddPage();

    // Handlers.
    void onPageChanged(int page);
    void onAddTypeChanged();
    void onRegister();
    void onSave();
    void onDelete();
    void onLimitHistory();
    void onBarcode();
    void onHolderClicked();
    void onHistoryClicked(int col, int row);
    void onSchemeTicked(QListWidget* list, SchemeCoverage& coverage, QListWidgetItem* item);

    QTabWidget* pager;
    KeyGroupPage* groupPage;
    KeyBatchPage* batchPage;
    QTimer* cardTimer;
    // Add page.
    QComboBox* addTypeCombo;
    QLineEdit* addKeyEdit;
    QToolButton* addKeyClearButton;
    NormalKeyFields* addNormal;
    QWidget* addGuestPanel;
    QLineEdit* addGuestComment;
    QListWidget* addSchemeList;
    ExtCodeField* addGuestExtCode;
    QWidget* addSystemPanel;
    QComboBox* addActionCombo;
    QLineEdit* addSystemComment;
    QPushButton* registerButton;
    // Edit page.
    QLabel* keyLabel;
    QLabel* typeLabel;
    mainwindow::ClickLabel* holderLabel;
    NormalKeyFields* editNormal;
    QWidget* editGuestPanel;
    QLineEdit* editGuestComment;
    QListWidget* editSchemeList;
    ExtCodeField* editGuestExtCode;
    QWidget* editSystemPanel;
    QComboBox* editActionCombo;
    QLineEdit* editSystemComment;
    QPushButton* saveButton;
    QPushButton* deleteButton;
    QPushButton* barcodeButton;
    // History page.
    ui::StringGrid* historyGrid;

    SchemeCoverage addCoverage;
    SchemeCoverage editCoverage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAddPage();
    QWidget* buildEditPage();
    QWidget* buildHistoryPage();
    void clearEditPage();
    void fillHistory();
    void showEditPanel(KeyType type);
    KeyType shownEditType() const;
    // The number of the key on the edit page; nothing (after the message) when it has none.
    std::optional<qint64> editKeyNumber(bool showErrors);
    QList<qint64> tickedSchemes(QListWidget* list) const;

    KeySectionPanel* m_panel;
    int m_loadedRow = -1;
    bool m_fillingSchemes = false;
    QList<qint64> m_loadedSchemes;  // the guest key's schemes as loaded
    QString m_loadedExtCode;        // the guest key's EXT-code text as loaded
};

} // namespace vessar::keys
