#pragma once
// A terminal family's page of "Модули и интеграция" (Hikvision page 6, Dahua page 7, Uface 8,
// Tank 9): the module switch (with the server's library load, initlib, where the family has
// one), the terminal grid edited locally with a state sign per row, the family's terminal menu,
// the add and edit dialog, "Удалить терминал", "Выполнить полную синхронизацию" and "Сохранить
// изменения" (tables on the first switch-on, switch and rows in one transaction). Unsaved changes
// are offered for saving both on a change of page and on leaving the section through the main
// menu, on every terminal page.
//
// A family adds its page in its register routine:
//   TerminalPageSpec spec;
//   spec.family = &TerminalFamily::uface();  spec.page = ModulePage::Uface;
//   spec.deleteButtonName = "AdvGlowButton269"; spec.cardTab = PersonCardView::PageUface;
//   spec.sortStateColumn = true|false; spec.initLib = true|false;
//   spec.prepareSave = [](TerminalPageSave& s) { ... };   // optional: extra columns of new rows
//   spec.fullSync = [](TerminalPage& page, const QStringList& row, bool rowUnsaved) { ... };
//   TerminalPage::Register(spec);   (or a subclass: Register(spec, [](panel, spec){ return new X(panel, spec); }))
// Find the page object with TerminalPage::of(panel, ModulePage::Uface).
#include "biometrics/hikvisionterminals.h"
#include "integration/modulepages.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QMenu;
class QPoint;

namespace vessar::integration { class ModulesSectionPanel; }
namespace vessar::ui { class StringGrid; }

namespace vessar::biometrics {

class TerminalDialog;
class TerminalPage;
class TerminalTaskWait;
struct TerminalFamily;

struct TerminalPageSpec {
    const TerminalFamily* family = nullptr;
    vessar::integration::ModulePage page = vessar::integration::ModulePage::Hikvision;
    QString deleteButtonName;     // "Удалить терминал": AdvGlowButton145, AdvGlowButton258, ...
    bool sortStateColumn = false; // a header click on column 0 sorts too
    bool initLib = true;          // ticking the switch with the module off loads the server's library
    int cardTab = -1;             // the person card's tab shown while the module is on (-1: none)
    // The family's part of the save (e.g. columns of new rows), called before it; it may throw
    // nothing: a value it cannot read has its default.
    std::function<void(TerminalPage& page, TerminalPageSave& save)> prepareSave;
    // "Выполнить полную синхронизацию" (button and the menu item where the family has one) for the
    // selected row; rowUnsaved: the row carries a state sign. Default: the task runner's full
    // synchronisation of that one terminal.
    std::function<void(TerminalPage& page, const QStringList& row, bool rowUnsaved)> fullSync;
};

class TerminalPage : public QObject {
    Q_OBJECT
public:
    TerminalPage(vessar::integration::ModulesSectionPanel& panel, const TerminalPageSpec& spec);

    // The page object of a modules panel (made by the page extension), or nullptr.
    static TerminalPage* of(vessar::integration::ModulesSectionPanel& panel, vessar::integration::ModulePage page);
    using Factory = std::function<TerminalPage*(vessar::integration::ModulesSectionPanel&, const TerminalPageSpec&)>;
    // Installs the page extension (build, filled, save, leaving) of spec.page.
    static void Register(const TerminalPageSpec& spec, Factory make = {});

    // ---- handlers ------------------------------------------------------------------------
    void onSwitchClicked();              // CheckBox24Click / CheckBox75Click
    void onAddTerminal();                // AdvGlowButton65Click / AdvGlowButton256Click
    void onEditTerminal();               // AdvGlowButton91Click / AdvGlowButton257Click, double click on a row
    void onDeleteTerminal();             // AdvGlowButton145Click / AdvGlowButton258Click
    void onGridMenu(const QPoint& pos);  // grid MouseDown, right button
    void onFullSync();                   // AdvGlowButton166Click / AdvGlowButton259Click, N91Click
    // The page save; true when it was written.
    bool save();                         // AdvGlowButton167Click / AdvGlowButton260Click
    // Asked when the page or the section is left: with unsaved changes the question and, on Yes,
    // the save. False keeps the operator on the page (the save failed, nothing is lost).
    bool confirmLeave();
    void onFilled();                     // after FillModulesSection

    bool changed() const { return m_changed; } // HikvisionPageChanged / DahuaPageChanged
    RowState rowState(int row) const;
    void setRowState(int row, RowState state);
    QVector<TerminalRow> rows() const;
    QStringList selectedRow() const;     // the current row's cells (empty: none)

    // Shows the dialog modally; tests answer without a modal loop.
    std::function<int(QDialog* dialog)> runDialog;
    // The clock of the save.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    const TerminalPageSpec spec;
    const TerminalFamily& family;
    vessar::integration::ModulesSectionPanel& panel;
    vessar::ui::StringGrid* grid;
    QMenu* menu;                 // PopupMenu13 / PopupMenu16
    TerminalDialog* dialog();    // TForm77 / TForm47, made on first use
    TerminalTaskWait* initWait() const { return m_initWait; }
    // The time limit of the library load (initlib).
    int initLibTimeoutMs = 5000;

private:
    void setTerminalButtons(bool on);
    // The dialog for a new terminal (editedRow -1) or a grid row's (0-based); true on OK.
    bool askTerminal(int editedRow, const QString& refusalWhenChanged);
    void fillRowFromDialog(int row);
    void setBusy(bool busy);
    void startInitLib();
    bool m_changed = false;
    QPointer<TerminalDialog> m_dialog;
    TerminalTaskWait* m_initWait = nullptr;
};

// Shows or hides the person card's tab of a family by its module switch (every card in the
// window of `anyWidget`).
void ShowTerminalCardTab(QWidget* anyWidget, int cardTab, bool on);

} // namespace vessar::biometrics
