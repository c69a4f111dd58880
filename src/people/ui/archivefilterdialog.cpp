/*
 * Builds the dialog that collects search criteria for the archive of deleted people and hands them
 * back as one ArchiveFilter value. The constructor makes the widgets and ties the inputs of each
 * criterion to its check box, fillFromArchive reads the deletion dates and the authors from the
 * database, and filter() copies out what the widgets hold at that moment. The widgets are the only
 * state. No filtering is done here, and the masks typed by the operator are passed on as they are.
 */
#include "people/ui/archivefilterdialog.h"

#include "people/ui/guardedchange.h"
#include "session/dbconnections.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::people {

ArchiveFilterDialog::ArchiveFilterDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm74"));
    setWindowTitle(QStringLiteral("Настройка фильтра"));
    auto* layout = new QVBoxLayout(this);

    byTime = new QCheckBox(QStringLiteral("включить фильтр по времени удаления"), this);
    layout->addWidget(byTime);
    auto* dates = new QHBoxLayout;
    from = new QDateEdit(this);
    to = new QDateEdit(this);
    for (QDateEdit* d : {from, to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    dates->addWidget(new QLabel(QStringLiteral("c:"), this));
    dates->addWidget(from);
    dates->addWidget(new QLabel(QStringLiteral("по:"), this));
    dates->addWidget(to);
    dates->addStretch(1);
    layout->addLayout(dates);

    byAuthor = new QCheckBox(QStringLiteral("включить фильтр по автору удаления"), this);
    layout->addWidget(byAuthor);
    authors = new QListWidget(this);
    authors->setMaximumHeight(120);
    layout->addWidget(authors);

    // The two pointers are taken by reference because this helper is what assigns them: the
    // members have no usable value before its call.
    const auto text = [this, layout](const QString& caption, QCheckBox*& box, QLineEdit*& edit) {
        box = new QCheckBox(caption, this);
        edit = new QLineEdit(this);
        layout->addWidget(box);
        layout->addWidget(edit);
    };
    text(QStringLiteral("включить фильтр по фамилии удаленного *"), bySurname, surname);
    text(QStringLiteral("включить фильтр по должности удаленного *"), byPosition, position);
    text(QStringLiteral("включить фильтр по подразделению удаленного *"), byDepartment, department);
    layout->addWidget(new QLabel(QStringLiteral("* Синтаксис: \"*\" — любое количество символов, \"?\" — один символ, "
                                                "\"&\" — логическое И, \"^\" — логическое ИЛИ"),
                                 this));
    auto* apply = new QPushButton(QStringLiteral("Применить фильтр"), this);
    layout->addWidget(apply, 0, Qt::AlignRight);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);

    const auto tie = [this](QCheckBox* box, std::initializer_list<QWidget*> inputs) {
        // The inputs are copied into a QList because the array behind an initializer_list ends
        // with the call, while the slot needs them for as long as the dialog lives.
        const QList<QWidget*> list(inputs);
        // toggled is sent only on a change, so the inputs are disabled here to match boxes that
        // start unticked.
        for (QWidget* w : list)
            w->setEnabled(false);
        connect(box, &QCheckBox::toggled, this, [list](bool on) {
            for (QWidget* w : list)
                w->setEnabled(on);
        });
    };
    tie(byTime, {from, to});
    tie(byAuthor, {authors});
    tie(bySurname, {surname});
    tie(byPosition, {position});
    tie(byDepartment, {department});
}

void ArchiveFilterDialog::fillFromArchive()
{
    // Both dates start as today and keep that value when the archive gives no span or the read
    // fails.
    from->setDate(QDate::currentDate());
    to->setDate(QDate::currentDate());
    authors->clear();
    GuardedChange(this, QStringLiteral("Период и авторы удалений архива не прочитаны"), [this] {
        auto& db = vessar::session::pFIBDatabase1();
        if (const auto span = ArchiveDeletionSpan(db)) {
            to->setDate(span->first.date());
            from->setDate(span->second.date());
        }
        for (const QString& author : ArchiveAuthors(db)) {
            // Giving the list as parent both adds the item and makes the list its owner.
            auto* item = new QListWidgetItem(author, authors);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The state has to be set even though it is Unchecked: Qt draws no check box for an
            // item without one.
            item->setCheckState(Qt::Unchecked);
        }
    });
}

ArchiveFilter ArchiveFilterDialog::filter() const
{
    ArchiveFilter f;
    f.byTime = byTime->isChecked();
    f.from = from->date();
    f.to = to->date();
    f.byAuthor = byAuthor->isChecked();
    // With three authors listed and only the second ticked, f.authors gets three names and
    // f.ticked one.
    for (int i = 0; i < authors->count(); ++i) {
        f.authors << authors->item(i)->text();
        if (authors->item(i)->checkState() == Qt::Checked)
            f.ticked << authors->item(i)->text();
    }
    f.bySurname = bySurname->isChecked();
    f.surname = surname->text();
    f.byPosition = byPosition->isChecked();
    f.position = position->text();
    f.byDepartment = byDepartment->isChecked();
    f.department = department->text();
    return f;
}

} // namespace vessar::people
