#pragma once
// What other modules add to the controller property pages: the access-scheme page, the camera and
// biometric binding pages, the people picker for room owners, the key counts and the bit
// calculator. Each module fills its hooks from its own register routine; an empty hook leaves the
// page empty or the button without effect.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vessar::devices {

// One page of the pager that another module fills.
struct ControllerPageSlot {
    // Makes the page's content (once, when the pager is built).
    std::function<QWidget*(QWidget* parent)> make;
    // Loads the page for a controller (its id without colons).
    std::function<void(QWidget* page, const QString& id)> load;
    // Enables or disables its editors with the controller's reachability.
    std::function<void(QWidget* page, bool on)> enable;
};

// The room owners chosen in the people picker (mode "hst").
struct RoomOwnerChoice {
    QString ids; // comma list of user ids
    int count = 0;
};

struct ControllerPageHooks {
    ControllerPageSlot schemes;     // " Cхемы доступа "
    ControllerPageSlot liniaVideo;  // " СВН Линия"
    ControllerPageSlot biometric;   // " Биометрические считыватели "
    ControllerPageSlot trassirVideo; // " СВН Trassir "
    // Opens the picker for the controller with the owner list so far ("*": the stored owners);
    // nothing when the operator did not apply a choice.
    std::function<std::optional<RoomOwnerChoice>(QWidget* parent, const QString& id, const QString& ownerList)> pickRoomOwners;
    // "Количество ключей *" for the controller (its display id).
    std::function<void(QWidget* parent, const QString& displayId)> showKeyCounts;
    // "Битовый калькулятор".
    std::function<void(QWidget* parent)> bitCalculator;
};

ControllerPageHooks& controllerPageHooks();

} // namespace vessar::devices
