#pragma once
// The operations on one terminal of a family's page (its right-click menu and the full
// synchronisation): which runner mode each one is, its inputs from the page grid's row, and its
// questions and texts. The grid row is the page's 17 columns (0 state, 1 name, 2 model, 3 IP,
// 4 port, 5 controller text, 6 login, 7 password, 8 direction, 9 serial, 10 firmware,
// 11 hardware, 12 added, 13 changed, 14 stored IP, 15 kind, 16 stored port).
#include "biometrics/terminalrunner.h"

#include <QString>
#include <QStringList>

namespace vessar::biometrics {

namespace TerminalColumn {
enum : int { State = 0, Name = 1, Model = 2, Ip = 3, Port = 4, Controller = 5, Login = 6, Password = 7, Direction = 8,
             Serial = 9, Firmware = 10, Hardware = 11, Added = 12, Changed = 13, StoredIp = 14, Kind = 15, StoredPort = 16 };
}
inline constexpr int TerminalColumnCount = 17;

enum class TerminalOperation {
    Info,          // "Информация об устройстве"
    ClearAll,      // "Удалить ВСЕ данные"
    Capabilities,  // "Узнать возможности терминала"
    GetTime,       // "Получить дату и время"
    SetTime,       // "Установить дату и время сервера"
    Restart,       // "Перезагрузить устройство"
};

// The cell of a row, empty when the row is shorter.
QString TerminalCell(const QStringList& row, int column);
// A cell read as a whole number; 0 when it is not one.
int CellNumberOr0(const QString& text);

// "Информация об устройстве": six lines from the stored identity, joined by CR LF.
// withKind false: the five lines without "Возможности распознавания" (Tank).
QString TerminalInfoText(const QStringList& row, bool withKind = true);
// "Отпечаток пальца", "Лицо" or "Отпечаток пальца + Лицо".
QString TerminalKindText(const QString& kind);

// The runner's input for an operation other than Info.
TerminalRunInput OperationRunInput(TerminalOperation op, const QStringList& row);
// The question asked first (ClearAll, Restart), with its caption; empty for the others.
std::pair<QString, QString> OperationQuestion(TerminalOperation op, const QStringList& row);
// What the operator is told after a successful run (empty: the operation shows its result itself).
QString OperationDoneText(TerminalOperation op);

// The full synchronisation of a row: its question and the runner's input.
std::pair<QString, QString> FullSyncQuestion(const QStringList& row);
TerminalRunInput FullSyncRunInput(const QStringList& row, int loadCount);

} // namespace vessar::biometrics
