/*
 * Shows a list of keys waiting to be registered and hands the ticked ones on, either to the batch
 * dialog or to the issuing hook. Rows come from three sources: unknown keys from the database, a
 * text file, or live capture over the event link. The grid is the only store: rows() reads it out,
 * a handler changes the copy, and showRows writes it back and renews the counter. Capture is
 * closed before another source fills the list, and captureTimer ends it once the page is no longer
 * visible. After registering or issuing, the finished rows are taken out.
 */
#include "keys/ui/keybatchpage.h"

#include "keys/keyhooks.h"
#include "keys/log.h"
#include "keys/ui/batchkeysdialog.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keysectionpanel.h"
#include "keys/ui/keyuitools.h"
#include "platform/dialogs/messages.h"
#include "platform/text/keynumbers.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::keys {

namespace {

// rows() and showRows depend on this order, as does the header list in the constructor.
enum BatchColumn { ColBox = 0, ColTime = 1, ColShown = 2, ColId = 3 };

} // namespace

KeyBatchPage::KeyBatchPage(KeySectionPanel* panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("AdvOfficePage9"));
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    unknownButton = named(new QToolButton(this), "AdvToolBarButton66");
    unknownButton->setText(QString::fromUtf8("Неизвестные ключи"));
    unknownButton->setToolTip(QString::fromUtf8("Показать неизвестные ключи за последние сутки"));
    captureButton = named(new QToolButton(this), "AdvToolBarButton64");
    captureButton->setText(QString::fromUtf8("Захват ключей"));
    captureButton->setToolTip(QString::fromUtf8("Начать захват ключей"));
    captureButton->setCheckable(true);
    importButton = named(new QToolButton(this), "AdvToolBarButton67");
    importButton->setText(QString::fromUtf8("Импорт"));
    importButton->setToolTip(QString::fromUtf8("Импорт ключей из файла"));
    bar->addWidget(unknownButton);
    bar->addWidget(captureButton);
    bar->addWidget(importButton);
    bar->addStretch(1);
    counterLabel = named(new QLabel(QString::fromUtf8("Выбрано ключей 0 из 0"), this), "Label328");
    counterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(counterLabel);
    lay->addLayout(bar);

    keyList = named(new ui::StringGrid(this), "AdvStringGrid9");
    keyList->SetHeaders({QString(), QString::fromUtf8("Время"), QString::fromUtf8("Ключ"), QString()});
    keyList->SetColWidth(ColBox, 20);
    keyList->SetColWidth(ColTime, 160);
    // Hidden but needed: rows() takes the id from here and not from the shown text.
    keyList->HideColumn(ColId);
    keyList->SetStretchLastColumn(true);
    keyList->SetSortOnHeaderClick(true);
    keyList->SetColumnSortType(ColBox, ui::SortType::None);
    keyList->SetColumnSortType(ColTime, ui::SortType::Text);
    // Key numbers sort as numbers (Wiegand forms, which are not numbers, by their text).
    keyList->SetColumnSortType(ColShown, ui::SortType::Number);
    // The ticks stay as they are while capture feeds the list.
    keyList->SetCheckBoxGuard([this](int, int) { return !(m_link && m_link->CaptureKeyClientConnected()); });
    lay->addWidget(keyList, 1);

    auto* buttons = new QHBoxLayout;
    tickAllButton = named(new QPushButton(QString::fromUtf8("Отметить все"), this), "AdvGlowButton61");
    tickAllButton->setToolTip(QString::fromUtf8("Отметить все"));
    untickAllButton = named(new QPushButton(QString::fromUtf8("Снять все отметки"), this), "AdvGlowButton62");
    untickAllButton->setToolTip(QString::fromUtf8("Снять все отметки"));
    registerButton = named(new QPushButton(QString::fromUtf8("Добавить выбранные ключи"), this), "AdvGlowButton63");
    issueButton = named(
        new QPushButton(QString::fromUtf8("Закрепить выбранные ключи за пользователями"), this), "AdvGlowButton55");
    // Issuing keys to people goes through the people register's picker; without that module
    // there is nothing to pick from.
    issueButton->setEnabled(bool(keyIssue()));
    for (QPushButton* b : {tickAllButton, untickAllButton, registerButton, issueButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    lay->addLayout(buttons);

    captureTimer = named(new QTimer(this), "packetkeyscapture");
    captureTimer->setInterval(1000);
    // Single-shot: onCaptureTimer has to start it again for the next check a second later.
    captureTimer->setSingleShot(true);
    dialog = new BatchKeysDialog(this);
    runDialog = [](QDialog* d) { return d->exec(); };

    connect(unknownButton, &QToolButton::clicked, this, &KeyBatchPage::onShowUnknown);
    connect(importButton, &QToolButton::clicked, this, &KeyBatchPage::onImport);
    connect(captureButton, &QToolButton::clicked, this, &KeyBatchPage::onCaptureButton);
    connect(tickAllButton, &QPushButton::clicked, this, [this] { onTickAll(true); });
    connect(untickAllButton, &QPushButton::clicked, this, [this] { onTickAll(false); });
    connect(registerButton, &QPushButton::clicked, this, &KeyBatchPage::onRegister);
    connect(issueButton, &QPushButton::clicked, this, &KeyBatchPage::onIssue);
    connect(keyList, &ui::StringGrid::checkBoxToggled, this, &KeyBatchPage::updateCounter);
    connect(captureTimer, &QTimer::timeout, this, &KeyBatchPage::onCaptureTimer);
    // The page is made with the main window's panels, before monitoring makes the link: it takes
    // the link that exists now and every one made later.
    attachLink(session::EventLink::current());
    connect(&session::CurrentEventLink::notifier(), &session::CurrentEventLink::changed, this,
            [this](session::EventLink* link) { attachLink(link); });
}

// Moves the page to another link, or to none when link is null. The old link is cut off first; its
// frames would otherwise keep landing in the list.
void KeyBatchPage::attachLink(session::EventLink* link)
{
    if (m_link)
        m_link->disconnect(this);
    m_link = link;
    if (!link)
        return;
    // A new capture starts from an empty list, so rows loaded earlier are gone.
    connect(link, &session::EventLink::captureStarted, this, [this] { showRows({}); });
    connect(link, &session::EventLink::keyCaptured, this, &KeyBatchPage::onKeyCaptured);
    connect(link, &session::EventLink::captureButtonChanged, this, [this](int, bool down, const QString& hint) {
        captureButton->setChecked(down);
        captureButton->setToolTip(hint);
    });
    // The hook is kept by the link, which may outlive the page. The guarded pointer turns null
    // when the timer is deleted, and the hook then does nothing.
    QPointer<QTimer> timer(captureTimer);
    link->hooks().captureTimer = [timer](bool run) {
        if (!timer)
            return;
        if (run)
            timer->start();
        else
            timer->stop();
    };
}

// Copies the grid into rows, starting at 1 because row 0 is the header. Changes to the copy reach
// the screen only through showRows.
QVector<BatchKeyRow> KeyBatchPage::rows() const
{
    QVector<BatchKeyRow> out;
    for (int r = 1; r < keyList->RowCount(); ++r)
        out.append(BatchKeyRow {keyList->GetCheckBoxState(ColBox, r), keyList->Cells(ColTime, r),
            keyList->Cells(ColShown, r), keyList->Cells(ColId, r).toLongLong()});
    return out;
}

// Replaces the whole list. An empty vector leaves just the header row, and the counter is renewed
// last, when the grid is complete.
void KeyBatchPage::showRows(const QVector<BatchKeyRow>& rows)
{
    keyList->BeginUpdate();
    keyList->Clear();
    keyList->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i + 1;
        keyList->SetCells(ColTime, r, rows[i].time);
        keyList->SetCells(ColShown, r, rows[i].shown);
        keyList->SetCells(ColId, r, QString::number(rows[i].id));
        keyList->AddCheckBox(ColBox, r, rows[i].ticked);
    }
    keyList->EndUpdate();
    updateCounter();
}

void KeyBatchPage::updateCounter()
{
    BatchKeyList list;
    list.rows() = rows();
    counterLabel->setText(list.counterText());
}

// The current rows go through a BatchKeyList and back, so the earlier ticks travel along. The grid
// is redrawn only when AddCapturedKey returns true.
void KeyBatchPage::onKeyCaptured(const QString& key)
{
    BatchKeyList list;
    list.rows() = rows();
    try {
        if (AddCapturedKey(session::pFIBDatabase1(), list, key, QDateTime::currentDateTime(), WiegandView()))
            showRows(list.rows());
    } catch (const db::DbError& e) {
        // A frame is not worth a box in the operator's face: the next one tries
        // again.
        qCWarning(lcKeys) << "captured key not listed:" << e.message();
    }
}

// Ends a running capture; without a link or a connected client it does nothing.
void KeyBatchPage::closeCapture()
{
    if (m_link && m_link->CaptureKeyClientConnected())
        m_link->closeCaptureLink();
}

void KeyBatchPage::onShowUnknown()
{
    // Left open, capture would go on adding keys to the loaded list, and the check-box guard would
    // keep its ticks locked.
    closeCapture();
    ui::WaitCursor wait;
    BatchKeyList list;
    try {
        LoadUnknownKeys(session::pFIBDatabase1(), list, WiegandView());
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список неизвестных ключей не прочитан")), this);
    }
    // Runs after a failed read as well, so the former rows are replaced in either case.
    showRows(list.rows());
}

void KeyBatchPage::onImport()
{
    closeCapture();
    const QString file = ui::openFileName(QString(), QString(), QString::fromUtf8("Текстовые документы (*.txt)"), this);
    if (file.isEmpty())
        return;
    // Cleared only once a file is chosen: cancelling keeps the rows, while a file that fails
    // leaves the list empty.
    showRows({});
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowKeyError(QString::fromUtf8("Не удалось открыть файл ") + file, this);
        return;
    }
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd()) {
        lines << in.readLine();
        if (lines.size() > kMaxImportLines)
            break; // enough to refuse the file
    }
    ui::WaitCursor wait;
    try {
        // An empty file needs no read of the database; ParseKeyImport still gets it and decides
        // what to answer.
        const QSet<qint64> existing = lines.isEmpty() ? QSet<qint64>() : ReadAllKeyIds(session::pFIBDatabase1());
        const ImportResult r = ParseKeyImport(lines, existing, WiegandView());
        if (!r.error.isEmpty()) {
            ui::message(r.error, QString(), ui::Icon::None, {ui::Button::Ok}, ui::Button::Ok, this);
            return;
        }
        showRows(r.rows);
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Ключи из файла не загружены, в базе данных ничего не изменено")), this);
    }
}

void KeyBatchPage::onTickAll(bool state)
{
    for (int r = 1; r < keyList->RowCount(); ++r)
        keyList->SetCheckBoxState(ColBox, r, state);
    updateCounter();
}

void KeyBatchPage::onRegister()
{
    // One snapshot serves the dialog and the later filtering, so both speak of the same rows.
    const QVector<BatchKeyRow> all = rows();
    BatchKeyList list;
    list.rows() = all;
    if (list.tickedCount() == 0) {
        ShowKeyError(QString::fromUtf8("Не выбраны ключи."), this);
        return;
    }
    // Must come before the run, as it also empties the ids that registered() counts.
    dialog->prepare(all, counterLabel->text());
    runDialog(dialog);
    // The ids decide, not the dialog's result: closed with Cancel after a run that stopped midway,
    // it may still have registered keys.
    if (dialog->registered() == 0)
        return;
    // Registered keys leave the list; the rest stay, unticked.
    const QSet<qint64> done(dialog->registeredKeys().begin(), dialog->registeredKeys().end());
    QVector<BatchKeyRow> kept;
    for (BatchKeyRow r : all) {
        if (done.contains(r.id))
            continue;
        r.ticked = false;
        kept.append(r);
    }
    showRows(kept);
    // Checked after the list is trimmed, so keys registered before a failure still leave it. Of 10
    // rows with 6 ticked and 4 registered, 6 stay; the success box is left out.
    if (dialog->failed())
        return;
    m_panel->LoadFirstPage();
    m_panel->card->showPage(KeyCard::EditPage);
    ui::message(QString::fromUtf8("Ключи успешно добавлены!"), QString::fromUtf8("Добавить ключи"),
        ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
}

void KeyBatchPage::onIssue()
{
    QVector<BatchKeyRow> all = rows();
    QStringList numbers;
    // Row order matters: outcome.given answers with places in this list, 0 for the first ticked
    // row.
    for (const BatchKeyRow& r : all)
        if (r.ticked)
            numbers << text::UidToText(r.id);
    if (numbers.isEmpty()) {
        ShowKeyError(QString::fromUtf8("Не выбраны ключи."), this);
        return;
    }
    const KeyIssue& issue = keyIssue();
    if (!issue)
        return;
    // The picker is given the numbers the rows keep, not their shown text: a row shown as
    // "*error*" or in the facility-card form still names its key exactly.
    const KeyIssueOutcome outcome = issue(numbers, this);
    if (!outcome.tried)
        return;
    // Only the keys written leave the list; a key kept back stays, ticked, for another try, and the
    // rest stay as they were.
    const QSet<int> given(outcome.given.begin(), outcome.given.end());
    int place = 0; // among the ticked rows, as the numbers were handed in
    QVector<BatchKeyRow> kept;
    for (const BatchKeyRow& r : all) {
        // place moves on only for ticked rows, because && stops at an unticked one. With rows A
        // ticked, B not, C ticked and given holding 1, A has place 0 and stays, B is not counted,
        // and C has place 1 and goes.
        if (r.ticked && given.contains(place++))
            continue;
        kept.append(r);
    }
    showRows(kept);
    if (given.isEmpty())
        return;
    m_panel->LoadFirstPage();
    m_panel->card->showPage(KeyCard::EditPage);
}

// The timer fires once per start, so each call either asks for another second or closes the
// capture.
void KeyBatchPage::onCaptureTimer()
{
    // Capture runs only while this page is on screen.
    if (isVisible())
        captureTimer->start();
    else
        closeCapture();
}

// A click has already flipped the checkable button. Without a link it is set back up; setChecked
// emits no clicked, so this does not call itself. With a link, captureButtonChanged sets the final
// state.
void KeyBatchPage::onCaptureButton(bool down)
{
    if (m_link)
        m_link->toggleKeyCapture(down);
    else
        captureButton->setChecked(false);
}

} // namespace vessar::keys
