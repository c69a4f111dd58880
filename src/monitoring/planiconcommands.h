#pragma once
// The commands of a live controller icon: the button press and the three modes. Each returns
// what the operator is to be told and, for a mode that took, the icon's new appearance; the
// window shows the message and repaints.
#include "devices/statepoll.h"

#include <QString>

#include <optional>

namespace vessar::monitoring {

struct PlanCommandOutcome {
    enum Icon { Information, Error };
    Icon icon = Information;
    QString caption;
    QString text;                                // empty: nothing to show
    std::optional<vessar::devices::PlanIconChange> appearance; // the icon's new look
};

// "Нажать кнопку": refused for an observer without the right and for a CAN controller; a server
// refusal is shown rather than dropped.
PlanCommandOutcome PushControllerButton(const QString& controllerId);

// "контроль", "открыт", "закрыт" (mode 0, 1, 2) for a controller whose icon shows `currentWord`.
// A controller of the classic line waits for the controller's answer ("01" only is success) and
// then stores the mode and journals it; a CAN controller goes through a CAN command.
PlanCommandOutcome SetControllerMode(const QString& controllerId, int mode, const QString& currentWord);

// The appearance after a mode change: the armed form stays armed.
vessar::devices::PlanIconChange ModeAppearance(int mode, const QString& currentWord);
// The CAN command text of a mode.
QString CanModeCommand(int mode);

} // namespace vessar::monitoring
