#pragma once
// The keys and accesses of the person card written on save: keys issued and returned with their
// history, the person's access rows, the key changes queued for the controllers. Everything runs
// in the caller's transaction, queue entries included, so a failure takes all of it back.
#include "platform/db/db.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <stdexcept>

namespace vessar::people {

// One row of the access grid AdvStringGrid36.
struct AccessRow {
    QString key;            // column 1 (Wiegand text in the Wiegand view); empty: no key
    QString control;        // column 2
    QString schemeCount;    // column 3; "0": none
    QString schemes;        // column 4: lines "name;schedule ;schedule ;scheme id"
    QString schemesAtLoad;  // column 5
    bool guestKey = false;  // the key cell is italic
    // The numbers behind the shown key and control key (unsigned decimal): a key without a
    // facility-card text is shown in decimal, so the shown text alone cannot be read back.
    QString keyNumber{};
    QString controlNumber{};
};

struct AccessGrid {
    QVector<AccessRow> rows;
    int year1 = 0;          // this year's schedule list
    int year2 = 0;          // next year's
    bool wiegandView = false;
};

// The digest of the grid's keys, control keys and scheme lines (upper-case MD5 hex): a save
// writes the accesses only when it differs from the one taken at load.
QString AccessGridDigest(const AccessGrid& grid);

// A listed key another person holds: the save stops and names the key and the holder.
class KeyHeldByOther : public std::runtime_error {
public:
    KeyHeldByOther(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// The editing form: the person's access rows rewritten, keys issued, kept and returned, the
// changes queued (type 3). holderName: the name written to the history of an issued key.
void WriteAccessesOfEditedPerson(vessar::db::Session& main, const QString& personId, const QString& holderName,
                                 const QDateTime& now, const AccessGrid& grid);
// The adding form: keys issued to the new person, access rows written (a guest key's scheme lines
// included), every non-guest key queued.
void WriteAccessesOfNewPerson(vessar::db::Session& main, const QString& personId, const QString& holderName,
                              const QDateTime& now, const AccessGrid& grid);

} // namespace vessar::people
