#include "monitoring/ui/confirmdialog.h"

#include "platform/db/db.h"
#include "monitoring/eventreception.h"
#include "platform/text/convert.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/sessionstate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

using namespace vessar::session;

namespace monitoring {

namespace {

QList<QPointer<ConfirmDialog>>& openDialogs()
{
    static QList<QPointer<ConfirmDialog>> list;
    return list;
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

    yes_btn = new QPushButton(style()->standardIcon(QStyle::SP_DialogYesButton), QStringLiteral("РАЗРЕШИТЬ"), this);
    yes_btn->setObjectName(QStringLiteral("yes_btn"));
    yes_btn->setGeometry(5, 5, 180, 50);
    yes_btn->setProperty("cid", data.cid);
    yes_btn->setAutoDefault(false);
    connect(yes_btn, &QPushButton::clicked, this, &ConfirmDialog::ConfirmAllowClick);

    no_btn = new QPushButton(style()->standardIcon(QStyle::SP_DialogNoButton), QStringLiteral("ЗАПРЕТИТЬ"), this);
    no_btn->setObjectName(QStringLiteral("no_btn"));
    no_btn->setGeometry(5, 185, 180, 50);
    no_btn->setProperty("cid", data.cid);
    no_btn->setAutoDefault(false);
    connect(no_btn, &QPushButton::clicked, this, &ConfirmDialog::ConfirmDenyClick);

    label3 = new QLabel(data.controllerName, this);
    label3->setObjectName(QStringLiteral("label3"));
    label3->setGeometry(5, 65, 180, 25);
    label3->setAlignment(Qt::AlignCenter);

    label1 = new QLabel(QString::number(data.seconds), this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setGeometry(5, 95, 180, 30);
    label1->setAlignment(Qt::AlignCenter);
    QFont f1 = font();
    f1.setPointSize(16);
    f1.setBold(true);
    label1->setFont(f1);
    QPalette green = label1->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    label1->setPalette(green);

    label4 = new QLabel(data.info, this);
    label4->setObjectName(QStringLiteral("label4"));
    label4->setGeometry(5, 140, 180, 35);
    label4->setAlignment(Qt::AlignCenter);
    label4->setWordWrap(true);
    QFont f4 = font();
    f4.setPointSize(10);
    f4.setBold(true);
    label4->setFont(f4);
    if (vessar::session::state().workstation().ConfirmShortText && !data.guest)
        label4->hide();

    label2 = new QLabel(data.dvs, this);
    label2->setObjectName(QStringLiteral("label2"));
    label2->hide();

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
        if (QWidget* owner = parentWidget()) {
            const QRect r = owner->frameGeometry();
            move(r.center() - QPoint(width() / 2, height() / 2));
        }
    }
    if (!m_finished && !countdown->isActive())
        countdown->start();
}

void ConfirmDialog::ConfirmCountdownTick()
{
    if (m_finished)
        return;
    const int left = label1->text().toInt();
    if (left <= 1) {
        countdown->stop();
        FreeFormOnClose(); // the request's time is over: no answer
        return;
    }
    label1->setText(QString::number(left - 1));
}

void ConfirmDialog::ConfirmAllowClick() { answer(true); }
void ConfirmDialog::ConfirmDenyClick() { answer(false); }

void ConfirmDialog::answer(bool allow)
{
    if (m_finished)
        return; // answered, timed out or closed already: a late click sends nothing
    countdown->stop();
    QPushButton* button = allow ? yes_btn : no_btn;
    const QString frame = ConfirmAnswerFrame(label2->text(), allow, button->property("cid").toString());
    m_finished = true;
    if (const auto& send = confirmHooks().send) {
        try {
            send(frame);
        } catch (...) {
            // A failure to send is ignored; the window closes all the same.
        }
    }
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

ConfirmDialog* ShowConfirmDialog(const ConfirmWindowData& data)
{
    const ConfirmHooks& h = confirmHooks();
    QWidget* owner = h.owner ? h.owner() : nullptr;
    auto* dlg = new ConfirmDialog(data, owner);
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
            if (h.send) {
                try {
                    h.send(ConfirmAnswerFrame(req->dvs, true, req->cid));
                } catch (...) {
                }
            }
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
    } catch (const vessar::db::DbError&) {
        rebuild();
        return;
    }
    if (req->waitSeconds < 2)
        return;
    data.caption = req->direction == 1 ? QStringLiteral("вход") : QStringLiteral("выход");
    data.dvs = req->dvs;
    data.cid = req->cid;
    data.seconds = req->waitSeconds - 1;
    ShowConfirmDialog(data);
}

} // namespace monitoring
