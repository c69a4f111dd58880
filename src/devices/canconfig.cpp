/*
 * Converts a CAN device's configuration between the hexadecimal block it stores and the list
 * positions and numbers that the page works with. Reading checks the length first, then decodes
 * field by field and gives nothing at the first one that is not hexadecimal. Writing lays the same
 * fields out in the same byte order, so a layout change must be made in both directions.
 */
#include "devices/canconfig.h"

#include "devices/controllersettingscodec.h"

namespace vessar::devices {

namespace {

const char* const kSound[] = {"только проход", "только взлом", "все события", "без звука"};
const char* const kContact[] = {"нормально-разомкнутый (NO)", "нормально-замкнутый (NC)", "не используется"};

// Block byte (0-based) of each list.
constexpr int kListByte[CanListCount] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};

QStringList texts(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromUtf8(s);
    return out;
}

int byteAt(const QString& hex, int index, bool* ok)
{
    return hex.mid(index * 2, 2).toInt(ok, 16);
}

// The low byte comes first in the block: "0A000000" is turned into "0000000A" and gives 10, one
// second in tenths.
int littleEndian32(const QString& hex, int index, bool* ok)
{
    return static_cast<int>(ReverseHexBytes(hex.mid(index * 2, 8)).toUInt(ok, 16));
}

} // namespace

// The order here fixes the stored byte, and the entry count bounds what CanConfigFromHex accepts,
// so reordering or removing a text changes the meaning of existing blocks.
QStringList CanListEntries(int list)
{
    switch (list) {
    case CanLockType: return texts({"электромагнитный", "электромеханический"});
    case CanSoundInternal:
    case CanSoundExternal: return texts({kSound[0], kSound[1], kSound[2], kSound[3]});
    case CanReaderMode:
        return texts({"Wiegand авто", "Wiegand заданной длины", "Dallas", "Кодовая панель 4 бита", "Кодовая панель 8 бит"});
    case CanWiegandCrc: return texts({"проверять", "не проверять"});
    case CanDoorSensor:
    case CanExitButton:
    case CanFireInput: return texts({kContact[0], kContact[1], kContact[2]});
    case CanLight: return texts({"нормально-включенная", "нормально-отключенная ", "не используется"});
    case CanAutoAdd: return texts({"отключен", "включен"});
    case CanOrientation: return texts({"1 - вход / 2 - выход", "1 - выход / 2 - вход"});
    default: return {};
    }
}

bool CanConfig::complete() const
{
    for (int v : lists)
        if (v < 0)
            return false;
    return true;
}

CanConfig ClearedCanConfig()
{
    // The mode is still -1 here, so the rule sets the Wiegand check to 0 while the other lists
    // stay unchosen.
    CanConfig c;
    ApplyCanReaderModeRule(c);
    return c;
}

void ApplyCanReaderModeRule(CanConfig& c)
{
    if (c.lists[CanReaderMode] != kCanWiegandFixedLength)
        c.lists[CanWiegandCrc] = 0;
}

std::optional<CanConfig> CanConfigFromHex(const QString& text)
{
    const QString hex = text.toUpper();
    if (hex.size() < 43)
        return std::nullopt;
    bool ok = true;
    CanConfig c;
    for (int l = 0; l < CanListCount; ++l) {
        const int v = byteAt(hex, kListByte[l], &ok);
        if (!ok)
            return std::nullopt;
        // For the two-entry lock list, 02 gives position 1, while 00 and 03 both give -1 without
        // rejecting the block.
        c.lists[l] = v >= 1 && v <= CanListEntries(l).size() ? v - 1 : -1;
    }
    c.wiegandLength = byteAt(hex, 4, &ok);
    if (!ok)
        return std::nullopt;
    c.impulseTenths = littleEndian32(hex, 12, &ok);
    if (!ok)
        return std::nullopt;
    c.closeWaitTenths = littleEndian32(hex, 16, &ok);
    if (!ok)
        return std::nullopt;
    c.fireGroup = 0;
    if (hex.size() > 43) {
        c.fireGroup = byteAt(hex, 21, &ok);
        if (!ok)
            return std::nullopt;
    }
    ApplyCanReaderModeRule(c);
    return c;
}

QString CanConfigToHex(const CanConfig& c)
{
    QString out;
    const auto b = [](int v) { return HexDigits(v, 2); };
    // The Wiegand length sits at byte 4, between the fourth and fifth lists, so the lists are
    // written in two runs. An unchosen list becomes 0, which reads back as unchosen.
    for (int l = 0; l < 4; ++l)
        out += b(c.lists[l] + 1);
    out += b(c.wiegandLength);
    for (int l = 4; l < CanListCount; ++l)
        out += b(c.lists[l] + 1);
    out += ReverseHexBytes(HexDigits(c.impulseTenths, 8));
    out += ReverseHexBytes(HexDigits(c.closeWaitTenths, 8));
    out += QStringLiteral("02") + b(c.fireGroup);
    return out;
}

QString CanWriteCommand(const CanConfig& c) { return QStringLiteral("02010316") + CanConfigToHex(c); }

} // namespace vessar::devices
