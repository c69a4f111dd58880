/*
 * Shows which controllers still have data to exchange, in a modal window that fills itself shortly
 * after it appears. The show event starts a one-shot timer, and its timeout runs updatestat, which
 * reads the known controllers from the database, sends syncrostat to the server and turns the
 * answer into grid rows. The refresh button runs the same path again. The database calls and the
 * server command block the window's thread, so the button stays disabled while a run is under way.
 */
#include "devices/ui/syncstatusdialog.h"

#include "devices/log.h"
#include "devices/syncstatus.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "platform/db/operatorerror.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui = vessar::ui;

namespace vessar::devices {

SyncStatusDialog::SyncStatusDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("Статус синхронизации"));
    setModal(true);
    resize(1000, 480);
    auto* lay = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Список не синхронизированных контроллеров:"), this);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    lay->addWidget(caption);
    grid = new ui::StringGrid(this);
    grid->setObjectName(QStringLiteral("AdvStringGrid10"));
    grid->SetHeaders({QStringLiteral("MAC адрес"), QStringLiteral("Наименование"), QStringLiteral("Выгрузить событий"),
                      QStringLiteral("Загрузить данных"), QStringLiteral("Полная загрузка"),
                      QStringLiteral("Ошибка синхронизации")});
    // One width per header, in the same order; together they take 932 of the window's 1000 pixels.
    const int widths[6] = {129, 318, 85, 85, 85, 230};
    for (int c = 0; c < 6; ++c) {
        grid->SetColWidth(c, widths[c]);
        // The two count columns sort as numbers, since as text "10" would come before "9".
        grid->SetColumnSortType(c, (c == 2 || c == 3) ? ui::SortType::Number : ui::SortType::Text);
    }
    grid->SetSortOnHeaderClick(true);
    lay->addWidget(grid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Всего:"), this));
    countLabel = new QLabel(QStringLiteral("0"), this);
    bottom->addWidget(countLabel);
    bottom->addStretch(1);
    refreshButton = new QPushButton(QStringLiteral("Обновить состояние"), this);
    refreshButton->setObjectName(QStringLiteral("AdvGlowButton12"));
    // Stays disabled until the first updatestat ends, so the operator cannot start a run ahead of
    // the timer.
    refreshButton->setEnabled(false);
    bottom->addWidget(refreshButton);
    lay->addLayout(bottom);
    // The delay hands control back to the event loop, so the window can be drawn before the
    // blocking queries begin.
    startTimer = new QTimer(this);
    startTimer->setSingleShot(true);
    startTimer->setInterval(100);
    connect(startTimer, &QTimer::timeout, this, &SyncStatusDialog::updatestat);
    connect(refreshButton, &QPushButton::clicked, this, &SyncStatusDialog::onRefresh);
}

// A session getter given through SetDatabase wins; it is called anew at each use, not cached.
vessar::db::Session& SyncStatusDialog::db() const { return m_db ? m_db() : vessar::session::pFIBDatabase1(); }

void SyncStatusDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    startTimer->start();
}

void SyncStatusDialog::onRefresh()
{
    grid->Clear();
    updatestat();
}

void SyncStatusDialog::updatestat()
{
    ui::WaitCursor wait;
    // Every return below must enable the button again, or the operator could not retry.
    refreshButton->setEnabled(false);
    // A second run never lists a controller twice.
    grid->Clear();
    QHash<QString, QString> known;
    try {
        known = SyncStatusControllers(db());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "sync status: controllers not read:" << e.message();
        ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список контроллеров не прочитан")), QStringLiteral("Ошибка"), ui::Icon::Critical,
                    {ui::Button::Ok}, ui::Button::Ok, this);
        refreshButton->setEnabled(true);
        return;
    }
    // With no known controllers there is nothing to match an answer against, so the server is not
    // asked.
    if (known.isEmpty()) {
        ui::message(QStringLiteral("Контроллеров не обнаружено."), QStringLiteral("Ошибка"), ui::Icon::Critical,
                    {ui::Button::Ok}, ui::Button::Ok, this);
        refreshButton->setEnabled(true);
        return;
    }
    vessar::session::jsonansw answ;
    vessar::session::ExecServerCommand(QStringLiteral("syncrostat"), false, QString(), answ, 0);
    // The answer text alone decides: empty means failure, "ok" means nothing is outstanding, and
    // other text is parsed as the list.
    if (answ.answer.isEmpty()) {
        ui::message(QStringLiteral("Не удалось получить состояние синхронизации. Попробуйте повторить попытку позже."),
                    QStringLiteral("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
    } else if (answ.answer == QLatin1String("ok")) {
        ui::message(QStringLiteral("Все активные контроллеры синхронизированы."), QStringLiteral("Статус"),
                    ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
    } else {
        grid->BeginUpdate();
        for (const SyncStatusRow& r : ParseSyncroStat(answ.answer, known))
            grid->AddRow({r.mac, r.name, r.events, r.changes, r.fullLoad, r.error});
        grid->EndUpdate();
        // New rows come in the parser's order, so a sort chosen earlier is applied again; a
        // negative column means none was chosen.
        if (grid->DataRowCount() > 0 && grid->SortColumn() >= 0)
            grid->SortByColumn(grid->SortColumn(), grid->SortOrder());
    }
    countLabel->setText(QString::number(grid->DataRowCount()));
    refreshButton->setEnabled(true);
}

void ShowSyncStatus(QWidget* parent)
{
    SyncStatusDialog dialog(parent);
    dialog.exec();
}

} // namespace vessar::devices
