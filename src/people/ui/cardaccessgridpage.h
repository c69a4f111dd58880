#pragma once
// The person card's "Доступ" page as this register sees it: the keys-and-accesses grid
// AdvStringGrid36 and the digest of the grid as loaded (Edit117). The access page's own loader
// builds the rest of the page and fills the grid.
#include "people/personcard.h"

#include <QWidget>

class QLineEdit;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

class CardAccessGridPage : public QWidget {
    Q_OBJECT
public:
    explicit CardAccessGridPage(QWidget* parent = nullptr);

    // The grid as the save reads it.
    AccessGrid rows() const;
    // The grid was loaded: its digest is kept to tell an edited grid.
    void keepDigest();
    // True when the grid differs from the one loaded.
    bool edited() const;
    // A new card: no rows, no digest, and the scheme side waiting for the first access.
    void clearForNewPerson();

    vessar::ui::StringGrid* accessGrid; // AdvStringGrid36
    QLineEdit* accessDigest;            // Edit117 (hidden)
};

} // namespace vessar::people
