/*
 * Turns a row of the terminal grid into what one operation needs: the question to ask, the
 * runner's input and the closing message. The functions are stateless and read the row through
 * TerminalCell, so a short row yields empty texts. The mode names written here are the ones
 * TerminalRunner::run compares against, so both places must change together.
 */
#include "biometrics/terminalops.h"

#include "biometrics/terminalsync.h"

namespace vessar::biometrics {

// value() returns an empty string for an index outside the list, which is why the callers make no
// length checks.
QString TerminalCell(const QStringList& row, int column) { return row.value(column); }

int CellNumberOr0(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // "12" and " 12 " give 12, while "12a" and an empty cell give 0. For the kind column 0 means
    // faces and fingerprints, so an unreadable kind leads to both being cleared.
    return ok ? v : 0;
}

QString TerminalKindText(const QString& kind)
{
    if (kind == QLatin1String("1"))
        return QStringLiteral("Отпечаток пальца");
    if (kind == QLatin1String("2"))
        return QStringLiteral("Лицо");
    // "0", an empty cell and unknown values end up here, in line with the 0 that CellNumberOr0
    // gives for an empty kind.
    return QStringLiteral("Отпечаток пальца + Лицо");
}

QString TerminalInfoText(const QStringList& row, bool withKind)
{
    using namespace TerminalColumn;
    QStringList lines{QStringLiteral("Серийный №: ") + TerminalCell(row, Serial),
                       QStringLiteral("Версия ПО: ") + TerminalCell(row, Firmware),
                       QStringLiteral("Версия оборудования: ") + TerminalCell(row, Hardware),
                       QStringLiteral("Время добавления: ") + TerminalCell(row, Added),
                       QStringLiteral("Время изменения: ") + TerminalCell(row, Changed)};
    if (withKind)
        lines << QStringLiteral("Возможности распознавания: ") + TerminalKindText(TerminalCell(row, Kind));
    return lines.join(QStringLiteral("\r\n"));
}

TerminalRunInput OperationRunInput(TerminalOperation op, const QStringList& row)
{
    TerminalRunInput in;
    in.termIp = TerminalCell(row, TerminalColumn::Ip);
    in.termPort = TerminalCell(row, TerminalColumn::Port);
    // Applies to the single commands; ClearAll doubles it below.
    in.timeoutMs = 5000;
    switch (op) {
    case TerminalOperation::ClearAll:
        in.runMode = QStringLiteral("clearall");
        in.timeoutMs = 10000;
        // TerminalRunner::runClearAll uses the kind to skip the clears that the terminal does not
        // support.
        in.termFlag1 = CellNumberOr0(TerminalCell(row, TerminalColumn::Kind));
        break;
    case TerminalOperation::Capabilities: in.runMode = QStringLiteral("getdvsability"); break;
    case TerminalOperation::GetTime: in.runMode = QStringLiteral("gettime"); break;
    case TerminalOperation::SetTime: in.runMode = QStringLiteral("settime"); break;
    case TerminalOperation::Restart: in.runMode = QStringLiteral("restart"); break;
    // Info sets no run mode, since its text comes from the row itself.
    case TerminalOperation::Info: break;
    }
    return in;
}

std::pair<QString, QString> OperationQuestion(TerminalOperation op, const QStringList& row)
{
    const QString name = QLatin1Char('"') + TerminalCell(row, TerminalColumn::Name) + QLatin1Char('"');
    if (op == TerminalOperation::ClearAll)
        return {QStringLiteral("Вы действительно хотите удалить все данные с терминала ") + name,
                QStringLiteral("Удалить все данные")};
    if (op == TerminalOperation::Restart)
        return {QStringLiteral("Вы действительно хотите перезагрузить устройство ") + name, QStringLiteral("Перезагрузка")};
    // A pair of empty texts means that there is nothing to ask.
    return {};
}

QString OperationDoneText(TerminalOperation op)
{
    switch (op) {
    case TerminalOperation::ClearAll: return QStringLiteral("Данные успешно удалены");
    case TerminalOperation::SetTime:
    case TerminalOperation::Restart: return QStringLiteral("Команда отправлена");
    // Info, Capabilities and GetTime have no closing message.
    default: return {};
    }
}

std::pair<QString, QString> FullSyncQuestion(const QStringList& row)
{
    return {QStringLiteral("Вы действительно хотите выполнить полную синхронизацию с терминалом \"")
                + TerminalCell(row, TerminalColumn::Name) + QLatin1Char('"'),
            QStringLiteral("Синхронизация")};
}

TerminalRunInput FullSyncRunInput(const QStringList& row, int loadCount)
{
    TerminalRunInput in;
    in.runMode = QStringLiteral("fullsync");
    in.termIp = TerminalCell(row, TerminalColumn::Ip);
    in.termPort = TerminalCell(row, TerminalColumn::Port);
    // Unlike the menu operations, a full synchronisation also needs the controller, whose id is
    // taken from the cell's text.
    in.ctrlId = ControllerIdOfCell(TerminalCell(row, TerminalColumn::Controller));
    in.termFlag1 = CellNumberOr0(TerminalCell(row, TerminalColumn::Kind));
    in.timeoutMs = 10000;
    // A count below 1 makes TerminalRunner::runFullSync skip the capacity check and go straight to
    // the clears.
    in.loadCount = loadCount;
    return in;
}

} // namespace vessar::biometrics
