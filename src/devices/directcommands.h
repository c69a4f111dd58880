#pragma once
// Immediate commands to one controller: its working mode from the page " Изменить режим работы
// контроллера ", the alarm loop from the state cell's menu of the devices table, the guard from
// the live plans' "Охрана" menu, and the GSM link settings of a GSM controller.
#include <QString>

#include <functional>

namespace vessar::devices {

// "Применить выбранный режим" (mode 0 "контроль", 1 "открыт", 2 "закрыт"). hasRow: the devices
// table holds a controller row; vtype: the selected row's type. refresh reads the table again on
// the id after a network controller's mode command. Returns true when the controller took it.
bool ApplySelectedMode(const QString& macText, int mode, const QString& modeText, bool hasRow, int vtype,
                       const std::function<void(const QString& id)>& refresh);

// "поставить тревожный шлейф на контроль" / "снять тревожный шлейф с контроля". Returns true
// when the server took the command; a refusal is told (it was silent once, and the operator
// believed the loop switched).
bool SetAlarmLoop(const QString& id, bool on);

// The guard answer means success when it has at least 27 characters and characters 23-24 are "F0".
bool GuardAnswerSucceeded(const QString& answer);
// "поставить на охрану" / "снять с охраны" for a controller of a live plan. busy switches the
// main panel off (and the hourglass on) while the server answers. Returns true on success.
bool SetGuard(const QString& id, bool on, const std::function<void(bool busy)>& busy = {});

// The link list of the GSM tab: 0 no choice, 1 "Только Ethernet", 2 and 3 the two
// "Основной: Ethernet, Резервный: GPRS" variants.
QString GsmLinkCode(int linkIndex);
// "Записать GSM настройки в контроллер": address is the editor's text (blanks are removed and
// written back). Returns true when the controller took the settings.
bool WriteGsmSettings(const QString& macText, QString& address, int linkIndex);

} // namespace vessar::devices
