/*
 * Carries out terminal operations chosen in a terminal's menu or in the person card. Work on a
 * terminal goes through RunTerminalRunner(), which fills the family's window, runs it modally and
 * copies out its result; only the device information is answered without it. The entry functions
 * first turn away empty or unsaved input, then ask or read the database where needed, and start
 * the runner last, so a refusal or a failed read leaves the terminals untouched. Database errors
 * are caught here and shown, not passed on to the caller.
 */
#include "biometrics/ui/terminaloperations.h"

#include "platform/db/operatorerror.h"
#include "biometrics/log.h"
#include "biometrics/terminalsync.h"
#include "biometrics/ui/terminalrunnerwindow.h"
#include "mainwindow/ui/xmlviewerdialog.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"

#include <QMenu>

namespace vessar::biometrics {

namespace {

void showError(const QString& text, QWidget* parent)
{
    ui::message(text, QStringLiteral("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, parent);
}

void showDone(const QString& text, QWidget* parent)
{
    ui::message(text, QStringLiteral("Выполнено"), ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, parent);
}

// The question is a pair of text and title. Yes is the default button, and any other answer counts
// as no.
bool askYesNo(const std::pair<QString, QString>& question, QWidget* parent)
{
    return ui::message(question.first, question.second, ui::Icon::Question, {ui::Button::Yes, ui::Button::No},
                       ui::Button::Yes, parent)
        == ui::Button::Yes;
}

// The log gets the raw database message, the user the operator's wording of it.
void showDatabaseError(const db::DbError& e, QWidget* parent)
{
    qCWarning(lcBiometrics) << "terminal synchronisation lists not read:" << e.message();
    showError(db::OperatorDbErrorText(e, QStringLiteral("Списки синхронизации терминалов не прочитаны, синхронизация не начата")), parent);
}

} // namespace

RunnerOutcome RunTerminalRunner(QWidget* parent, const TerminalFamily& family, const TerminalRunInput& input)
{
    TerminalRunnerWindow* w = TerminalRunnerWindow::instance(family, parent);
    // The input must be in place before exec(). The window is shared between runs of the family,
    // so the outcome is copied out at once, before another run can replace it.
    w->input = input;
    RunnerOutcome out;
    out.result = w->exec();
    out.taskError = w->taskError();
    out.taskResult = w->taskResult();
    return out;
}

// Runs in a fixed order: the question if the operation has one, the runner, then the outcome shown
// in the form that suits the operation.
void RunTerminalOperation(QWidget* parent, const TerminalFamily& family, const QStringList& row, TerminalOperation op)
{
    if (row.isEmpty())
        return;
    // Answered from the cells of the row alone, without asking the terminal. A family's own
    // infoText takes precedence over the common text.
    if (op == TerminalOperation::Info) {
        ui::message(family.infoText ? family.infoText(row) : TerminalInfoText(row, family.recognitionInfo), {}, ui::Icon::None,
                    {ui::Button::Ok}, ui::Button::Ok, parent);
        return;
    }
    const auto question = OperationQuestion(op, row);
    // An operation whose question text is empty starts without asking.
    if (!question.first.isEmpty() && !askYesNo(question, parent))
        return;
    const RunnerOutcome r = RunTerminalRunner(parent, family, OperationRunInput(op, row));
    // Everything but Ok counts as a failure here, whereas the full synchronisation reports only
    // No.
    if (r.result != TerminalRunnerBase::Ok) {
        showError(r.taskError, parent);
        return;
    }
    switch (op) {
    case TerminalOperation::Capabilities: {
        auto* viewer = mainwindow::XmlViewerDialog::instance(parent);
        // The viewer is a shared window, and show() does nothing on a window that is already
        // visible. Closing it first makes the show below a new one with the new text.
        if (viewer->isVisible())
            viewer->close();
        viewer->viewText = r.taskResult;
        viewer->viewKind = QStringLiteral("xml");
        viewer->setWindowTitle(QStringLiteral("Просмотр XML"));
        // Not modal: the function returns while the viewer stays open.
        viewer->show();
        return;
    }
    case TerminalOperation::GetTime:
        ui::message(r.taskResult, {}, ui::Icon::None, {ui::Button::Ok}, ui::Button::Ok, parent);
        return;
    // Operations that return no text to display, such as ClearAll, SetTime and Restart, end with
    // their done message.
    default:
        showDone(OperationDoneText(op), parent);
        return;
    }
}

QMenu* BuildTerminalMenu(QWidget* parent, const TerminalFamily& family, std::function<QStringList()> selectedRow,
                         std::function<void()> fullSync)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(family.menuObjectName);
    // The handlers keep this pointer, as capturing the reference by value would copy the whole
    // family. The family and parent must therefore outlive the menu.
    const TerminalFamily* fam = &family;
    const TerminalMenuNames& names = family.menuItems;
    auto item = [&](QMenu* into, const QString& name, const QString& text, TerminalOperation op) {
        if (name.isEmpty())
            return;
        QAction* a = into->addAction(text);
        a->setObjectName(name);
        // Captures by value because it runs long after this function has returned. The row is
        // fetched at the click, not when the menu is built; without selectedRow the operation gets
        // an empty row and does nothing.
        QObject::connect(a, &QAction::triggered, menu, [parent, fam, selectedRow, op] {
            RunTerminalOperation(parent, *fam, selectedRow ? selectedRow() : QStringList(), op);
        });
    };
    item(menu, names.info, QStringLiteral("Информация об устройстве"), TerminalOperation::Info);
    // Not built through item(), because it calls the page's callback and not
    // RunTerminalOperation(). The entry also appears when no callback was given, and then does
    // nothing.
    if (!names.fullSync.isEmpty()) {
        QAction* a = menu->addAction(QStringLiteral("Выполнить полную синхронизацию"));
        a->setObjectName(names.fullSync);
        QObject::connect(a, &QAction::triggered, menu, [fullSync] {
            if (fullSync)
                fullSync();
        });
    }
    QMenu* more = menu->addMenu(QStringLiteral("Дополнительно"));
    item(more, names.clearAll, QStringLiteral("Удалить ВСЕ данные"), TerminalOperation::ClearAll);
    item(more, names.capabilities,
         names.capabilitiesText.isEmpty() ? QStringLiteral("Узнать возможности терминала") : names.capabilitiesText,
         TerminalOperation::Capabilities);
    QMenu* clock = more->addMenu(QStringLiteral("Дата и время"));
    item(clock, names.getTime, QStringLiteral("Получить дату и время"), TerminalOperation::GetTime);
    item(clock, names.setTime, QStringLiteral("Установить дату и время сервера"), TerminalOperation::SetTime);
    // A greyed entry with the same text and no handler. It does not depend on names.setTime, so a
    // family that sets both gets two entries.
    if (names.setTimeDisabled)
        clock->addAction(QStringLiteral("Установить дату и время сервера"))->setEnabled(false);
    item(more, names.restart, QStringLiteral("Перезагрузить устройство"), TerminalOperation::Restart);
    if (names.hiddenSettings)
        more->addAction(QStringLiteral("Настройки"))->setVisible(false);
    return menu;
}

void RunTerminalFullSync(QWidget* parent, const TerminalFamily& family, const QStringList& row, bool rowUnsaved,
                         db::Session* mainDb)
{
    if (row.isEmpty())
        return;
    if (rowUnsaved) {
        ui::message(QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"), QStringLiteral("Внимание"),
                    ui::Icon::Warning, {ui::Button::Ok}, ui::Button::Ok, parent);
        return;
    }
    // Asked before the database is read, so declining costs no query.
    if (!askYesNo(FullSyncQuestion(row), parent))
        return;
    int count = 0;
    try {
        db::Session& db = mainDb ? *mainDb : session::pFIBDatabase1();
        // The persons are counted for the controller named in the row's cell, and the count goes
        // to the runner with the row.
        count = CountFullSyncPersons(db, ControllerIdOfCell(TerminalCell(row, TerminalColumn::Controller)));
    } catch (const db::DbError& e) {
        showDatabaseError(e, parent);
        return;
    }
    const RunnerOutcome r = RunTerminalRunner(parent, family, FullSyncRunInput(row, count));
    // Only No brings an error message; after any other result the function ends silently.
    if (r.result == TerminalRunnerBase::No)
        showError(r.taskError, parent);
}

// Starts without a question, unlike the full synchronisation. A module that is off or an empty
// person id ends it silently, while an unsaved face is told to the user.
void SyncPersonWithTerminals(QWidget* parent, const TerminalFamily& family, const PersonSyncInput& person,
                             db::Session* mainDb)
{
    if (!person.moduleOn || person.personId.isEmpty())
        return;
    if (person.faceUnsaved) {
        ui::message(QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"), QStringLiteral("Внимание"),
                    ui::Icon::Warning, {ui::Button::Ok}, ui::Button::Ok, parent);
        return;
    }
    QStringList lines;
    try {
        db::Session& db = mainDb ? *mainDb : session::pFIBDatabase1();
        const QList<KontKey> controllers = PersonControllers(db, person.personId);
        // A person without controllers needs no terminal query; lines stays empty and
        // RunPersonSyncLines() tells that there is nothing to synchronise.
        if (!controllers.isEmpty())
            lines = PersonTaskLines(PersonTerminals(db, family, controllers), person.personId);
    } catch (const db::DbError& e) {
        showDatabaseError(e, parent);
        return;
    }
    // Outside the try block, so the modal run is not covered by the message about unread lists.
    RunPersonSyncLines(parent, family, lines, person.useFace, person.useFingers);
}

void RunPersonSyncLines(QWidget* parent, const TerminalFamily& family, const QStringList& lines, bool useFace,
                        bool useFingers)
{
    if (lines.isEmpty()) {
        ui::message(QStringLiteral("Отсутствуют данные для синхронизации"), QStringLiteral("Синхронизация"),
                    ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, parent);
        return;
    }
    TerminalRunInput in;
    in.runMode = QStringLiteral("sync");
    in.timeoutMs = 10000;
    in.taskLines = lines;
    // The flags are passed on unchecked: with both false the runner still starts, as only an empty
    // line list stops the run here.
    in.syncFace = useFace;
    in.syncFingers = useFingers;
    // The outcome is in the runner's log, line by line.
    RunTerminalRunner(parent, family, in);
}

} // namespace vessar::biometrics
