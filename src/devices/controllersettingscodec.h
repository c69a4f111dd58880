#pragma once
// The wire form of a controller's own settings: the seven parameters of the server task "setdvs"
// built from the fb_dvs columns of a passage point. The property pages send what the operator
// edited; the replacement of a controller sends the stored row of the old one. Pure functions:
// no database, no server.
#include "devices/controllers.h"

#include <QString>
#include <QStringList>

namespace vessar::devices {

// Model class of a controller: 5 CAN device, 2 "3B", 4 "3D", 3 "3A", 1 any other ("3C" too).
int ControllerModelClass(const QString& id);
// Characters 5-6 of the id are "3C".
bool IsModel3C(const QString& id);

// ---- small encoders -------------------------------------------------------------------------

// The value as `digits` upper-case hexadecimal digits (two's complement pattern, cut to the width).
QString HexDigits(qint64 value, int digits);
// A whole degree value (-40..80) as a temperature word: -20 "FEC0", 25 "0190".
QString TemperatureToHex(int degrees);
// The bytes of a hexadecimal text in reverse order ("0190" -> "9001"); an odd length first gets
// a leading "0".
QString ReverseHexBytes(const QString& hex);
// vsd 1 "0101", 2 "0202", else "0000".
QString SoundCode(int vsd);
// The fire trigger position as the controller knows it. Class-1 controllers (every model but
// 3A, 3B and 3D) are offered the five-entry list, so they get its codes: 1 "0B", 2 "A1", 3 "A2",
// 4 "0D"; the others 1 "51", 2 "52"; anything else "00".
QString FireCode(const QString& id, int falarm);
// Bit 3 the UDP request (port above 0), bit 2 the thermo sensor, bits 1-0 the button choice.
int ConfirmationByte(int port, int thermo, int button);
// flag8 with the PIN bits (2-4) dropped when the mode (bits 1-0) is 0.
int ControlKeyByte(int flag8);
// The key filter digit of a reader by its list position (0..3): 1, 2, 4, 8.
int KeyFilterDigit(int position);
// The list position of a key filter digit: 2 -> 1, 4 -> 2, 8 -> 3, anything else 0.
int KeyFilterPosition(int digit);

// ---- blocks ---------------------------------------------------------------------------------

QString MainBlock(const DvsRow& row);              // 10 bytes
QString OptionBlock(const DvsRow& row);            // 16 bytes
QString ExtendedOptionBlock(const DvsRow& row);    // 22 bytes
QString PassThroughBlock(const DvsRow& row);       // 18 bytes

// One reader input as the reader tab sets it. `type` is the list value: 0 Dallas, 1..13 Wiegand
// and keypads, 255 not used.
struct ReaderSettings {
    int type = 1;
    int shift = 0;
    int bits = 64;
    bool crc = true;
    bool reverse = false;
    bool operator==(const ReaderSettings&) const = default;
};
// 8 bytes of one reader.
QString ReaderHalf(const ReaderSettings& reader);
// 16 bytes: reader 1, then reader 2.
QString ReaderBlock(const ReaderSettings& reader1, const ReaderSettings& reader2);
// The fixed block of a type that takes no reader settings ("счетчик" both not used; hotel reader
// and thermo sensor both Dallas), or empty for the other types.
QString FixedReaderBlock(int vtype);

// The temperature settings of a thermo sensor (the temp_sens column).
struct TemperatureSettings {
    int lower = -40;
    int upper = 80;
    int step = 1;           // early report, whole degrees 0..50
    int periodMinutes = 60; // 1..1440
    bool operator==(const TemperatureSettings&) const = default;
};
// 7 bytes.
QString TemperatureBlock(const TemperatureSettings& t);
// The stored block as the page shows it: a text that is not 14 digits gives the defaults; a
// bound outside -40..80 its default, an upper bound below the lower both defaults; a step
// outside 0..50 gives 1, a period outside 1..1440 gives 60.
TemperatureSettings DecodeTemperatureBlock(const QString& block);

// The guard functions (the asec column).
struct GuardSettings {
    int input3 = 0;  // 0 not used, 1 normally closed, 2 normally open
    int input4 = 0;
    int output = 0;  // 0 siren 1, 1 siren 2, 2 indicator 1, 3 indicator 2
    int minutes = 0; // 0..60
    bool untilDisarmed = false;
    bool operator==(const GuardSettings&) const = default;
};
// 4 bytes; minutes above 60 go as 60, "until disarmed" as FF.
QString GuardBlock(const GuardSettings& g);
// The stored block as the page shows it: fewer than 6 digits give the defaults; a list value
// beyond its list the first entry; 8 digits also the time (FF: until disarmed, above 60: 60).
GuardSettings DecodeGuardBlock(const QString& block);
// Indicator outputs keep no after-alarm time.
inline bool GuardOutputHasTime(int output) { return output < 2; }

// ---- the task -------------------------------------------------------------------------------

struct SetdvsOptions {
    // The pass-through values differ from those loaded (or the sender wants them sent anyway).
    bool sendPassThrough = false;
    // The guard tab applies to this point; otherwise param7 is empty.
    bool guardShown = false;
};

// param1..param7 of "setdvs" from the columns of the row (rfid, temp_sens and asec as they are
// to be stored). Model 3C sends empty param5 and param6; a reader block that is not 32 digits goes
// empty; the thermo sensor (vtype 13) sends its temperature block as param6.
QStringList SetdvsParams(const DvsRow& row, const SetdvsOptions& options);
// {"command":"setdvs","param1":...,"param7":...,"accesskey":...} in that order.
QString SetdvsCommandText(const QStringList& params, const QString& accessKey);

} // namespace vessar::devices
