#pragma once
// The template mapping editors "ABBYY PassportReader" (TForm57) and "PassportVision" (TForm66):
// a template of the kit, four property patterns composed from its fields, and the two ticks.
// They edit the rows of the module page's grid; the page's save writes them.
#include "biometrics/documenttemplatecatalogue.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::biometrics {

// The grid rows' marks as the page colours them.
inline constexpr QRgb kMarkedRowColour = 0xFFE6E6E6;  // new or changed
inline constexpr QRgb kDeletedRowColour = 0xFFFFCECE; // to be deleted

class DocumentTemplateEditor : public QDialog {
    Q_OBJECT
public:
    // The editor of a kit, made on first use and kept; nothing (after the message that the kit's
    // library is missing) when the kit cannot be had. The next call tries again.
    static DocumentTemplateEditor* of(PassportKitKind kind, QWidget* parent);
    static void releaseAll();

    DocumentTemplateEditor(PassportKitKind kind, std::unique_ptr<DocumentTemplateCatalogue> catalogue, QWidget* parent);

    // FormShow: mode 0 adds a row to the grid, otherwise edits grid row `mode`.
    void prepare(vessar::ui::StringGrid* grid, int mode);
    void onTemplateChosen();          // ComboBox1Change
    void openFieldMenu(int edit);     // edit1ClickBtn .. edit4ClickBtn (edit 1 .. 4)
    void insertField(int item);       // popsubClick
    void onConfirm();                 // AdvGlowButton194Click
    int mode() const { return m_mode; }
    int menuEdit() const { return m_menuEdit; }

    // Shows the field menu (tests look at it without a popup loop).
    std::function<void(QMenu& menu)> showMenu;

    QComboBox* templateList;     // ComboBox1 (identifiers as item data)
    QLineEdit* patterns[4];      // edit1 .. edit4
    QToolButton* fieldButtons[4]; // their "*" buttons
    QMenu* fieldMenu;            // popsub
    QCheckBox* savePhoto;        // "Сохранить фотографию" (shown, not editable)
    QCheckBox* saveDocument;     // "Сохранить изображение документа"
    QPushButton* confirmButton;  // AdvGlowButton194 "Добавить" / "Изменить"

private:
    PassportKitKind m_kind;
    std::unique_ptr<DocumentTemplateCatalogue> m_catalogue;
    vessar::ui::StringGrid* m_grid = nullptr;
    int m_mode = 0;
    int m_menuEdit = 1;
};

// Shows the prepared editor (tests drive it without a modal loop).
void SetTemplateEditorRunner(std::function<void(DocumentTemplateEditor& editor)> runner);
void RunTemplateEditor(DocumentTemplateEditor& editor);

} // namespace vessar::biometrics
