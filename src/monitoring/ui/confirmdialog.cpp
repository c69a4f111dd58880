#include "monitoring/ui/confirmdialog.h"

#include "platform/db/db.h"
#include "monitoring/eventreception.h"
#include "platform/text/timeidsource.h"
#include "platform/ui/windows.h"
#include "monitoring/log.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

using namespace vessar::session;
using vessar::text::MakeTimeId;
namespace vessar::monitoring {

namespace {

QList<QPointer<ConfirmDialog>>& openDialogs()
{
    static QList<QPointer<ConfirmDialog>> list;
    return list;
}

QPointer<QWidget>& windowOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

QColor rgb(unsigned v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

QDateTime clockNow()
{
    const ConfirmHooks& h = confirmHooks();
    return h.now ? h.now() : QDateTime::currentDateTime();
}

} // namespace

ConfirmDialog::ConfirmDialog(const ConfirmWindowData& data, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      m_cid(data.cid)
{
    setObjectName(QStringLiteral("f_") + MakeTimeId());
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(data.caption);
    setFixedSize(190, 240);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, rgb(data.guest ? kConfirmGuestColour : kConfirmNormalColour));
    setPalette(pal);

    QFont big = font();
    big.setBold(true);

    // Each answer button carries the confirmation id it answers.
    auto answerButton = [&](QStyle::StandardPixmap icon, const QString& text, const QString& name, int top) {
        auto* b = new QPushButton(style()->standardIcon(icon), text, this);
        b->setObjectName(name);
        b->setGeometry(5, top, 180, 50);
        b->setProperty("cid", data.cid);
        b->setAutoDefault(false);
        return b;
    };
    allowButton = answerButton(QStyle::SP_DialogYesButton, QStringLiteral("РАЗРЕШИТЬ"), QStringLiteral("yes_btn"), 5);
    connect(allowButton, &QPushButton::clicked, this, &ConfirmDialog::ConfirmAllowClick);
    denyButton = answerButton(QStyle::SP_DialogNoButton, QStringLiteral("ЗАПРЕТИТЬ"), QStringLiteral("no_btn"), 185);
    connect(denyButton, &QPushButton::clicked, this, &ConfirmDialog::ConfirmDenyClick);

    controllerNameLabel = new QLabel(data.controllerName, this);
    controllerNameLabel->setObjectName(QStringLiteral("label3"));
    controllerNameLabel->setGeometry(5, 65, 180, 25);
    controllerNameLabel->setAlignment(Qt::AlignCenter);

    secondsLabel = new QLabel(QString::number(data.seconds), this);
    secondsLabel->setObjectName(QStringLiteral("label1"));
    secondsLabel->setGeometry(5, 95, 180, 30);
    secondsLabel->setAlignment(Qt::AlignCenter);
    QFont f1 = font();
    f1.setPointSize(16);
    f1.setBold(true);
    secondsLabel->setFont(f1);
    QPalette green = secondsLabel->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    secondsLabel->setPalette(green);

    infoLabel = new QLabel(data.info, this);
    infoLabel->setObjectName(QStringLiteral("label4"));
    infoLabel->setGeometry(5, 140, 180, 35);
    infoLabel->setAlignment(Qt::AlignCenter);
    infoLabel->setWordWrap(true);
    QFont f4 = font();
    f4.setPointSize(10);
    f4.setBold(true);
    infoLabel->setFont(f4);
    if (vessar::session::state().workstation().ConfirmShortText && !data.guest)
        infoLabel->hide();

    controllerIdLabel = new QLabel(data.dvs, this);
    controllerIdLabel->setObjectName(QStringLiteral("label2"));
    controllerIdLabel->hide();

    countdown = new QTimer(this);
    countdown->setObjectName(QStringLiteral("countdown"));
    countdown->setInterval(1000);
    connect(countdown, &QTimer::timeout, this, &ConfirmDialog::ConfirmCountdownTick);

    openDialogs().append(QPointer<ConfirmDialog>(this));
}

ConfirmDialog::~ConfirmDialog()
{
    openDialogs().removeAll(QPointer<ConfirmDialog>(this));
    openDialogs().removeAll(QPointer<ConfirmDialog>());
}

void ConfirmDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_centred) {
        m_centred = true;
        // Centred on its owner, inside the screen the owner is on.
        if (QWidget* owner = parentWidget())
            vessar::ui::PlaceOver(this, owner);
    }
    if (!m_finished && !countdown->isActive())
        countdown->start();
}

void ConfirmDialog::ConfirmCountdownTick()
{
    if (m_finished)
        return;
    const int left = secondsLabel->text().toInt();
    if (left <= 1) {
        countdown->stop();
        FreeFormOnClose(); // the request's time is over: no answer
        return;
    }
    secondsLabel->setText(QString::number(left - 1));
}

void ConfirmDialog::ConfirmAllowClick() { answer(true); }
void ConfirmDialog::ConfirmDenyClick() { answer(false); }

void ConfirmDialog::answer(bool allow)
{
    if (m_finished)
        return; // answered, timed out or closed already: a late click sends nothing
    countdown->stop();
    QPushButton* button = allow ? allowButton : denyButton;
    const QString frame = ConfirmAnswerFrame(controllerIdLabel->text(), allow, button->property("cid").toString());
    m_finished = true;
    SendConfirmAnswer(frame); // a failure to send leaves the request to the server's own wait
    FreeFormOnClose();
}

void ConfirmDialog::FreeFormOnClose()
{
    m_finished = true;
    countdown->stop();
    close(); // WA_DeleteOnClose frees the window
}

void ConfirmDialog::closeEvent(QCloseEvent* e)
{
    // Closing by the title bar sends nothing.
    m_finished = true;
    countdown->stop();
    QDialog::closeEvent(e);
}

void SetConfirmWindowOwner(QWidget* owner) { windowOwner() = owner; }

void ConfirmWindowsFollow::watch(QWidget* modal)
{
    if (!modal->findChild<ConfirmWindowsFollow*>(QString(), Qt::FindDirectChildrenOnly))
        modal->installEventFilter(new ConfirmWindowsFollow(modal));
}

bool ConfirmWindowsFollow::eventFilter(QObject* watched, QEvent* e)
{
    // The modal window goes (answered, closed, or done): the requests shown over it stay open
    // for their answer, as windows of the main window again.
    if (e->type() == QEvent::Hide && watched == parent()) {
        const auto dialogs = static_cast<QWidget*>(watched)->findChildren<ConfirmDialog*>(QString(), Qt::FindDirectChildrenOnly);
        for (ConfirmDialog* d : dialogs) {
            if (d->finished())
                continue;
            const QPoint at = d->pos();
            d->setParent(windowOwner().data(), d->windowFlags());
            d->move(at);
            d->show();
            d->raise();
        }
    }
    return false;
}

ConfirmDialog* ShowConfirmDialog(const ConfirmWindowData& data)
{
    const ConfirmHooks& h = confirmHooks();
    // A modal window (a task window, a message box) keeps the input of every window outside it:
    // a request arriving meanwhile is shown as a window of that modal one, which it does not
    // block. Two such requests are then both answerable, in any order (were each modal itself,
    // only the last could be answered until it closed).
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* confirm = qobject_cast<ConfirmDialog*>(modal))
        modal = confirm->parentWidget();
    auto* dlg = new ConfirmDialog(data, modal ? modal : windowOwner().data());
    if (modal)
        ConfirmWindowsFollow::watch(modal);
    dlg->show();
    dlg->raise();
    if (h.playSound)
        h.playSound(QString::fromLatin1(kConfirmSound));
    return dlg;
}

QList<ConfirmDialog*> OpenConfirmDialogs()
{
    QList<ConfirmDialog*> out;
    for (const QPointer<ConfirmDialog>& p : openDialogs())
        if (p && !p->finished())
            out << p.data();
    return out;
}

void reciveconfirm(const QString& frame)
{
    const std::optional<ConfirmRequest> req = ParseConfirmFrame(frame);
    if (!req)
        return;
    const ConfirmHooks& h = confirmHooks();
    vessar::db::Session* db = h.database ? h.database() : EventDatabase();
    auto rebuild = [&h] {
        if (h.rebuildDatabase)
            h.rebuildDatabase();
        else
            RebuildEventDatabase();
    };
    if (!db && !h.database) {
        // The event-side connection is opened with the first request that needs it.
        RebuildEventDatabase();
        db = EventDatabase();
    }
    if (!db || !db->isOpen()) {
        rebuild();
        return;
    }
    const QDateTime now = clockNow();
    ConfirmWindowData data;
    try {
        const ConfirmDecision d = DecideConfirm(*db, *req, vessar::session::state().operatorSet(), vessar::session::state().operatorSet2(),
                                                vessar::session::state().operatorSet3(), now);
        if (d.outcome == ConfirmOutcome::Allow) {
            SendConfirmAnswer(ConfirmAnswerFrame(req->dvs, true, req->cid));
            return;
        }
        if (d.outcome != ConfirmOutcome::Window)
            return;
        const std::optional<QString> name = ConfirmControllerName(
            h.filterList ? h.filterList() : QList<FilterListItem>{}, vessar::session::state().workstation().MonitoringFilterOn, req->dvs);
        if (!name)
            return;
        data.info = ConfirmInfoLine(*db, ConfirmInfoItem(vessar::session::state().operatorSet()), *req, now);
        data.controllerName = *name;
        data.guest = d.guest;
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcMonitoring) << "confirmation request dropped, the event connection is rebuilt:" << e.message();
        rebuild();
        return;
    } catch (const std::exception& e) {
        // Called from the event link's frame handler: an unreadable value drops this request only.
        qCWarning(lcMonitoring) << "confirmation request dropped:" << e.what();
        return;
    }
    // The wait counts from the frame's arrival, not from the moment its turn came.
    const EventLink* link = EventLink::current();
    const int seconds = ConfirmWindowSeconds(req->waitSeconds, link ? link->handledNoticeAgeMs() : 0);
    if (seconds < 1)
        return;
    data.caption = req->direction == 1 ? QStringLiteral("вход") : QStringLiteral("выход");
    data.dvs = req->dvs;
    data.cid = req->cid;
    data.seconds = seconds;
    ShowConfirmDialog(data);
}

} // namespace vessar::monitoring
