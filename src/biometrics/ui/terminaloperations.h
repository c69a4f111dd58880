#pragma once
// The operations on face and fingerprint terminals as a family's page and the person card start
// them: the right-click menu of a terminal row (PopupMenu13 on the Hikvision page), the full
// synchronisation of the selected terminal ("Выполнить полную синхронизацию") and the
// synchronisation of one person ("Синхронизировать данные" of the card's terminal tab). Each
// asks its question, fills the family's runner window, shows it modally and reports the outcome
// through the message seam.
#include "biometrics/terminalops.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

namespace vessar::db { class Session; }

namespace vessar::biometrics {

struct RunnerOutcome {
    int result = 0; // 1 or 7
    QString taskError;
    QString taskResult;
};
// Shows the family's runner window (created on first use) modally with the input.
RunnerOutcome RunTerminalRunner(QWidget* parent, const TerminalFamily& family, const TerminalRunInput& input);

// One menu operation on the page grid's row (nothing for an empty row).
void RunTerminalOperation(QWidget* parent, const TerminalFamily& family, const QStringList& row, TerminalOperation op);

// The family's terminal menu (item names from family.menuItems; an item without a name is left
// out): "Информация об устройстве", "Выполнить полную синхронизацию" (fullSync), "Дополнительно"
// with "Удалить ВСЕ данные", "Узнать возможности терминала", "Дата и время" ("Получить дату и
// время", "Установить дату и время сервера"), "Перезагрузить устройство" and a hidden
// "Настройки". selectedRow gives the row the menu was opened on when an item is chosen. The page
// opens it only on a stored row (no state picture).
QMenu* BuildTerminalMenu(QWidget* parent, const TerminalFamily& family, std::function<QStringList()> selectedRow,
                         std::function<void()> fullSync = {});

// "Выполнить полную синхронизацию" for the selected row (nothing for an empty row). rowUnsaved:
// the row carries a state picture. mainDb: the main database (default: the main window's).
void RunTerminalFullSync(QWidget* parent, const TerminalFamily& family, const QStringList& row, bool rowUnsaved,
                         db::Session* mainDb = nullptr);

// What the person card tells the per-person synchronisation.
struct PersonSyncInput {
    QString personId;
    bool moduleOn = false;    // the family's module switch
    bool faceUnsaved = false; // the face changed, or "use the photo" differs from its stored state
    bool useFace = false;     // "Использовать фотографию для доступа" ticked
    bool useFingers = false;  // "Использовать отпечатки для доступа" ticked and a slot holds a template
};
// "Синхронизировать данные" of the card's terminal tab.
void SyncPersonWithTerminals(QWidget* parent, const TerminalFamily& family, const PersonSyncInput& person,
                             db::Session* mainDb = nullptr);
// Its run once the person's task lines are read: none tells "Отсутствуют данные для
// синхронизации"; otherwise the family's runner synchronises the lines (faces and fingerprints as
// asked) and its log tells the outcome.
void RunPersonSyncLines(QWidget* parent, const TerminalFamily& family, const QStringList& lines, bool useFace,
                        bool useFingers);

} // namespace vessar::biometrics
