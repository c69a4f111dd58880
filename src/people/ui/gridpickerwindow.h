#pragma once
// The layout the vehicle and employee pickers share: "Поиск:" with the grid search (500 ms after
// the last key, next and previous) over a grid whose seventh, hidden column holds the row's id;
// a double click on a data row picks it.
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QTimer;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

class GridPickerWindow : public QDialog {
    Q_OBJECT
public:
    GridPickerWindow(const QString& objectName, const QString& caption, const QStringList& headers,
                     QWidget* parent = nullptr);

    // A double click on a data row (header and out-of-range rows are ignored by the subclasses).
    virtual void pick(int row) = 0;
    // Starts a new search from the top.
    void searchFromTop();

    vessar::ui::StringGrid* grid; // AdvStringGrid5
    QLineEdit* searchEdit;        // Edit47
    QTimer* searchTimer;
    QToolButton* nextButton;
    QToolButton* previousButton;

protected:
    // Empties the search and the grid before a fill.
    void resetForFill();

private:
    void search(int kind);
    int m_hitCol = -1;
    int m_hitRow = -1;
};

} // namespace vessar::people
