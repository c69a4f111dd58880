#pragma once
// Commands to one controller that need no settings page: its mode, a full load, the reset of its
// repeat-pass state, a test signal and its firmware version. Each checks what may be done, asks
// where it must, sends the command and tells the operator the outcome through the message seam.
#include "session/taskrunner.h"

#include <QString>

#include <functional>

namespace vessar::devices {

// Runs a server task in the task window (ServerTaskDialog::run in the program).
using ServiceTaskRunner = std::function<vessar::session::TaskOutcome(const QString& command, int timeoutSeconds)>;

// Types 9, 11 and 13 (control board, counter, thermo sensor) take no service command.
bool TakesServiceCommands(int vtype);

// Mode of one controller (0 "контроль", 1 "открыт", 2 "закрыт"; itemText the menu item's text).
// Returns true when the controller took it.
bool SetControllerMode(const QString& id, int vtype, int mode, const QString& itemText);
// The device menu's full load.
bool RequestControllerFullLoad(const QString& id, int vtype);
// The repeat-pass reset; fromPage: the page " Дополнительно " (which also reports success).
bool ClearRepeatPasses(const QString& id, int vtype, bool fromPage, const ServiceTaskRunner& runTask);
// "Тестовый сигнал".
void SendTestSignal(const QString& id, int vtype);
// The firmware version, shown to the operator. Returns the text shown (empty on failure).
QString getdvsversion(const QString& id, const ServiceTaskRunner& runTask);

// The page " Дополнительно ", "Выполнить": item 0 full load, 1 repeat-pass reset, 2 version.
// vtypeText is the selected table row's type (column 4).
void ExecuteExtraCommand(const QString& macText, const QString& vtypeText, int item, const ServiceTaskRunner& runTask);

// The JSON text of a controller task ({"command":c,"param1":id,"accesskey":key}).
QString ControllerTaskCommand(const QString& command, const QString& id);

} // namespace vessar::devices
