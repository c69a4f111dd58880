#pragma once
// "Настройка фильтра" of the archive of deleted people: time, authors, surname, position and
// department criteria, each on while its box is ticked.
#include "people/archivefilter.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;

namespace vessar::people {

class ArchiveFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit ArchiveFilterDialog(QWidget* parent = nullptr);
    // The dates and authors as the archive holds them (once, when the dialog is made).
    void fillFromArchive();
    ArchiveFilter filter() const;

    QCheckBox* byTime;
    QDateEdit* from;
    QDateEdit* to;
    QCheckBox* byAuthor;
    QListWidget* authors;
    QCheckBox* bySurname;
    QLineEdit* surname;
    QCheckBox* byPosition;
    QLineEdit* position;
    QCheckBox* byDepartment;
    QLineEdit* department;
};

} // namespace vessar::people
