/*
 * Confirms a group operation with the operator, then runs it in a modal window that lists the
 * results. OpenGroupOperation checks the right, asks the question, sets the operation and section
 * and executes the dialog. Showing the dialog resets its widgets and starts a one-shot timer,
 * whose tick calls runWork(). The work runs on the interface thread and reports through a sink
 * that writes to the list and the progress bar. OK stays disabled until the run has finished or
 * has failed with a database error.
 */
#include "devices/ui/groupoperationdialog.h"

#include "devices/changequeue.h"
#include "devices/log.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "platform/db/operatorerror.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui = vessar::ui;

namespace vessar::devices {

GroupOperationDialog::GroupOperationDialog(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("TForm25"));
    setModal(true);
    resize(560, 360);
    auto* frame = new QVBoxLayout(this);
    titleLabel = new QLabel(this);
    QFont f = titleLabel->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    titleLabel->setFont(f);
    resultList = new QListWidget(this);
    progress = new QProgressBar(this);
    okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setEnabled(false);
    frame->addWidget(titleLabel);
    frame->addWidget(resultList, 1);
    frame->addWidget(progress);
    frame->addWidget(okButton, 0, Qt::AlignRight);
    // The selector matches the object name set above; if one is renamed without the other, the
    // frameless window loses its border.
    setStyleSheet(QStringLiteral("QDialog#TForm25 { border: 1px solid #7a8a99; }"));
    startTimer = new QTimer(this);
    // The delay lets the window appear before runWork() occupies the interface thread; a single
    // shot keeps the operation from repeating every second.
    startTimer->setSingleShot(true);
    startTimer->setInterval(1000);
    connect(startTimer, &QTimer::timeout, this, &GroupOperationDialog::runWork);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The session source is called at each use and its result is not kept. Without one, the main
// session is used.
vessar::db::Session& GroupOperationDialog::db() const
{
    return m_db ? m_db() : vessar::session::pFIBDatabase1();
}

// Everything from an earlier run is cleared here, so the operation must be set before the window
// is shown: the title is taken from it.
void GroupOperationDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    okButton->setEnabled(false);
    progress->setValue(0);
    resultList->clear();
    titleLabel->setText(GroupOperationTitle(operation));
    startTimer->start();
}

QStringList GroupOperationDialog::lines() const
{
    QStringList out;
    for (int i = 0; i < resultList->count(); ++i)
        out << resultList->item(i)->text();
    return out;
}

void GroupOperationDialog::runWork()
{
    titleLabel->setText(GroupOperationTitle(operation));
    ui::WaitCursor wait;
    GroupRunSink sink;
    // The sink's callbacks capture this window and are used only during this call, on the same
    // thread, so they may touch the widgets directly.
    sink.line = [this](const QString& line) {
        resultList->addItem(line);
        resultList->scrollToBottom();
    };
    sink.progress = [this](int done) { progress->setValue(done); };
    try {
        const QVector<dvsforload> list = LoadGroupWorkList(db(), section);
        // With nothing to do, the window closes as rejected after the message, and no operation is
        // started.
        if (list.isEmpty()) {
            const auto [text, caption] = EmptyWorkListMessage(operation);
            ui::message(text, caption, ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
            reject();
            return;
        }
        // The bar counts controllers: with 40 in the list, a reported 10 shows as 25%.
        progress->setMaximum(list.size());
        if (operation == GroupOperation::FullLoad) {
            // This second question comes on top of the opener's and is asked only once the work
            // list is known not to be empty. Any answer but Yes closes the window before a
            // controller is touched.
            const ui::Button answer = ui::message(
                QStringLiteral("Внимание! Загрузка данных может занять значительное время.\n"
                               "Во избежание сбоев в работе, проход через контроллер в это время рекомендуется запретить.\n"
                               "Начать загрузку данных?"),
                QStringLiteral("Загрузка данных"), ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No, this);
            if (answer != ui::Button::Yes) {
                reject();
                return;
            }
            RunGroupFullLoad(db(), list, sink);
            waitupdate();
        } else {
            RunGroupModeChange(db(), operation, list, sink);
        }
        // Fills the bar at the end, whatever count was reported last.
        progress->setValue(progress->maximum());
    } catch (const vessar::db::DbError& e) {
        // The window must not stay stuck: the operator reads the error and closes it.
        qCWarning(lcDevices) << "group operation failed:" << e.message();
        // The controllers done before the error are listed above it; the rest are left as they were.
        const QString text = vessar::db::OperatorDbErrorText(e, QStringLiteral("Групповая операция прервана, остальные контроллеры не изменены"));
        // The error is also added to the list, so it can still be read there after the message box
        // is closed.
        resultList->addItem(text);
        ui::message(text, QStringLiteral("Ошибка"), ui::Icon::Critical,
                    {ui::Button::Ok}, ui::Button::Ok, this);
    }
    okButton->setEnabled(true);
}

std::pair<QString, QString> GroupOperationQuestion(GroupOperation op, qint64 section)
{
    const QString modeCaption = QStringLiteral("Изменить режим работы");
    // Any other operation falls through to the closed mode here, including a full load, which
    // returns below without using this text.
    const QString mode = op == GroupOperation::ModeControl ? QStringLiteral("Контроль")
                       : op == GroupOperation::ModeOpen    ? QStringLiteral("Открыт")
                                                           : QStringLiteral("Закрыт");
    if (op == GroupOperation::FullLoad)
        return section == 0
            ? std::pair{QStringLiteral("Выполнить принудительную загрузку данных во ВСЕ контроллеры?"), QStringLiteral("Загрузка данных")}
            : std::pair{QStringLiteral("Выполнить принудительную загрузку данных во ВСЕ ВЛОЖЕННЫЕ контроллеры?"), modeCaption};
    // For example, ModeOpen with section 5 asks about all nested controllers and puts "Открыт"
    // between the quotes; section 0 asks about all controllers.
    return {(section == 0 ? QStringLiteral("Перевести ВСЕ контроллеры в режим \"") : QStringLiteral("Перевести ВСЕ ВЛОЖЕННЫЕ контроллеры в режим \""))
                + mode + QStringLiteral("\"?"),
            modeCaption};
}

bool OpenGroupOperation(GroupOperation op, qint64 section, QWidget* parent, std::function<vessar::db::Session&()> session)
{
    // Only the full load needs this right, and it is checked before the question is asked.
    if (op == GroupOperation::FullLoad && !CheckFullLoadRight())
        return false;
    const auto [question, caption] = GroupOperationQuestion(op, section);
    if (ui::message(question, caption, ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No, parent)
        != ui::Button::Yes)
        return false;
    GroupOperationDialog dialog(parent);
    dialog.operation = op;
    dialog.section = section;
    if (session)
        dialog.SetDatabase(std::move(session));
    // Blocks until the window closes. The result is not looked at, so true is returned even when
    // the operator declined the second question or the run failed.
    dialog.exec();
    return true;
}

} // namespace vessar::devices
