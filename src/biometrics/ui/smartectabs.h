#pragma once
// The fingerprint-reader tabs go with the Smartec switch: the person card's page
// " Отпечатки пальцев " is shown exactly while the module is on, the controller page
// " Биометрические считыватели " while it is on and the operator's type allows that page.
class QWidget;

namespace vessar::biometrics {

// Every card and controller pager in the window of `anyWidget`; at start-up and after the
// page " Smartec " is saved.
void ShowSmartecTabs(QWidget* anyWidget);

} // namespace vessar::biometrics
