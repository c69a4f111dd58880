/*
 * Lets the operator tick Dahua terminals, runs their full synchronisation and shows the progress
 * of each in a grid. OpenDahuaFullSync() finds or creates the window, fill() resets it, runSync()
 * hands the ticked rows to DahuaFullSync, and that object's signals write status, colour and
 * failed task id back into the rows. m_tag is 0 while terminals are being chosen and 1 from the
 * start of a run until the next fill(), so each opening allows one run. Grid rows count from 1
 * because row 0 is the header, while the view's own row numbers start at 0.
 */
#include "biometrics/ui/dahuafullsyncwindow.h"

#include "platform/db/operatorerror.h"
#include "biometrics/log.h"
#include "biometrics/terminalsync.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vessar::biometrics {

namespace {

const QColor kSucceeded(209, 255, 193);
const QColor kFailed(255, 193, 193);

// Draws the status texts with their <FONT color=...> tags in colour.
class StatusTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in two passes: the style paints the cell with its text blanked, which keeps background
    // and selection, then a text document draws the coloured text on top. The text is centred
    // vertically: a 20 pixel document in a 30 pixel row starts 5 pixels down, and one taller than
    // the row starts at the top and is clipped.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString html = statusHtml(opt.text);
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setDocumentMargin(2);
        doc.setHtml(html);
        painter->save();
        const int top = opt.rect.top() + qMax(0, (opt.rect.height() - int(doc.size().height())) / 2);
        painter->translate(opt.rect.left() + 2, top);
        painter->setClipRect(QRect(0, 0, opt.rect.width() - 2, opt.rect.height()));
        doc.drawContents(painter);
        painter->restore();
    }

    static QString statusHtml(QString text)
    {
        // Only the colour tags are markup: anything else the server wrote stays plain text.
        text = text.toHtmlEscaped();
        // The patterns are written in escaped form because the whole text has just been escaped.
        // They match exactly, so a tag with another colour or spelling shows up as plain text.
        text.replace(QStringLiteral("&lt;FONT color=&quot;clGreen&quot;&gt;"), QStringLiteral("<font color=\"#008000\">"));
        text.replace(QStringLiteral("&lt;FONT color=&quot;clRed&quot;&gt;"), QStringLiteral("<font color=\"#FF0000\">"));
        text.replace(QStringLiteral("&lt;/FONT&gt;"), QStringLiteral("</font>"));
        return QStringLiteral("<span style=\"white-space:pre\">") + text + QStringLiteral("</span>");
    }
};

} // namespace

DahuaFullSyncWindow::DahuaFullSyncWindow(db::Session& mainDb, QWidget* parent) : QDialog(parent), m_db(mainDb)
{
    setObjectName(QStringLiteral("TForm88"));
    setWindowTitle(QStringLiteral("Полная синхронизация"));
    setModal(true);
    resize(900, 420);

    m_table = new ui::StringGrid(this);
    m_table->setObjectName(QStringLiteral("SyncTable"));
    m_table->SetColCount(ColumnCount);
    m_table->SetHeaders({QString(), QStringLiteral("Наименование"), QStringLiteral("IP-адрес"), QStringLiteral("Порт"),
                         QStringLiteral("Статус синхронизации"), QString(), QString()});
    // The hidden columns carry data for later steps: the controller text from which runSync()
    // takes the id, and the task id needed for the error list.
    m_table->HideColumn(Controller);
    m_table->HideColumn(TaskId);
    m_table->SetColWidth(Tick, 28);
    m_table->SetColWidth(Name, 200);
    m_table->SetColWidth(Ip, 120);
    m_table->SetColWidth(Port, 60);
    m_table->SetStretchLastColumn(true);
    m_table->setItemDelegateForColumn(Status - 0, new StatusTextDelegate(m_table));
    // Ticks can be changed only before the run, since m_runRows is fixed once it starts.
    m_table->SetCheckBoxGuard([this](int col, int) { return col == Tick && m_tag == 0; });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &DahuaFullSyncWindow::onStatusMenu);

    m_menu = new QMenu(this);
    QAction* save = m_menu->addAction(QStringLiteral("Сохранить список ошибок синхронизации"));
    save->setObjectName(QStringLiteral("N1"));
    // The row is read when the action fires; onStatusMenu() has made the clicked row current by
    // then.
    connect(save, &QAction::triggered, this, [this] { saveErrorList(m_table->Row()); });

    m_tickAll = new QPushButton(QStringLiteral("Отметить все"), this);
    m_tickAll->setObjectName(QStringLiteral("AdvGlowButton73"));
    m_untickAll = new QPushButton(QStringLiteral("Снять все отметки"), this);
    m_untickAll->setObjectName(QStringLiteral("AdvGlowButton74"));
    m_run = new QPushButton(QStringLiteral("Выполнить полную синхронизацию"), this);
    m_run->setObjectName(QStringLiteral("AdvGlowButton259"));
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_tickAll, &QPushButton::clicked, this, [this] { setAllTicks(true); });
    connect(m_untickAll, &QPushButton::clicked, this, [this] { setAllTicks(false); });
    connect(m_run, &QPushButton::clicked, this, &DahuaFullSyncWindow::runSync);
    connect(m_close, &QPushButton::clicked, this, &DahuaFullSyncWindow::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_tickAll);
    buttons->addWidget(m_untickAll);
    buttons->addStretch();
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    m_sync = new DahuaFullSync(m_db, this);
    // The index is a position in the list given to start(), not a grid row. With rows 2 and 5
    // ticked, index 1 leads to row 5.
    connect(m_sync, &DahuaFullSync::statusChanged, this, [this](int index, const QString& text) {
        m_table->SetCells(Status, m_runRows.value(index), text);
    });
    connect(m_sync, &DahuaFullSync::terminalFinished, this, &DahuaFullSyncWindow::onTerminalFinished);
    connect(m_sync, &DahuaFullSync::databaseError, this, [this](const QString& text) { ui::error(text, this); });
    connect(m_sync, &DahuaFullSync::allFinished, this, &DahuaFullSyncWindow::onAllFinished);
}

// The window is reused between openings, so whatever a run changed is put back here: the tag,
// hidden rows, colours, selection mode and buttons. Only the terminal selected on the page starts
// out ticked.
void DahuaFullSyncWindow::fill(const QList<DahuaPageTerminal>& terminals, int selected)
{
    m_tag = 0;
    m_runRows.clear();
    m_table->Clear();
    m_table->SetRowCount(int(terminals.size()) + 1);
    for (int i = 0; i < terminals.size(); ++i) {
        const DahuaPageTerminal& t = terminals.at(i);
        const int row = i + 1;
        // An earlier run may have hidden this row as not ticked.
        m_table->setRowHidden(row - 1, false);
        m_table->SetRowCells(row, {QString(), t.name, t.ip, t.port, QString(), t.controllerCell, QString()});
        m_table->AddCheckBox(Tick, row, i == selected);
        m_table->SetRowColor(row, Qt::white);
    }
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->SetRow(selected + 1);
    m_run->setVisible(true);
    m_tickAll->setEnabled(true);
    m_untickAll->setEnabled(true);
}

void DahuaFullSyncWindow::setAllTicks(bool on)
{
    // The run button is hidden for as long as the ticks are locked, so its visibility serves as
    // the test.
    if (!m_run->isVisible())
        return;
    for (int row = 1; row < m_table->RowCount(); ++row)
        m_table->SetCheckBoxState(Tick, row, on);
}

void DahuaFullSyncWindow::runSync()
{
    if (m_sync->isRunning() || m_tag != 0)
        return;
    QList<DahuaSyncTerminal> terminals;
    QList<int> rows;
    for (int row = 1; row < m_table->RowCount(); ++row)
        if (m_table->GetCheckBoxState(Tick, row)) {
            rows << row;
            // The controller cell holds "[00:11:22:33:44:55] name"; the synchronisation gets
            // 001122334455.
            terminals << DahuaSyncTerminal{m_table->Cells(Ip, row), m_table->Cells(Port, row),
                                           ControllerIdOfCell(m_table->Cells(Controller, row))};
        }
    // Leaves before m_tag is set, so the operator can tick something and try again.
    if (rows.isEmpty()) {
        ui::message(QStringLiteral("Терминалы не выбраны"), QString(), ui::Icon::None, {ui::Button::Ok}, ui::Button::Ok, this);
        return;
    }
    m_tag = 1;
    // Only the ticked terminals stay in view during the run and afterwards.
    for (int row = 1; row < m_table->RowCount(); ++row)
        m_table->setRowHidden(row - 1, !rows.contains(row));
    m_table->clearSelection();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_run->setVisible(false);
    // Must be set before start(), because the status and finish handlers look up their rows in it.
    m_runRows = rows;
    m_tickAll->setEnabled(false);
    m_untickAll->setEnabled(false);
    m_close->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked in Qt, so this flag makes sure the one set here is taken off
    // exactly once.
    m_cursorSet = true;
    try {
        m_sync->start(terminals);
    } catch (const std::exception& e) {
        qCWarning(lcBiometrics) << "Dahua full synchronisation not started:" << e.what();
        // Nothing is running after the exception, so the cursor and the close button are released
        // here; -1 suppresses the completion message.
        onAllFinished(-1);
        ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Полная синхронизация терминалов Dahua не начата")), this);
    }
}

void DahuaFullSyncWindow::onTerminalFinished(int index, bool succeeded, const QString& taskId)
{
    const int row = m_runRows.value(index);
    m_table->SetRowColor(row, succeeded ? kSucceeded : kFailed);
    // Only a failed terminal keeps its task id, and onStatusMenu() offers the error list only
    // where an id is present.
    if (!succeeded)
        m_table->SetCells(TaskId, row, taskId);
}

void DahuaFullSyncWindow::onAllFinished(qint64 seconds)
{
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    m_close->setEnabled(true);
    // A negative value means the run never started, so there is no elapsed time to report.
    if (seconds >= 0)
        ui::message(QStringLiteral("Выполнено.\n") + DahuaElapsedText(seconds), QString(), ui::Icon::None, {ui::Button::Ok},
                    ui::Button::Ok, this);
    emit runFinished();
}

void DahuaFullSyncWindow::onStatusMenu(const QPoint& pos)
{
    const QModelIndex at = m_table->indexAt(pos);
    if (!at.isValid() || at.column() != Status || m_sync->isRunning())
        return;
    // From the view's numbering to the grid's, where the header is row 0: view row 0 is grid row
    // 1.
    const int row = at.row() + 1;
    if (m_table->Cells(TaskId, row).isEmpty())
        return;
    // runSync() switched selection off; it is needed again to mark the row the menu belongs to.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->SetRow(row);
    m_menu->popup(m_table->viewport()->mapToGlobal(pos));
}

// Reads the lines before asking for a file name, so a failed query or an empty list ends without a
// save dialog.
void DahuaFullSyncWindow::saveErrorList(int row)
{
    const QString taskId = m_table->Cells(TaskId, row);
    if (row < 1 || taskId.isEmpty())
        return;
    QStringList lines;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        lines = DahuaSyncErrorLines(m_db, taskId);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // The wait cursor is taken off on both paths, and before the error box opens.
        QApplication::restoreOverrideCursor();
        qCWarning(lcBiometrics) << "Dahua sync error list not read:" << e.what();
        ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Список ошибок синхронизации не прочитан")), this);
        return;
    }
    if (lines.isEmpty())
        return;
    const QString path = ui::saveFileName(QString(), QString(), QStringLiteral("CSV файл (*.csv)"), this);
    // An empty path means the operator cancelled.
    if (path.isEmpty())
        return;
    if (!WriteCp1251Lines(path, lines)) {
        ui::error(QStringLiteral("Не удалось записать файл ") + path, this);
        return;
    }
    ui::message(QStringLiteral("Выполнено"), QString(), ui::Icon::None, {ui::Button::Ok}, ui::Button::Ok, this);
}

void DahuaFullSyncWindow::reject()
{
    // Workers still running would lose the window that collects them.
    if (m_sync->isRunning())
        return;
    QDialog::reject();
}

// Closing from the title bar arrives here first, so the check made in reject() is needed here too.
void DahuaFullSyncWindow::closeEvent(QCloseEvent* e)
{
    if (m_sync->isRunning()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void OpenDahuaFullSync(QWidget* page, db::Session& mainDb, const QList<DahuaPageTerminal>& terminals, int selected,
                       bool selectedHasStatePicture)
{
    // With no terminal selected, for example index -1, nothing opens.
    if (selected < 0 || selected >= terminals.size())
        return;
    if (selectedHasStatePicture) {
        ui::message(QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"), QStringLiteral("Внимание"),
                    ui::Icon::Warning, {ui::Button::Ok}, ui::Button::Ok, page);
        return;
    }
    QWidget* top = page->window();
    // The object name set in the constructor is the search key. The window stays a child of the
    // main window after closing and is found again, so mainDb is used only when it is first
    // created.
    auto* w = top->findChild<DahuaFullSyncWindow*>(QStringLiteral("TForm88"), Qt::FindDirectChildrenOnly);
    if (!w)
        w = new DahuaFullSyncWindow(mainDb, top);
    w->fill(terminals, selected);
    w->exec();
}

} // namespace vessar::biometrics
