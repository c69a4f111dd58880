#pragma once
// Saving a controller's settings ("Изменить" of the property pages): the checks, the server task
// "setdvs" and the rows written around it. The controller is the authority: fb_dvs, fb_hst and the
// change queue are written only after the controller took the settings. The fire-alarm links are
// the exception: the server reads them while it carries out the task, so they are written before
// it and put back when the task does not succeed.
#include "devices/canconfig.h"
#include "devices/controllersettingscodec.h"
#include "devices/servicecommands.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vessar::devices {

// What the property pages hand over: the edited values in the form of the fb_dvs columns (rfid,
// temp_sens and asec as they are to be stored) and what the pages noted at load.
struct ControllerSave {
    DvsRow row;
    // Ids of the ticked controllers of the fire-alarm list (empty while the trigger is "нет").
    QStringList fireLinks;
    // Ids linked in fb_fal when the pages were loaded.
    QStringList linkedAtLoad;
    // The pass-through values differ from those loaded.
    bool passThroughChanged = false;
    // The fire trigger or the ticked names differ from those loaded.
    bool fireChanged = false;
    // The guard tab applies to this point.
    bool guardShown = false;
    // "*" when the owner list was not changed, else the picker's comma list of user ids.
    QString ownerList = QStringLiteral("*");
};

inline constexpr int kMaxFireLinks = 30;

// Texts of the save.
inline constexpr char kSaveNameMissing[] = "Необходимо присвоить название контроллеру перед сохранением";
inline constexpr char kSaveServerOffline[] = "Связь с сервером отсутствует.";
inline constexpr char kSaveTooManyFireLinks[] = "Максимальное число уведомляемых о пожарной тревоге контроллеров - 30";
inline constexpr char kSaveNameSaved[] = "Наименование контроллера сохранено.";
inline constexpr char kSaveDone[] = "Изменения успешно сохранены!";

// The operator's message for a task that did not succeed, by its failure code (0, 11 and 139 have
// texts of their own; r otherwise gives "№1" + r in three digits).
QString SaveFailureText(int code);

// The seam to the server: the task (the task window in the program) and the text command settdf
// (true when the server took it; empty: ExecServerCommand without a pending row).
struct SaveServer {
    ServiceTaskRunner runTask;
    std::function<bool(const QString& command)> sendCommand;
};

// How a save ended.
struct SaveReport {
    enum class Kind {
        Refused,    // a check failed; nothing was written or sent
        NameSaved,  // a virtual controller: only its name was written
        Saved,      // the controller and the database hold the new settings
        TaskFailed, // the controller did not take them; fb_fal is as loaded
        StoreFailed // the controller took them, the database could not store them
    };
    Kind kind = Kind::Refused;
    QString text;
    QString caption;
    bool error = true;
    // Refresh the devices section, and whether to load the pages again.
    bool refresh = false;
    bool reloadPages = false;
};

// The checks that come before anything is written: the name (also of a virtual controller: given,
// and storable by the database), the server link, the number of fire links. An empty text means the save may go on.
QString CheckControllerSave(const ControllerSave& save);

// Runs the whole save on the session (the main connection in the program). Shows no message
// itself: the caller shows the report and refreshes.
SaveReport SaveControllerSettings(vessar::db::Session& session, const ControllerSave& save, const SaveServer& server);

// ---- CAN devices ----------------------------------------------------------------------------

// Runs one CAN command (execcandvscommand in the program): its result, or "[ERROR]" + the reason.
using CanCommandExec = std::function<QString(const QString& id, const QString& command, int timeoutMs)>;

// "Считать настройки": the configuration the device holds, or the message (caption "Ошибка CAN").
struct CanReadResult {
    std::optional<CanConfig> config;
    QString error;
};
CanReadResult ReadCanSettings(const QString& id, const CanCommandExec& exec);

// "Изменить" on the CAN page: the checks, the write, and the name (with the orientation after a
// write the device confirmed, else alone). The report's text comes after any CAN error, which is
// in canError (caption "Ошибка CAN").
struct CanSaveReport {
    SaveReport report;
    QString canError;
};
CanSaveReport SaveCanSettings(vessar::db::Session& session, const QString& id, const QString& name, const CanConfig& config,
                              const CanCommandExec& exec);

// ---- the steps, also used on their own ----------------------------------------------------

// "UPDATE fb_dvs SET name=:v0 WHERE id=:v1".
void SaveControllerName(vessar::db::Session& session, const QString& id, const QString& name);
// The fire-alarm links of the controller replaced by the given ids, in one transaction.
void ReplaceFireLinks(vessar::db::Session& session, const QString& id, const QStringList& linked);
// The rows written after the controller took the settings, in one transaction: the fb_dvs row,
// the counter's clean-up, the room owners with their queue entry, the controller's queue entry
// when its fire settings changed, and the journal line.
void StoreSavedSettings(vessar::db::Session& session, const ControllerSave& save);

// The fire-alarm ids linked to the controller.
QStringList LoadFireLinks(vessar::db::Session& session, const QString& id);

} // namespace vessar::devices
