#pragma once
// The Tank family on the workstation: page 9 of "Модули и интеграция" (CheckBox6 with no library
// load, AdvStringGrid39 sorting on every column, PopupMenu18, the buttons AdvGlowButton88/87/31/
// 11/121) and the person card's "Tank" tab (ImageEnView8, CheckBox79, CheckBox82 and the buttons
// AdvGlowButton134/277/165/276/133), whose "Синхронизировать данные" visits every Tank terminal.
#include "biometrics/ui/terminalcardtab.h"
#include "biometrics/ui/terminalpage.h"

namespace vessar::db { class Session; }

namespace vessar::biometrics {

const TerminalPageSpec& TankPageSpec();
const TerminalCardTabSpec& TankCardTabSpec();

// "Синхронизировать данные" of the card's "Tank" tab for the person. mainDb: the main database
// (default: the main window's).
void SyncPersonWithTankTerminals(TerminalCardTab* tab, const QString& personId, db::Session* mainDb = nullptr);

// Installs the page, the card tab and its synchronisation.
void RegisterTankTerminals();

} // namespace vessar::biometrics
