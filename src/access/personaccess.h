#pragma once
// The accesses of one person as the card's access page shows them: every access numbered within
// the person, with its key, control key and scheme lines; the schedule choice lists of this year
// and the next; the schemes a guest key brings; the default scheme of a new access; the person's
// keys by controller. Nothing here writes: the person's save stores what the page holds.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

namespace vessar::access {

inline const QString kAlwaysCaption = QStringLiteral("[****] всегда");
inline const QString kAlwaysId = QStringLiteral("8888");

// The two schedule lists: captions "[year] name" and their ids at the same index. This year's list
// ends with "[****] всегда" / "8888"; the next year's has no such item.
struct ScheduleChoices {
    int year1 = 0;
    int year2 = 0;
    QStringList captions1, ids1;
    QStringList captions2, ids2;
    // Caption of an id (empty when the id is empty or not listed), and back.
    QString captionOf(int list, const QString& id) const;
    QString idOf(int list, const QString& caption) const;
};
ScheduleChoices LoadScheduleChoices(db::Session& session, int currentYear);

// One scheme of an access: "name;id1 ;id2 ;scheme id" (an id empty for none).
struct SchemeLine {
    QString name;
    QString schedule1;
    QString schedule2;
    QString schemeId;
    bool operator==(const SchemeLine&) const = default;
};
QString FormatSchemeLine(const SchemeLine& line);
SchemeLine ParseSchemeLine(const QString& text);
// The lines of an access cell. Loading, picking and editing all write the one form (each line
// ended by a line break), so an access that was only looked at keeps its digest.
QStringList SplitSchemeLines(const QString& cell);
QString JoinSchemeLines(const QStringList& lines);

// This year's and next year's schedule ids of a stored fb_tdg row read in year `current`: "8888"
// in graph1 is "always" this year and nothing next year; otherwise each year takes the slot tagged
// with it; 0 reads as none (empty).
std::pair<QString, QString> SchedulesOfStoredRow(int gyear1, qint64 graph1, int gyear2, qint64 graph2, int current);

// A key as the access grid shows it: unsigned decimal, or with the facility-card view "FFF-CCCCC".
// A key that has no facility-card text (above 16777215) is shown in decimal rather than hidden.
QString ShownKey(qint64 number, bool wiegandView);
// The key number (unsigned decimal text) of a shown key; empty for an empty or unreadable text.
QString KeyNumberOfShown(const QString& shown, bool wiegandView);

// One access row of a person.
struct PersonAccess {
    QString key;            // as shown; empty: none
    QString keyNumber;      // unsigned decimal; empty: none
    QString control;        // as shown
    QString controlNumber;
    bool guest = false;     // the key is a guest key (its schemes are the key's own)
    bool system = false;    // the key is a system key
    QStringList lines;      // scheme lines
};

// The person's accesses in access-number order, renumbered without gaps. A second key stored under
// one access number is not dropped: it gets an access of its own after the others.
QVector<PersonAccess> LoadPersonAccesses(db::Session& session, const QString& personId, int currentYear, bool wiegandView);

// The scheme lines of a guest key: its own scheme and those of FB_GKEY_ODO, each "always".
QStringList GuestKeySchemeLines(db::Session& session, const QString& keyNumber);

// The default scheme of a new access (guest or employee) with the default schedule of this year
// when there is one, else "always"; nothing when no scheme is marked as default.
std::optional<SchemeLine> DefaultSchemeLine(db::Session& session, bool guest, int currentYear);

// The person's keys by controller (controller "name (MAC)", its keys as unsigned decimal), in
// controller order: a key reaches a controller through the schemes of its own access number (0 or
// empty on either side read as access 1, as the access list reads them).
struct ControllerKeys {
    QString controller;
    QStringList keys;
};
QVector<ControllerKeys> ReadKeysPerController(db::Session& session, const QString& personId);

} // namespace vessar::access
