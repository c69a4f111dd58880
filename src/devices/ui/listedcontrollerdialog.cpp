/*
 * Lists the controllers the server reports, GSM or CAN, and adds the one the operator picks.
 * setMode() chooses the kind, and each showing resets the window and requests the list. Both the
 * button and a double click lead to onAddRow(), which confirms and then takes one of two paths: a
 * CAN controller is added by a single server command, a GSM one by a GprsAddRun that reports back
 * through signals. Both paths end in finishAdd(), which either accepts the dialog or gives the
 * list back.
 */
#include "devices/ui/listedcontrollerdialog.h"

#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/sessionstate.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui = vessar::ui;

namespace vessar::devices {

namespace {

void plain(const QString& text) { ui::message(text, QString(), ui::Icon::None); }

} // namespace

ListedControllerDialog::ListedControllerDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm41"));
    setModal(true);
    resize(560, 360);
    auto* l = new QVBoxLayout(this);
    listPanel = new QWidget(this);
    auto* pl = new QVBoxLayout(listPanel);
    pl->setContentsMargins(0, 0, 0, 0);
    refreshButton = new QPushButton(QStringLiteral("Обновить"), listPanel);
    grid = new ui::StringGrid(listPanel);
    grid->SetHeaders({QStringLiteral("MAC"), QString(), QString()});
    grid->SetStretchLastColumn(true);
    grid->SetColWidth(0, 140);
    grid->SetColWidth(1, 160);
    pl->addWidget(refreshButton, 0, Qt::AlignLeft);
    pl->addWidget(grid, 1);
    addButton = new QPushButton(QStringLiteral("Добавить выбранный контроллер"), this);
    progress = new QProgressBar(this);
    // With one step a second the bar is full after 120 seconds. It then just stands still: the
    // timer does not end the run.
    progress->setRange(0, 120);
    progress->hide();
    progressTimer = new QTimer(this);
    progressTimer->setInterval(1000);
    connect(progressTimer, &QTimer::timeout, this, [this] {
        if (progress->value() < progress->maximum())
            progress->setValue(progress->value() + 1);
    });
    l->addWidget(listPanel, 1);
    l->addWidget(addButton, 0, Qt::AlignCenter);
    l->addWidget(progress);
    connect(refreshButton, &QPushButton::clicked, this, &ListedControllerDialog::onRefresh);
    connect(addButton, &QPushButton::clicked, this, [this] { onAddRow(grid->Row()); });
    connect(grid, &ui::StringGrid::cellDoubleClicked, this, [this](int, int row) { onAddRow(row); });
}

void ListedControllerDialog::setMode(ListMode mode, const QString& caption, const QString& header2, const QString& header3)
{
    m_mode = mode;
    // Forgets the id of an earlier addition, so closing the window without adding does not leave
    // an old result behind.
    m_addedId.clear();
    setWindowTitle(caption);
    grid->SetHeaders({QStringLiteral("MAC"), header2, header3});
}

void ListedControllerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    progressTimer->stop();
    listPanel->setEnabled(true);
    grid->setEnabled(true);
    progress->hide();
    addButton->show();
    progress->setValue(0);
    // Queued until the show event has been handled, because onRefresh() waits for the server's
    // reply.
    QTimer::singleShot(0, this, &ListedControllerDialog::onRefresh);
}

void ListedControllerDialog::onRefresh()
{
    grid->Clear();
    // Offline, the grid stays empty and no command is sent.
    if (vessar::session::state().serverOffline())
        return;
    refreshButton->setEnabled(false);
    vessar::session::jsonansw reply;
    vessar::session::ExecServerCommand(m_mode == ListMode::Gsm ? QStringLiteral("getgprs") : QStringLiteral("getcan"), false,
                                       QString(), reply, 0);
    const QString failure = ListAnswerError(reply);
    if (!failure.isEmpty())
        plain(failure);
    for (const QStringList& row : ParseControllerList(reply.answer))
        grid->AddRow(row);
    refreshButton->setEnabled(true);
    addButton->setEnabled(grid->DataRowCount() > 0);
    // Row 0 holds the headers, so row 1 is the first controller.
    if (grid->DataRowCount() > 0)
        grid->SetRow(1);
}

// Switches between choosing and adding. The timer is stopped here but not started, because only a
// GSM run starts it, once it begins to wait.
void ListedControllerDialog::setAdding(bool on)
{
    grid->setEnabled(!on);
    listPanel->setEnabled(!on);
    progress->setVisible(on);
    addButton->setVisible(!on);
    if (!on) {
        progressTimer->stop();
        progress->setValue(0);
    }
}

// An empty id means the addition failed: the window stays open with its list usable for another
// try.
void ListedControllerDialog::finishAdd(const QString& id)
{
    setAdding(false);
    if (!id.isEmpty()) {
        m_addedId = id;
        accept();
    }
}

void ListedControllerDialog::onAddRow(int row)
{
    // Rejects the header row, a row outside the data and a second start while a GSM run is active,
    // which m_gprs marks by not being null.
    if (row < 1 || row > grid->DataRowCount() || m_gprs)
        return;
    const QString id = grid->Cells(0, row).trimmed();
    // Only an id of exactly 12 characters goes on, such as "00003A000001"; one written with
    // separators is ignored.
    if (id.size() != 12)
        return;
    const bool gsm = m_mode == ListMode::Gsm;
    const QString question = gsm
        ? QStringLiteral("Вы действительно хотите добавить контроллер \"") + id
              + QStringLiteral("\"?\r\nВНИМАНИЕ! Контроллер будет перезагружен с установками по умолчанию. Все данные будут удалены.")
        : QStringLiteral("Вы действительно хотите добавить CAN-контроллер \"") + id
              + QStringLiteral("\"?\r\nВНИМАНИЕ! Контроллер будет добавлен с текущими установками и ключами.");
    if (ui::message(question, QStringLiteral("Добавить новый контроллер"), ui::Icon::Question, {ui::Button::Yes, ui::Button::No},
                    ui::Button::No)
        != ui::Button::Yes)
        return;
    setAdding(true);
    if (!gsm) {
        vessar::session::jsonansw reply;
        vessar::session::ExecServerCommand(QStringLiteral("addcan|") + id + QStringLiteral("|119000"), false, QString(), reply, 0);
        const QString refusal = CanAddRefusal(reply);
        if (!refusal.isEmpty())
            plain(refusal);
        // The command has already returned, so the CAN path finishes here without the timer ever
        // running.
        finishAdd(refusal.isEmpty() ? id : QString());
        return;
    }
    m_gprs = new GprsAddRun(this);
    connect(m_gprs, &GprsAddRun::waiting, progressTimer, qOverload<>(&QTimer::start));
    connect(m_gprs, &GprsAddRun::finished, this, [this, id](GprsAddRun::End end) {
        // The message is copied before the run is given up. Deletion is deferred because the run
        // is still emitting this signal, and m_gprs is cleared so that another addition can start.
        const QString message = m_gprs->message();
        m_gprs->deleteLater();
        m_gprs = nullptr;
        if (end != GprsAddRun::End::Added)
            plain(message);
        finishAdd(end == GprsAddRun::End::Added ? id : QString());
    });
    // Started only after both connections are made, so a signal emitted during start() is not
    // lost.
    m_gprs->start(vessar::session::state().serverHost(), vessar::session::state().serverPort(), id);
}

} // namespace vessar::devices
