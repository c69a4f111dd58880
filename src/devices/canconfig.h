#pragma once
// The configuration of a CAN device: 22 bytes that the device keeps, read with the command "0101"
// and written with "0201" + "0316" + the block. A list choice is stored as its position plus 1.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace vessar::devices {

// The eleven lists of the CAN page, in block order (bytes 1-4 and 6-12).
enum CanList : int {
    CanLockType = 0, CanSoundInternal, CanSoundExternal, CanReaderMode, CanWiegandCrc, CanDoorSensor, CanExitButton,
    CanLight, CanFireInput, CanAutoAdd, CanOrientation, CanListCount
};
// The entries of a list.
QStringList CanListEntries(int list);
// The reader mode that takes a Wiegand length and check (position 1, "Wiegand заданной длины").
inline constexpr int kCanWiegandFixedLength = 1;

struct CanConfig {
    std::array<int, CanListCount> lists{}; // list positions, -1 for no choice
    int wiegandLength = 26;   // 26..66
    int impulseTenths = 0;    // tenths of a second
    int closeWaitTenths = 0;
    int fireGroup = 0;        // 0..255
    CanConfig() { lists.fill(-1); }
    bool complete() const;
    bool operator==(const CanConfig&) const = default;
};

// The page as can_config_clear leaves it.
CanConfig ClearedCanConfig();
// "Показать стандартные настройки".
inline constexpr char kCanStandardBlock[] = "020101011A010301020301010A0000001E0000000200";
// A block as the page shows it; nothing when it is not at least 43 hexadecimal digits. Byte 22
// is read only from a text longer than 43 digits. A list value beyond its list leaves it unchosen.
std::optional<CanConfig> CanConfigFromHex(const QString& block);
// 44 digits; byte 21 is 02.
QString CanConfigToHex(const CanConfig& config);
// The reader-mode rule: any mode but the fixed length sets the check to "проверять".
void ApplyCanReaderModeRule(CanConfig& config);

// The commands.
inline constexpr char kCanReadCommand[] = "0101";
QString CanWriteCommand(const CanConfig& config); // "0201" + "0316" + block

} // namespace vessar::devices
