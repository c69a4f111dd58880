#pragma once
// The Hikvision page of "Модули и интеграция" (page 6 of AdvOfficePager19): the module switch
// CheckBox24 (the server loads its library before the box may stay ticked), the terminal grid
// AdvStringGrid31 edited locally with a state picture per row, the terminal menu PopupMenu13 and
// "Сохранить изменения", which makes the family's tables on the first switch-on and writes the
// switch and the rows in one transaction.
#include "biometrics/hikvisionterminals.h"
#include "integration/modulepages.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;

namespace vessar::integration { class ModulesSectionPanel; }
namespace vessar::ui { class StringGrid; }

namespace vessar::biometrics {

class TerminalDialog;
class TerminalTaskWait;

// The operations of a stored terminal row that run the task runner (device operations and the
// full synchronisation); the runner's part of the module installs them. Keys: "info" (N73),
// "clearall" (N74), "ability" (N78), "gettime" (N82), "settime" (N80), "restart" (N76),
// "fullsync" (AdvGlowButton166). The row's 17 cells are passed.
using TerminalRowAction = std::function<void(QWidget* page, const QStringList& row)>;
void SetHikvisionRowAction(const QString& key, TerminalRowAction action);

class HikvisionPage : public QObject {
    Q_OBJECT
public:
    explicit HikvisionPage(vessar::integration::ModulesSectionPanel& panel);

    // The page object of a modules panel (made by the page extension), or nullptr.
    static HikvisionPage* of(vessar::integration::ModulesSectionPanel& panel);
    // Installs the page extension (build, filled, save, leaving) of page 6.
    static void Register();

    // ---- handlers ------------------------------------------------------------------------
    void onSwitchClicked();              // CheckBox24Click
    void onAddTerminal();                // AdvGlowButton65Click
    void onEditTerminal();               // AdvGlowButton91Click, double click on a row
    void onDeleteTerminal();             // AdvGlowButton145Click
    void onGridMenu(const QPoint& pos);  // AdvStringGrid31MouseDown, right button
    void onFullSync();                   // AdvGlowButton166Click
    // The page save; true when it was written.
    bool save();                         // AdvGlowButton167Click
    // Asked when the page is left: with unsaved changes the question and, on Yes, the save. False
    // keeps the operator on the page (the save failed, nothing is lost).
    bool confirmLeave();
    void onFilled();                     // after FillModulesSection

    bool changed() const { return m_changed; } // HikvisionPageChanged
    RowState rowState(int row) const;
    void setRowState(int row, RowState state);
    QVector<TerminalRow> rows() const;

    // Shows the dialog modally; tests answer without a modal loop.
    std::function<int(QDialog* dialog)> runDialog;
    // The clock of the save.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    vessar::integration::ModulesSectionPanel& panel;
    vessar::ui::StringGrid* grid;
    QMenu* menu;                 // PopupMenu13
    QAction* infoAction;         // N73 "Информация об устройстве"
    QAction* clearAllAction;     // N74 "Удалить ВСЕ данные"
    QAction* abilityAction;      // N78 "Узнать возможности терминала"
    QAction* getTimeAction;      // N82 "Получить дату и время"
    QAction* setTimeAction;      // N80 "Установить дату и время сервера"
    QAction* restartAction;      // N76 "Перезагрузить устройство"
    TerminalDialog* dialog();    // TForm77, made on first use
    TerminalTaskWait* initWait() const { return m_initWait; }
    // The time limit of the library load (initlib).
    int initLibTimeoutMs = 5000;

private:
    void setTerminalButtons(bool on);
    // The dialog for a new terminal (editedRow -1) or a grid row's (0-based); true on OK.
    bool askTerminal(int editedRow, const QString& refusalWhenChanged);
    void fillRowFromDialog(int row);
    void runRowAction(const QString& key);
    void setBusy(bool busy);
    void startInitLib();
    bool m_changed = false;
    QPointer<TerminalDialog> m_dialog;
    TerminalTaskWait* m_initWait = nullptr;
};

// Shows or hides the person card's "Hikvision" tab by the module switch (every card in the
// window of `anyWidget`).
void ShowHikvisionCardTab(QWidget* anyWidget);

} // namespace vessar::biometrics
