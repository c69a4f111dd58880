#pragma once
// The Uface terminals in the program: page 8 of "Модули и интеграция", the person card's tab
// "Uface" (AdvOfficePage67) and its per-person synchronisation.
#include "biometrics/ui/terminalcardtab.h"

namespace vessar::db { class Session; }

namespace vessar::biometrics {

const TerminalCardTabSpec& UfaceCardTabSpec();

// "Синхронизировать данные" of the card's tab (AdvGlowButton271), after the tab's own checks:
// a line for every Uface terminal (a terminal of a controller the person no longer reaches only
// removes him), the runner TForm87 in mode "sync". mainDb: default the main window's.
void SyncPersonWithUfaceTerminals(QWidget* parent, const QString& personId, bool useFace, db::Session* mainDb = nullptr);

void RegisterUfaceTerminals();

} // namespace vessar::biometrics
