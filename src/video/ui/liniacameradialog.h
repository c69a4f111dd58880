#pragma once
// The Linia camera window (TForm50, "Добавить камеру" / "Редактировать камеру"): the server's
// address and credentials, the camera chosen from the server's list, then the camera's own fields;
// the result goes into a row of the module page's table (saved later with the page).
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::video {

class LiniaCameraDialog : public QDialog {
    Q_OBJECT
public:
    // Columns of the module page's table.
    enum Column { Name, Server, Port, WebPort, Index, Descr, Id, Login, Password, State, Image, Video };

    LiniaCameraDialog(vessar::ui::StringGrid* grid, QWidget* parent = nullptr);

    // Puts the window in add mode (panel 1, fields of the camera emptied, the server's kept).
    void prepareAdd();
    // Puts the window in edit mode for a table row.
    void prepareEdit(int row);
    bool editing() const { return m_editRow > 0; }

    // ---- handlers
    void onConnectionNext();   // "Далее" on panel 1
    void onListNext();         // "Далее" on panel 2
    void onListBack();         // "Назад" on panel 2
    void onFieldsBack();       // "Назад" on panel 3
    void onCheck();            // "Проверить"
    void onApply();            // "Добавить" / "Изменить"

    // ---- components
    QStackedWidget* panels = nullptr;
    QLineEdit* serverEdit = nullptr;
    QSpinBox* portSpin = nullptr;
    QSpinBox* webPortSpin = nullptr;
    QLineEdit* loginEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QListWidget* cameraList = nullptr;
    QLineEdit* nameEdit = nullptr;
    QSpinBox* indexSpin = nullptr;
    QLineEdit* imageEdit = nullptr;
    QLineEdit* videoEdit = nullptr;
    QPlainTextEdit* descrEdit = nullptr;
    QPushButton* applyButton = nullptr;

private:
    bool fieldsValid();
    vessar::ui::StringGrid* m_grid;
    int m_editRow = -1;
};

// Paints a table row by its state: "n" and "e" light grey, "d" light red, none white.
void PaintLiniaRow(vessar::ui::StringGrid* grid, int row);

} // namespace vessar::video
