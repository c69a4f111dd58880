#pragma once
// The accounts section's registration with the main window.

namespace vessar::accounts {

// Registers the accounts panel as section 2 ("Учетные записи") with the main window's section
// registry: made with the main window, its grid refilled each time the section is opened.
void RegisterAccountsSection();

} // namespace vessar::accounts
