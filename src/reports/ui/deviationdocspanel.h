#pragma once
// The section "Документы отклонений": the documents grid with its toolbar (filter dialog, filter
// switch, search, Excel export) and the pager below it that creates and edits documents and keeps
// their types.
#include "reports/deviationdocstore.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::reports {

class DeviationDocPage;
class DeviationFilterDialog;

// An employee chosen in the employee picker.
struct ChosenEmployee {
    qint64 id = 0;
    QString names;
};

class DeviationDocsPanel : public QWidget {
    Q_OBJECT
public:
    enum Page { CreatePage = 0, EditPage = 1, TypesPage = 2 };
    enum class SearchKind { First = 1, Previous = 2, Next = 3 };

    explicit DeviationDocsPanel(QWidget* parent = nullptr);

    // Opens the employee picker in the given mode (3: create page, 5: edit page) and returns the
    // employee chosen, or nothing.
    using EmployeePicker = std::function<std::optional<ChosenEmployee>(QWidget* parent, int mode)>;
    static void SetEmployeePicker(EmployeePicker picker);

    // The section loader: filter switch up, grid filter off, the list.
    void OpenSection();
    // Reloads the grid; the row of `selectId` (when listed) becomes current.
    void FillDeviationDocs(qint64 selectId = 0);
    // Reloads the types grid and the type lists of both editing pages.
    void FillDeviationTypes();
    // A grid row onto the edit page.
    void showDocument(int row);
    // No document selected (after a delete, a reload, at the start): the edit form empty and
    // disabled with its buttons.
    void showNoDocument();
    // The search of the grid from the top, onward or backward from the last hit.
    void search(SearchKind kind);

    void onAdd();
    void onSave();
    void onSetActive(bool active);
    void onDelete();
    void onAddType();
    void onDeleteType();
    void onFilterToggled(bool down);
    void onFilterSettings();
    void onExport();
    void onChooseEmployee(int mode);

    // The filter dialog, made on first use and kept.
    DeviationFilterDialog* filterDialog();

    vessar::ui::StringGrid* grid;      // AdvStringGrid18
    QToolButton* filterSettingsButton; // "Настроить фильтр"
    QToolButton* filterToggle;         // AdvToolBarButton41
    QLineEdit* searchEdit;             // Edit86
    QTimer* searchTimer;               // fastsearch5
    QToolButton* nextButton;           // AdvToolBarButton39
    QToolButton* previousButton;       // AdvToolBarButton40
    QLabel* hitColumn;                 // Label239
    QLabel* hitRow;                    // Label241
    QToolButton* exportButton;         // "Сохранить таблицу в формате Excel"

    QTabWidget* pager;
    DeviationDocPage* createPage;
    QPushButton* addButton;            // "Добавить новый документ"
    DeviationDocPage* editPage;
    QPushButton* saveButton;           // "Сохранить изменения"
    QPushButton* deleteButton;         // "Удалить документ"
    QPushButton* deactivateButton;     // "Сделать документ не активным"
    QPushButton* activateButton;       // "Сделать документ активным"
    vessar::ui::StringGrid* typesGrid; // AdvStringGrid19
    QPushButton* deleteTypeButton;     // "Удалить выбранный тип"
    QLineEdit* typeName;
    QLineEdit* typeIndex;
    QCheckBox* addsTime;               // "Прибавлять к рабочему времени"
    QCheckBox* subtractsTime;          // "Вычитать из рабочего времени"
    QPushButton* addTypeButton;        // "Добавить"

private:
    void onPageChanged(int index);
    void loadTypeLists();
    // The id of the selected document, 0 when no row is selected.
    qint64 selectedDocument() const;

    QPointer<DeviationFilterDialog> m_filterDialog;
    int m_hitCol = -1;
    int m_hitRow = -1;
};

} // namespace vessar::reports
