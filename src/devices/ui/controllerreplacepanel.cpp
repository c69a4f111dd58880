#include "devices/ui/controllerreplacepanel.h"

#include "devices/controllerreplace.h"
#include "devices/log.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/menubar.h"
#include "session/dbconnections.h"
#include "session/ui/servertaskdialog.h"
#include "platform/db/operatorerror.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace vessar::devices {

ControllerReplacePanel::ControllerReplacePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel5_2"));
    auto* l = new QVBoxLayout(this);
    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("AdvOfficePager23"));
    auto* page = new QWidget(pager);
    pager->addTab(page, QStringLiteral(" Замена контроллера "));
    auto* pl = new QVBoxLayout(page);
    auto* explanation = new QLabel(
        QStringLiteral("Замена применяется, когда контроллер вышел из строя и на его место установлен новый.\n"
                       "1. Добавьте новый контроллер на странице \"Добавить новый контроллер\" раздела \"Устройства\".\n"
                       "2. Выберите ниже исходный (старый) и целевой (новый) контроллеры одной модели и ёмкости.\n"
                       "3. Нажмите \"Начать процедуру замены контроллера\": настройки старого контроллера будут записаны в новый, "
                       "схемы доступа, зоны, планы, привязки камер и журнал событий перейдут на новый контроллер, "
                       "в него будет выполнена полная загрузка данных, а старый контроллер будет удалён из системы."),
        page);
    explanation->setWordWrap(true);
    pl->addWidget(explanation);
    auto* form = new QFormLayout;
    sourceList = new QComboBox(page);
    sourceList->setObjectName(QStringLiteral("ComboBox81"));
    targetList = new QComboBox(page);
    targetList->setObjectName(QStringLiteral("ComboBox119"));
    form->addRow(QStringLiteral("Исходный (старый) контроллер:"), sourceList);
    form->addRow(QStringLiteral("Целевой (новый) контроллер:"), targetList);
    pl->addLayout(form);
    replaceButton = new QPushButton(QStringLiteral("Начать процедуру замены контроллера"), page);
    replaceButton->setObjectName(QStringLiteral("AdvGlowButton7"));
    pl->addWidget(replaceButton, 0, Qt::AlignLeft);
    log = new QListWidget(page);
    log->setObjectName(QStringLiteral("ListBox4"));
    pl->addWidget(log, 1);
    l->addWidget(pager);
    connect(replaceButton, &QPushButton::clicked, this, &ControllerReplacePanel::onReplace);
}

void ControllerReplacePanel::OpenSection()
{
    pager->setCurrentIndex(0);
    sourceList->clear();
    targetList->clear();
    try {
        m_items = FillReplaceControllerList(vessar::session::pFIBDatabase1());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcDevices) << "replacement lists not filled:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список контроллеров не загружен")), this);
        m_items.clear();
    }
    for (const ReplaceListItem& item : std::as_const(m_items)) {
        sourceList->addItem(item.text, item.tpn);
        targetList->addItem(item.text, item.tpn);
    }
    if (!m_items.isEmpty()) {
        sourceList->setCurrentIndex(0);
        targetList->setCurrentIndex(0);
    }
    log->clear();
}

void ControllerReplacePanel::onReplace()
{
    ReplaceContext ctx;
    ctx.runTask = [](const QString& json, int timeout) { return vessar::session::ServerTaskDialog::run(json, timeout); };
    ctx.log = [this](const QString& line) {
        log->addItem(line);
        log->scrollToBottom();
    };
    ctx.busy = [this](bool on) {
        if (on)
            log->clear();
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        setEnabled(!on);
        if (auto* frame = vessar::mainwindow::MainWindow::of(this))
            if (frame->sectionMenu())
                frame->sectionMenu()->setEnabled(!on);
    };
    ctx.timeText = [] { return QLocale().toString(QTime::currentTime(), QLocale::LongFormat); };
    ctx.window = window();
    ReplaceController(m_items, sourceList->currentIndex(), targetList->currentIndex(), ctx);
}

} // namespace vessar::devices
