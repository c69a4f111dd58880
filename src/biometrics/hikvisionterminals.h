#pragma once
// The Hikvision terminal register: the address rule of the terminal dialogs, the three tables of
// the family (made by the first save that switches the module on), the page save, the checks of
// the add and edit dialog, the identity a terminal reports, and the texts the capture tasks give
// back (a face photo, a fingerprint template) or the operator pastes.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>

namespace vessar::db { class Session; }

#include "biometrics/terminalops.h"

namespace vessar::biometrics {

struct TerminalFamily;

// Exactly four dot-separated decimal numbers, the first and the last 1 to 255, the middle two 0 to
// 255; a part that is not a number fails.
bool IsValidTerminalIp(const QString& text);

// ---- the terminal grid of the page ----------------------------------------------------------

// Columns of AdvStringGrid31: TerminalColumn (terminalops.h), 17 in all, 6 to 16 hidden.

// The picture a row carries in column 0 until the save.
enum class RowState { Stored, New, Changed, Deleted };
inline constexpr int kPictureNew = 17;
inline constexpr int kPictureChanged = 31;
inline constexpr int kPictureDeleted = 3;
int RowStatePicture(RowState state); // -1 for a stored row
RowState RowStateOfPicture(int picture);

struct TerminalRow {
    RowState state = RowState::Stored;
    QStringList cells; // TerminalColumnCount texts
};

// The controller id in a controller text "[00:11:AA:BB:CC:DD] name": the 17 characters after the
// bracket without colons (a shorter text gives a shorter id).
QString ControllerIdOfText(const QString& controllerText);
// "[" + FormatMac(id) + "] " + name.
QString ControllerText(const QString& id, const QString& name);
// The text as a number, or the default when it is not one.
int NumberOr(const QString& text, int def);

// ---- tables ---------------------------------------------------------------------------------

// True when the database's catalogue holds the relation (name compared in capitals).
bool RelationExists(vessar::db::Session& db, const QString& name);
// Creates whichever of HIKVISION_BIO_DVS (main), HIKVISION_FACES and HIKVISION_FINGERS (image) is
// missing, with their indexes; each statement committed at once, since rows can be written only
// into a committed table. Returns the number of tables made. Throws DbError.
int CreateMissingHikvisionTables(vessar::db::Session& main, vessar::db::Session& image);
// The same for any family: its terminal table in the main database, its faces table and (where
// the family has one) its fingers table in the image database, each with its IDX1 index.
int CreateMissingTerminalTables(const TerminalFamily& family, vessar::db::Session& main, vessar::db::Session& image);

struct TerminalPageSave {
    bool moduleOn = false;   // the box
    bool wasOn = false;      // the family's module switch before the save
    QVector<TerminalRow> rows;
    QDateTime now;
    // Columns the family adds to every inserted row (name, value), e.g. Dahua's LAST_UPD_ID; the
    // names are fixed texts of this program, the values are bound.
    QList<std::pair<QString, QVariant>> newRowColumns;
};
using HikvisionPageSave = TerminalPageSave;
// The page save: missing tables first (only when the save switches the module on), then the
// fb_min row and the terminal rows by their states in one transaction, so a failure leaves the
// rows as they were and a retry writes them once. Throws DbError.
void SaveHikvisionPage(vessar::db::Session& main, vessar::db::Session& image, const HikvisionPageSave& save);
// The page save of any family (its tables, module row and default port).
void SaveTerminalPage(const TerminalFamily& family, vessar::db::Session& main, vessar::db::Session& image,
                      const TerminalPageSave& save);

// ---- the add and edit dialog ---------------------------------------------------------------

struct ControllerChoice {
    QString id;
    QString name;
    QString text() const { return ControllerText(id, name); }
};
// Every controller of fb_dvs ordered by name. Throws DbError.
QVector<ControllerChoice> ReadControllerChoices(vessar::db::Session& main);

struct TerminalDraft {
    QString name;
    QString ip;          // blanks already removed
    int port = 80;
    QString login;
    QString password;
    QString controller;  // the chosen item text; empty: none chosen
    bool loginRequired = true; // Tank: an empty login is accepted
};
enum class DraftField { Name, Ip, Controller, Login, Password };
struct DraftRefusal {
    QString message;
    DraftField focus;
};
// The dialog's checks in their order against the page's rows (editedRow: the grid index of the
// edited row in `rows`, -1 when adding): name, IP, controller, then against the other rows the
// same name, the same IP and port, a third terminal of the controller (a controller serves at
// most two terminals); then the login (unless draft.loginRequired is false) and the password.
// The Hikvision family's form.
std::optional<DraftRefusal> CheckTerminalDraft(const TerminalDraft& draft, const QVector<TerminalRow>& rows, int editedRow);
// The same checks in the family's form: a family addressed by IP alone (portInRequests false,
// Uface) refuses the same IP whatever the port; a family without a login (loginUsed false) never
// asks for one.
std::optional<DraftRefusal> CheckTerminalDraft(const TerminalFamily& family, const TerminalDraft& draft,
                                               const QVector<TerminalRow>& rows, int editedRow);

// The request of getdvsstatus: the only terminal command that carries the credentials (Base64).
QString TerminalStatusRequest(const QString& ip, const QString& port, const QString& login, const QString& password,
                              const QString& accessKey);
QString TerminalStatusRequest(const TerminalFamily& family, const QString& ip, const QString& port, const QString& login,
                              const QString& password, const QString& accessKey);

// The five identity lines of getdvsstatus.
struct TerminalIdentity {
    QString serial, model, firmware, hardware, kind;
};
// Exactly five lines (CR LF, CR or LF); anything else: nothing.
std::optional<TerminalIdentity> ParseTerminalIdentity(const QString& text);

// ---- capture --------------------------------------------------------------------------------

struct CaptureTerminal {
    QString name, ip, port;
};
// The terminals that can take a face (FLAG1 0 or 2) or a fingerprint (0 or 1), by name; none while
// the terminal table does not exist. Throws DbError.
QVector<CaptureTerminal> ReadCaptureTerminals(vessar::db::Session& main, bool face);

// The bytes of a photo text: 8 hexadecimal digits, then every pair of digits a byte. Nothing when
// the text is empty, odd after the 8 digits or not hexadecimal.
std::optional<QByteArray> DecodePhotoText(const QString& text);

// A template pasted as text: blanks and line breaks removed, accepted when it is longer than 60
// characters, of even length and hexadecimal only (upper case). `refusal` says why not.
struct PastedTemplate {
    QString hex;
    QString refusal;
};
PastedTemplate CheckPastedTemplate(const QString& text);

// A template text a terminal sent: not empty, of even length, hexadecimal only (the card's save
// turns it into bytes pair by pair).
bool IsTemplateText(const QString& text);

// Template bytes as upper-case hexadecimal text.
QString TemplateText(const QByteArray& bytes);

// ---- the person card's tab ------------------------------------------------------------------

// What the image database holds for a person: the face (JPEG, empty: none) with ACT, the
// templates by finger 1..10 (hexadecimal text, empty: none) and whether any of them has ACT 1.
// Missing tables read as nothing stored. Throws DbError.
struct StoredBiometrics {
    QByteArray face;
    bool faceAccess = false;
    QStringList templates; // 10 entries
    bool fingerAccess = false;
};
StoredBiometrics ReadHikvisionBiometrics(vessar::db::Session& image, const QString& personId);
// Any family: the face from its faces table; the templates only where it writes fingerprints.
StoredBiometrics ReadTerminalBiometrics(const TerminalFamily& family, vessar::db::Session& image, const QString& personId);

} // namespace vessar::biometrics
