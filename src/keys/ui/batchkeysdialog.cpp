/*
 * Collects the choice between normal and guest keys, and the guest key's access schemes, then
 * registers the ticked rows and remembers which ids went through. prepare must run before each
 * showing: it takes the rows, reads the schemes and clears the results of the last run. Scheme
 * ticks pass through m_coverage, while m_filling marks changes made by code. onAdd may run several
 * times in one showing; m_done grows with each run, so a retry sends only what is left.
 */
#include "keys/ui/batchkeysdialog.h"

#include "keys/keycardreads.h"
#include "keys/log.h"
#include "keys/ui/keyuitools.h"
#include "keys/ui/keyworker.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::keys {

BatchKeysDialog::BatchKeysDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(QString::fromUtf8("Пакетное добавление ключей"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    content = named(new QWidget(this), "Panel15");
    auto* lay = new QVBoxLayout(content);
    auto* top = new QHBoxLayout;
    top->addWidget(named(new QLabel(QString::fromUtf8("Добавить ключи как "), content), "Label1"));
    kindCombo = named(new QComboBox(content), "ComboBox1");
    kindCombo->addItems({QString::fromUtf8("обычные"), QString::fromUtf8("гостевые")});
    top->addWidget(kindCombo, 1);
    lay->addLayout(top);

    schemePanel = named(new QWidget(content), "Panel2");
    auto* sp = new QVBoxLayout(schemePanel);
    sp->setContentsMargins(0, 0, 0, 0);
    sp->addWidget(named(new QLabel(QString::fromUtf8("Схемы доступа:"), schemePanel), "Label2"));
    schemeList = named(new QListWidget(schemePanel), "CheckListBox56");
    sp->addWidget(schemeList, 1);
    // Row i here holds the id of row i of schemeList, so both lists must be filled and cleared
    // together.
    schemeIds = named(new QComboBox(schemePanel), "ComboBox3");
    schemeIds->hide();
    lay->addWidget(schemePanel, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    addButton = named(new QPushButton(QString::fromUtf8("Добавить"), content), "AdvGlowButton48");
    cancelButton = named(new QPushButton(QString::fromUtf8("Отмена"), content), "AdvGlowButton1");
    bottom->addWidget(addButton);
    bottom->addWidget(cancelButton);
    lay->addLayout(bottom);
    outer->addWidget(content, 1);
    gauge = named(new QProgressBar(this), "Gauge1");
    gauge->setFixedHeight(10);
    gauge->setTextVisible(false);
    outer->addWidget(gauge);
    setFixedWidth(291);

    connect(kindCombo, &QComboBox::currentIndexChanged, this, &BatchKeysDialog::onKindChanged);
    connect(schemeList, &QListWidget::itemChanged, this, &BatchKeysDialog::onSchemeTicked);
    connect(addButton, &QPushButton::clicked, this, &BatchKeysDialog::onAdd);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void BatchKeysDialog::prepare(const QVector<BatchKeyRow>& rows, const QString& caption)
{
    m_rows = rows;
    m_done.clear();
    m_failed = false;
    setWindowTitle(caption);
    // Setting a check state emits itemChanged. Without this flag onSchemeTicked would run for a
    // row whose id is not yet in schemeIds and would read it as 0.
    m_filling = true;
    kindCombo->setCurrentIndex(0);
    schemeList->clear();
    schemeIds->clear();
    m_coverage.clear();
    gauge->setValue(0);
    try {
        db::Session& db = session::pFIBDatabase1();
        for (const SchemeItem& s : ReadSchemes(db, session::state().workstation().RestrictedSchemes)) {
            auto* item = new QListWidgetItem(s.name, schemeList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            schemeIds->addItem(QString::number(s.id));
            if (s.guestDefault) {
                item->setCheckState(Qt::Checked);
                m_coverage.add(SchemeControllers(db, s.id));
            }
        }
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список схем доступа не прочитан")), this);
    }
    m_filling = false;
    // Set by hand because the combo emits nothing when it already stands at index 0.
    schemePanel->hide();
    setFixedHeight(96);
}

void BatchKeysDialog::onKindChanged()
{
    // Index 1 is guest keys; with no schemes read, the window stays small for them too.
    const bool show = kindCombo->currentIndex() == 1 && schemeList->count() > 0;
    schemePanel->setVisible(show);
    setFixedHeight(show ? 313 : 96);
}

void BatchKeysDialog::onSchemeTicked(QListWidgetItem* item)
{
    if (m_filling)
        return;
    const qint64 id = schemeIds->itemText(schemeList->row(item)).toLongLong();
    try {
        const QStringList controllers = SchemeControllers(session::pFIBDatabase1(), id);
        if (item->checkState() == Qt::Checked) {
            if (!m_coverage.tick(controllers)) {
                // Taking the tick back would re-enter this handler as an untick. With A and B
                // covered and a scheme of B and C refused, that would drop B although another
                // ticked scheme still holds it.
                m_filling = true;
                item->setCheckState(Qt::Unchecked);
                m_filling = false;
                ShowKeyError(SchemeOverlapText(), this);
            }
        } else {
            m_coverage.untick(controllers);
        }
    } catch (const db::DbError& e) {
        ShowFirebirdError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Контроллеры схемы доступа не прочитаны")), this);
    }
}

void BatchKeysDialog::onAdd()
{
    QVector<BatchKeyRow> ticked;
    // Rows finished in an earlier run of this showing are passed over: of 5 ticked rows with 2 in
    // m_done, 3 are sent.
    for (const BatchKeyRow& r : m_rows)
        if (r.ticked && !m_done.contains(r.id))
            ticked.append(r);
    BatchRequest request;
    request.guest = kindCombo->currentIndex() == 1;
    request.wiegandView = session::state().workstation().WiegandKeyView;
    request.registeredAt = QDateTime::currentDateTime();
    for (int i = 0; i < schemeList->count(); ++i)
        if (schemeList->item(i)->checkState() == Qt::Checked)
            request.schemes << schemeIds->itemText(i).toLongLong();
    if (ticked.isEmpty()) {
        accept();
        return;
    }
    // No second press or changed tick can come in during the run; the gauge is a child of the
    // dialog, not of content, so it stays enabled.
    content->setEnabled(false);
    gauge->setRange(0, int(ticked.size()));
    gauge->setValue(0);
    BatchResult result;
    QString failure;
    {
        ui::WaitCursor wait;
        failure = RunKeyWork(
            BatchRunStoppedText(), [&](db::Session& db, const std::function<void(int)>& progress) {
                result = RegisterBatch(db, ticked, request, progress);
            },
            [this](int n) { gauge->setValue(n); }, this);
    }
    content->setEnabled(true);
    gauge->setValue(0);
    // Added before the outcome is looked at, since a run that stops midway may still have
    // registered some keys.
    m_done += result.doneKeys;
    // A refusal keeps the dialog open but leaves m_failed as it was.
    if (!result.refusal.isEmpty()) {
        ShowKeyError(result.refusal, this);
        return;
    }
    // A text returned by RunKeyWork goes first; the error kept in the result is used only without
    // one.
    if (failure.isEmpty())
        failure = result.error;
    if (!failure.isEmpty()) {
        // Committed blocks stand: say how many, and keep the dialog for the rest.
        m_failed = true;
        qCWarning(lcKeys) << "batch registration stopped:" << failure;
        ui::message(QString::fromUtf8("Ошибка Firebird: ") + failure + QString::fromUtf8("\nКлючей добавлено: ")
                + QString::number(result.done),
            QString(), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
        return;
    }
    m_failed = false;
    accept();
}

} // namespace vessar::keys
