/*
 * Shows the archive of deleted people in a grid and restores or purges the ticked ones. loadList()
 * turns the filter dialog's criteria and the workstation's department filter into query conditions
 * and fills the grid. The grid is then the working store: onRestore() and onPurge() take ids and
 * names from its cells, some of them hidden, and reload it only when they are done. While
 * restoring, archived positions and departments are resolved against the current ones, with
 * askMapping as the way to ask the operator. Both dialogs are made on first use and kept as
 * children of the panel.
 */
#include "people/ui/archivesectionpanel.h"

#include "people/archiverestore.h"
#include "people/log.h"
#include "people/ui/archivefilterdialog.h"
#include "people/ui/archivemappingdialog.h"
#include "people/ui/gridsearch.h"
#include "people/ui/guardedchange.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::people {

using vessar::ui::Button;
using vessar::ui::Icon;

namespace {

// One function shared by all panels, created on the first call, so it can be set before a panel
// exists. It starts empty and must be tested before it is called.
std::function<void(QWidget*, qint64)>& Printer()
{
    static std::function<void(QWidget*, qint64)> printer;
    return printer;
}

// Grid columns in display order. The headers and the SetRowCells call in loadList() list their
// values in this same order, so a column added or moved here has to change there too. CCount is
// the number of columns, not a column.
enum Col { CTick, CTab, CLname, CFname, CSname, CPosition, CDepartment, CDeleted, CAuthor, CId, CSpare, CDolz, CPodr, CCount };

QPushButton* Button_(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Anything but an explicit Yes counts as a refusal.
bool Ask(QWidget* parent, const QString& text, const QString& caption)
{
    return vessar::ui::message(text, caption, Icon::Question, {Button::Yes, Button::No}, Button::No, parent) == Button::Yes;
}

} // namespace

void ArchiveSectionPanel::SetArchivedCardPrinter(std::function<void(QWidget* parent, qint64 id)> printer)
{
    Printer() = std::move(printer);
}

ArchiveSectionPanel::ArchiveSectionPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* show = Button_("AdvGlowButton168", QStringLiteral("Показать пользователей"), this);
    filterButton = Button_("AdvGlowButton164", QStringLiteral("Настроить фильтр"), this);
    // A click flips a checkable button by itself; loadList() then sets it to show whether a
    // criterion is really on.
    filterButton->setCheckable(true);
    auto* all = Button_("AdvGlowButton238", QStringLiteral("Отметить всех"), this);
    auto* none = Button_("AdvGlowButton237", QStringLiteral("Снять все отметки"), this);
    auto* restore = Button_("AdvGlowButton239", QStringLiteral("Восстановить отмеченных"), this);
    auto* purge = Button_("AdvGlowButton241", QStringLiteral("Удалить отмеченных"), this);
    for (QPushButton* b : {show, filterButton, all, none, restore, purge})
        bar->addWidget(b);
    bar->addStretch(1);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit106"));
    searchEdit->setPlaceholderText(QStringLiteral("Поиск"));
    auto* previous = new QToolButton(this);
    previous->setObjectName(QStringLiteral("AdvToolBarButton90"));
    previous->setText(QStringLiteral("◀"));
    previous->setToolTip(QStringLiteral("Найти предыдущее вхождение"));
    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("AdvToolBarButton89"));
    next->setText(QStringLiteral("▶"));
    next->setToolTip(QStringLiteral("Найти следующее вхождение"));
    bar->addWidget(searchEdit);
    bar->addWidget(previous);
    bar->addWidget(next);
    layout->addLayout(bar);

    list = new vessar::ui::StringGrid(this);
    list->setObjectName(QStringLiteral("AdvStringGrid34"));
    list->SetColCount(CCount);
    list->SetHeaders({QString(), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                      QStringLiteral("Отчество"), QStringLiteral("Должность"), QStringLiteral("Подразделение"),
                      QStringLiteral("Время удаления"), QStringLiteral("Автор удаления"), QStringLiteral("ID")});
    // CDolz and CPodr carry the archived position and department ids that onRestore() reads back;
    // the operator sees only the names.
    for (int c : {CSpare, CDolz, CPodr})
        list->HideColumn(c);
    // The cells hold dd.MM.yyyy text: compared as plain strings, 02.01.2024 would come before
    // 31.12.2023.
    list->SetColumnSortType(CDeleted, vessar::ui::SortType::Date);
    list->SetColWidth(CTick, 28);
    list->SetStretchLastColumn(false);
    layout->addWidget(list, 1);
    footer = new QLabel(this);
    footer->setAlignment(Qt::AlignRight);
    footer->setTextFormat(Qt::RichText);
    layout->addWidget(footer);

    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(500);

    // The default answer runs the dialog. It is a replaceable function, so a restore can also be
    // driven without a window.
    askMapping = [this](bool department, const QString& name) {
        ArchiveMappingDialog* d = mappingDialog();
        d->prepare(department, name);
        d->exec();
        return std::pair{d->chosenId(), d->rememberChoice()};
    };

    connect(show, &QPushButton::clicked, this, &ArchiveSectionPanel::loadList);
    connect(filterButton, &QPushButton::clicked, this, &ArchiveSectionPanel::onFilter);
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(restore, &QPushButton::clicked, this, &ArchiveSectionPanel::onRestore);
    connect(purge, &QPushButton::clicked, this, &ArchiveSectionPanel::onPurge);
    connect(list, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        // Row 0 is the header and has no person, and without a printer the double click does
        // nothing.
        if (row > 0 && Printer())
            Printer()(this, list->Cells(CId, row).toLongLong());
    });
    // The place of the last hit is held by a shared pointer because each connection below gets its
    // own copy of the search lambda. Typing, next and previous thus go on from one common place.
    auto from = std::make_shared<GridSearchPlace>();
    const auto search = [this, from, next, previous](GridSearchKind kind) {
        *from = GridSearchCars(list, searchEdit, next, previous, *from, kind);
    };
    // Each edit restarts the single-shot timer, so the search runs once, 500 ms after the last
    // keystroke. textEdited is not sent when the text is set from code.
    connect(searchEdit, &QLineEdit::textEdited, searchTimer, qOverload<>(&QTimer::start));
    connect(searchTimer, &QTimer::timeout, this, [search] { search(GridSearchKind::First); });
    connect(next, &QToolButton::clicked, this, [search] { search(GridSearchKind::Next); });
    connect(previous, &QToolButton::clicked, this, [search] { search(GridSearchKind::Previous); });
}

ArchiveFilterDialog* ArchiveSectionPanel::filterDialog()
{
    // The archive is read for the dialog only this once. Later openings show the criteria as the
    // operator left them, and authors added to the archive since then are not listed.
    if (!m_filter) {
        m_filter = new ArchiveFilterDialog(this);
        m_filter->fillFromArchive();
    }
    return m_filter;
}

ArchiveMappingDialog* ArchiveSectionPanel::mappingDialog()
{
    if (!m_mapping)
        m_mapping = new ArchiveMappingDialog(this);
    return m_mapping;
}

void ArchiveSectionPanel::loadList()
{
    list->Clear();
    // m_filter is read directly and not through filterDialog(): showing the list must not create
    // the dialog and query the archive for it. Until the dialog exists, a default filter is used.
    const ArchiveFilter f = m_filter ? m_filter->filter() : ArchiveFilter{};
    filterButton->setChecked(f.any());
    const SqlConditions where = BuildArchiveConditions(f, vessar::session::state().workstation().DepartmentFilter);
    const int sort = list->SortColumn();
    QVector<ArchivedPerson> rows;
    try {
        rows = LoadArchive(vessar::session::pFIBDatabase1(), where, sort, list->SortOrder() == Qt::DescendingOrder);
    } catch (const vessar::db::DbError& e) {
        // The details go to the log and the operator gets a short text. The grid was cleared
        // above, so it stays empty after a failed load.
        qCWarning(lcPeople) << "archive filter:" << e.message();
        ShowRefusal(this, QStringLiteral("Ошибка настройки фильтра"));
        return;
    }
    list->BeginUpdate();
    // One row more than there are people, for the header: three people need four rows and fill
    // rows 1 to 3.
    list->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const ArchivedPerson& p = rows.at(i);
        list->SetRowCells(i + 1, {QString(), p.tabnum, p.lname, p.fname, p.sname, p.position, p.department,
                                  p.deleted.date().toString(QStringLiteral("dd.MM.yyyy")), p.author, QString::number(p.id),
                                  QString(), QString::number(p.dolz), QString::number(p.podr)});
        // Every load starts unticked, so ticks do not survive a reload.
        list->AddCheckBox(CTick, i + 1, false);
    }
    list->EndUpdate();
    footer->setText(QStringLiteral("Показано пользователей: <b>") + QString::number(rows.size()) + QStringLiteral("</b>"));
}

void ArchiveSectionPanel::onFilter()
{
    filterDialog()->exec();
    loadList();
}

void ArchiveSectionPanel::tickAll(bool on)
{
    // Data rows are numbered from 1, so the last one is DataRowCount() itself and the bound is
    // inclusive.
    for (int r = 1; r <= list->DataRowCount(); ++r)
        list->SetCheckBoxState(CTick, r, on);
}

QList<int> ArchiveSectionPanel::tickedRows() const
{
    QList<int> out;
    for (int r = 1; r <= list->DataRowCount(); ++r)
        if (list->GetCheckBoxState(CTick, r))
            out << r;
    return out;
}

void ArchiveSectionPanel::onRestore()
{
    // These are row numbers, not person ids. They stay right only while the grid is neither
    // reloaded nor reordered, which is why loadList() waits until the work is over.
    const QList<int> rows = tickedRows();
    if (rows.isEmpty())
        return ShowRefusal(this, QStringLiteral("Отметьте в списке пользователей, которых нужно восстановить."));
    if (!Ask(this, QStringLiteral("Вы действительно хотите восстановить отмеченных (") + QString::number(rows.size())
                       + QStringLiteral(") пользователей?"),
             QStringLiteral("Восстановить пользователей")))
        return;
    // Declared outside the block because the message after the reload needs it.
    QStringList conflicts;
    {
        vessar::ui::WaitCursor wait;
        setEnabled(false);
        GuardedChange(this, QStringLiteral("Не все отмеченные пользователи восстановлены"), [&] {
            auto& main = vessar::session::pFIBDatabase1();
            // The current ids are read once before the loop, so all ticked people are checked
            // against the same two sets.
            const QSet<qint64> positions = ExistingIds(main, false);
            const QSet<qint64> departments = ExistingIds(main, true);
            // Positions and departments keep separate memories, since the same number can be an id
            // in both lists. They live inside this run, so a remembered answer is not carried to
            // the next restore.
            QHash<qint64, qint64> positionMemory, departmentMemory;
            for (int r : rows) {
                // The question is handed over as a callback, leaving it to ResolveArchivedId
                // whether the operator has to be asked. The callback reads the archived name from
                // the same row.
                const qint64 dolz = ResolveArchivedId(list->Cells(CDolz, r).toLongLong(), positions, positionMemory,
                                                      [&] { return askMapping(false, list->Cells(CPosition, r)); });
                const qint64 podr = ResolveArchivedId(list->Cells(CPodr, r).toLongLong(), departments, departmentMemory,
                                                      [&] { return askMapping(true, list->Cells(CDepartment, r)); });
                const RestoreOutcome done = RestoreArchived(main, vessar::session::pFIBDatabase2(),
                                                            list->Cells(CId, r).toLongLong(), dolz, podr);
                // A person who is not restored does not end the run. With rows 2 and 5 ticked and
                // row 2 not restored, row 5 is still tried and the message names one person. An
                // exception is different: it leaves the loop, and the rows after it are not tried.
                if (!done.restored)
                    conflicts << list->Cells(CLname, r) + QLatin1Char(' ') + list->Cells(CFname, r)
                            + QStringLiteral(" (табельный № ") + list->Cells(CTab, r) + QStringLiteral(" занят: ")
                            + done.tabnumHolder + QLatin1Char(')');
            }
        });
        setEnabled(true);
    }
    // The reload comes after the last use of the row numbers. The conflict texts were built from
    // the cells earlier, so they outlive it.
    loadList();
    if (conflicts.isEmpty())
        vessar::ui::info(QStringLiteral("Выполнено"), this);
    else
        vessar::ui::warning(QStringLiteral("Выполнено. Не восстановлены:\n") + conflicts.join(QLatin1Char('\n')), this);
}

void ArchiveSectionPanel::onPurge()
{
    const QList<int> rows = tickedRows();
    if (rows.isEmpty())
        return ShowRefusal(this, QStringLiteral("Отметьте в списке пользователей, которых нужно удалить."));
    if (!Ask(this, QStringLiteral("Вы действительно хотите удалить отмеченных (") + QString::number(rows.size())
                       + QStringLiteral(") пользователей без возможности восстановления?"),
             QStringLiteral("Удалить пользователей")))
        return;
    {
        // The inner block ends the wait cursor before the list is reloaded and the message shown.
        vessar::ui::WaitCursor wait;
        setEnabled(false);
        GuardedChange(this, QStringLiteral("Не все отмеченные пользователи удалены из архива"), [&] {
            // People are purged one by one in grid order, each by the id in its row; an exception
            // leaves the rows after it untouched.
            for (int r : rows)
                PurgeArchived(vessar::session::pFIBDatabase1(), vessar::session::pFIBDatabase2(),
                              list->Cells(CId, r).toLongLong());
        });
        setEnabled(true);
    }
    // Until this reload the grid still shows the purged people, and ticking them again would
    // address ids already handled.
    loadList();
    vessar::ui::info(QStringLiteral("Выполнено"), this);
}

} // namespace vessar::people
