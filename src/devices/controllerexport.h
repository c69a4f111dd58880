#pragma once
// "Экспорт параметров": the settings the property pages show, one a line in the words of the
// pages, written as a code page 1251 text with CR LF line ends.
#include <QString>
#include <QStringList>

namespace vessar::devices {

// The texts the controls show, in the order of the file.
struct ControllerExportValues {
    QString displayId;
    QStringList main;    // name, type, orientation, exit button, door sensor, impulse, open wait, close wait
    QStringList extra;   // repeat pass, passes at an open door, key limit, one-time keys, outside the
                         // schedule, people inside, sound, summer time
    QStringList confirm; // wait 1, wait 2, filter 1, 2, timeout 1, 2, button 1, 2, thermo 1, 2, UDP port 1, 2
    QString fireTrigger;
    bool model3C = false;
    QStringList fireLinkNames; // the ticked controllers (model 3C only)
};

QStringList ControllerExportLines(const ControllerExportValues& v);
// Replaces the file with the lines; a file that cannot be written stays as it was. False with the
// reason when the write failed.
bool WriteControllerExport(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace vessar::devices
