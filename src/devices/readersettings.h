#pragma once
// The reader tab of the property pages: the reader types, the frame each type has, the rules that
// tie the check sum, byte order and the second reader of a two-point controller to the chosen
// types, and how a stored reader block (fb_dvs.rfid) is shown. Pure: the tab's widgets only show
// a ReaderPair.
#include "devices/controllersettingscodec.h"

#include <QStringList>
#include <QVector>

namespace vessar::devices {

inline constexpr int kReaderDallas = 0;
inline constexpr int kReaderWiegandAuto = 1;
inline constexpr int kReaderNotUsed = 255;

// The entries of a reader type list and their list values, in list order. Reader 2 ends with
// "Не используется"; a two-point controller does not offer "Wiegand - 56" for reader 2 (its code
// is read back as "not used" on such a controller).
QStringList ReaderTypeTexts(bool reader2, bool twoPoint);
QVector<int> ReaderTypeValues(bool reader2, bool twoPoint);
// The list value itself when the list offers it, else the first entry's (Dallas).
int SelectReaderByValue(int value, bool reader2, bool twoPoint);

// Frame length, the shift and bits a type starts with, and whether they are shown.
struct ReaderFrame {
    int length = 64;
    int shift = 0;
    int bits = 64;
    bool shown = false;
};
ReaderFrame ReaderFrameFor(int type);

// One reader as the tab shows it.
struct ReaderView {
    ReaderSettings settings;
    bool crcEnabled = true;
    bool reverseEnabled = true;
    int frameLength = 64;
    bool operator==(const ReaderView&) const = default;
};
struct ReaderPair {
    ReaderView reader1;
    ReaderView reader2;
    bool operator==(const ReaderPair&) const = default;
};

// A stored block as the tab shows it. tpn: 0 single point, 1 or 2 a point of a two-point
// controller; partnerVtype: the stored type of the other point (0 when it is not found).
ReaderPair DecodeReaderBlock(const QString& block, int tpn, int partnerVtype);
// The operator picked a type for reader 1 or 2 (which = 1 or 2).
ReaderPair PickReaderType(ReaderPair pair, int which, int type, int tpn, int partnerVtype);
// The shift or the bits changed: the other one gives way so that both fit in the frame.
void LimitShift(ReaderView& reader);
void LimitBits(ReaderView& reader);

// The block the tab gives.
inline QString ReaderBlockOf(const ReaderPair& p) { return ReaderBlock(p.reader1.settings, p.reader2.settings); }

// A two-point partner whose readers both use a Wiegand or keypad interface (first byte 00 in both
// halves of its stored block).
bool PartnerUsesWiegandReaders(const QString& partnerBlock);

} // namespace vessar::devices
