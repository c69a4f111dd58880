/*
 * Shows one notification rule as a form, for a new rule, a copy or a change, and saves it. The
 * window is reused, so prepare must run before each showing: it loads the rule and resets the
 * fields. The change handlers keep dependent fields in step, and onSave collects the fields,
 * checks them and writes them. The controller and schedule boxes hold texts, with the ids in
 * parallel lists, and an index of -1 reads as an empty id. A failed check or write leaves the
 * window open with the input intact.
 */
#include "integration/ui/notificationruledialog.h"

#include "integration/log.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vessar::integration {

NotificationRuleDialog::NotificationRuleDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm61"));
    setWindowTitle(QStringLiteral("Новое уведомление"));
    auto* v = new QVBoxLayout(this);

    v->addWidget(new QLabel(QStringLiteral("Укажите контроллер:"), this));
    controllerCombo = new QComboBox(this);
    v->addWidget(controllerCombo);

    v->addWidget(new QLabel(QStringLiteral("Уведомлять о событии:"), this));
    kindCombo = new QComboBox(this);
    // The event code travels as item data, so currentData gives the rule's evn whatever the item's
    // position.
    for (const EventKind& k : EventKinds())
        kindCombo->addItem(k.text, k.code);
    v->addWidget(kindCombo);

    directionLabel = new QLabel(QStringLiteral("Направление события:"), this);
    entryBox = new QCheckBox(QStringLiteral("Вход"), this);
    exitBox = new QCheckBox(QStringLiteral("Выход"), this);
    auto* dir = new QHBoxLayout;
    dir->addWidget(directionLabel);
    dir->addWidget(entryBox);
    dir->addWidget(exitBox);
    dir->addStretch(1);
    v->addLayout(dir);

    holderLabel = new QLabel(QStringLiteral("Отправлять уведомление автору события на его тел./e-mail взятый из поля:"), this);
    v->addWidget(holderLabel);
    holderCombo = new QComboBox(this);
    // The position in this box is what the rule stores as frm: 0 for not sending, then the
    // property captions in order, then the mailing address. With four captions the address is 5.
    holderCombo->addItem(QStringLiteral("не отправлять"));
    for (const QString& c : vessar::session::state().propCaptions())
        holderCombo->addItem(c);
    holderCombo->addItem(QStringLiteral("Адрес рассылки"));
    v->addWidget(holderCombo);

    v->addWidget(new QLabel(QStringLiteral("Отправлять уведомление на тел./e-mail:"), this));
    recipientsEdit = new QLineEdit(this);
    recipientsEdit->setMaxLength(kRecipientsMax);
    v->addWidget(recipientsEdit);

    // Builds a caption row with its star button and the text field below it. The pointers come in
    // by reference, so the two calls below set the members themselves.
    auto templateRow = [&](const QString& caption, QPlainTextEdit*& edit, QPushButton*& star) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(caption, this), 1);
        star = new QPushButton(QStringLiteral("*"), this);
        star->setFixedWidth(28);
        h->addWidget(star);
        v->addLayout(h);
        edit = new QPlainTextEdit(this);
        edit->setFixedHeight(60);
        v->addWidget(edit);
    };
    templateRow(QStringLiteral("Текст SMS уведомления:"), smsText, smsStar);
    templateRow(QStringLiteral("Текст e-mail уведомления:"), emailText, emailStar);

    placeholderMenu = new QMenu(this);
    for (const Placeholder& p : Placeholders(vessar::session::state().propCaptions())) {
        const QString tag = p.tag;
        placeholderMenu->addAction(p.caption, this, [this, tag] { insertPlaceholder(m_menuTarget, tag); });
    }
    placeholderMenu->addSeparator();
    placeholderMenu->addAction(QStringLiteral("Стандартный шаблон"), this, [this] {
        // Replaces the whole text, unlike the tags, which go in at the cursor.
        if (m_menuTarget)
            m_menuTarget->setPlainText(QString::fromUtf8(kStandardTemplate));
    });
    connect(smsStar, &QPushButton::clicked, this, [this] { openPlaceholderMenu(smsText); });
    connect(emailStar, &QPushButton::clicked, this, [this] { openPlaceholderMenu(emailText); });

    auto* delay = new QHBoxLayout;
    delay->addWidget(new QLabel(QStringLiteral("Задержка отправления (секунд):"), this));
    delaySpin = new QSpinBox(this);
    delaySpin->setRange(0, kDelayMax);
    delay->addWidget(delaySpin);
    zonesBox = new QCheckBox(QStringLiteral("Учитывать общие зоны прохода"), this);
    delay->addWidget(zonesBox);
    delay->addStretch(1);
    v->addLayout(delay);

    v->addWidget(new QLabel(QStringLiteral("Режим отправки уведомлений:"), this));
    modeCombo = new QComboBox(this);
    // The item order is the value stored as rgm, 0 to 3; onModeChosen relies on 2 and 3 being the
    // modes that need a schedule.
    modeCombo->addItems({QStringLiteral("уведомления отключены всегда"), QStringLiteral("уведомления включены всегда"),
                         QStringLiteral("уведомления включены в рабочее время"),
                         QStringLiteral("уведомления включены в нерабочее время")});
    v->addWidget(modeCombo);
    scheduleLabel = new QLabel(QStringLiteral("графика"), this);
    scheduleCombo = new QComboBox(this);
    auto* sched = new QHBoxLayout;
    sched->addWidget(scheduleLabel);
    sched->addWidget(scheduleCombo, 1);
    v->addLayout(sched);

    v->addWidget(new QLabel(QStringLiteral("Параметры сервера исходящей почты"), this));
    mailServerCombo = new QComboBox(this);
    mailServerCombo->addItem(QStringLiteral("использовать глобальные настройки"));
    v->addWidget(mailServerCombo);
    smtpBox = new QGroupBox(QStringLiteral(" Настройки SMTP "), this);
    smtpBox->hide();

    saveButton = new QPushButton(QStringLiteral("Добавить"), this);
    saveButton->setObjectName(QStringLiteral("AdvGlowButton136"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    v->addLayout(buttons);

    // Connected after the boxes are filled: adding the first item to a combo box already emits
    // currentIndexChanged, and onModeChosen would then reach scheduleCombo before it was created.
    connect(kindCombo, &QComboBox::currentIndexChanged, this, [this] { onKindChosen(); });
    connect(delaySpin, &QSpinBox::valueChanged, this, [this] { onDelayChanged(); });
    connect(modeCombo, &QComboBox::currentIndexChanged, this, [this] { onModeChosen(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { onSave(); });
    resize(520, 640);
}

// Loads the rule, refills the choice lists, then puts the values into the fields. The handlers are
// also called by hand near the end, because Qt emits a change signal just when the new value
// differs from the one left by the former showing. What the database reads throw passes to the
// caller.
bool NotificationRuleDialog::prepare(RuleMode mode, const QString& selectedId)
{
    m_mode = mode;
    m_savedRuleId.clear();
    // The outcome of an earlier showing must not be read as the outcome of this one.
    setResult(QDialog::Rejected);
    setWindowTitle(mode == RuleMode::Clone  ? QStringLiteral("Клонировать уведомление")
                   : mode == RuleMode::Edit ? QStringLiteral("Редактировать уведомление")
                                            : QStringLiteral("Новое уведомление"));
    saveButton->setText(mode == RuleMode::Edit ? QStringLiteral("Изменить") : QStringLiteral("Добавить"));
    auto& db = vessar::session::pFIBDatabase1();
    m_loaded = NotificationRule{};
    if (mode == RuleMode::Clone || mode == RuleMode::Edit) {
        const auto rule = LoadRule(db, selectedId);
        if (!rule) {
            // m_loaded stays blank here and the fields still hold the former showing.
            m_mode = RuleMode::Gone;
            return false;
        }
        m_loaded = *rule;
    }

    controllerCombo->clear();
    controllerIds.clear();
    // Text and id are added together, so position n means the same controller in the box and in
    // controllerIds.
    for (const Choice& c : RuleControllers(db, vessar::session::state().workstation().AllowedDevices)) {
        controllerCombo->addItem(c.text);
        controllerIds << c.id;
    }
    if (mode == RuleMode::New) {
        controllerCombo->setCurrentIndex(controllerIds.isEmpty() ? -1 : 0);
    } else {
        // A rule of a controller the operator cannot choose is not moved to another one behind
        // the operator's back: nothing is selected, so the save asks for a controller.
        controllerCombo->setCurrentIndex(int(controllerIds.indexOf(m_loaded.dvs)));
    }

    scheduleCombo->clear();
    scheduleIds.clear();
    for (const Choice& c : RuleSchedules(db)) {
        scheduleCombo->addItem(c.text);
        scheduleIds << c.id;
    }

    entryBox->setChecked(false);
    exitBox->setChecked(false);
    if (mode == RuleMode::New) {
        kindCombo->setCurrentIndex(0);
        holderCombo->setCurrentIndex(0);
        recipientsEdit->clear();
        smsText->clear();
        emailText->clear();
        delaySpin->setValue(0);
        modeCombo->setCurrentIndex(1);
    } else {
        kindCombo->setCurrentIndex(qMax(0, EventKindPosition(m_loaded.evn)));
        if (KindHasHolder(m_loaded.evn)) {
            // A stored value out of range is pulled in, not refused: a frm of 9 shows as 5, and -1
            // as 0. The delay and the mode below are treated the same way.
            holderCombo->setCurrentIndex(qBound(0, m_loaded.frm, 5));
            entryBox->setChecked(m_loaded.entry);
            exitBox->setChecked(m_loaded.exit);
        } else {
            holderCombo->setCurrentIndex(0);
        }
        recipientsEdit->setText(m_loaded.mst);
        smsText->setPlainText(m_loaded.smstxt);
        emailText->setPlainText(m_loaded.emltxt);
        delaySpin->setValue(qBound(0, m_loaded.dly, kDelayMax));
        modeCombo->setCurrentIndex(qBound(0, m_loaded.rgm, 3));
    }
    // Has to come before the zones box is set, since it clears or unlocks that box. With a dly of
    // 30 the box is unlocked and then follows ozp; with 0 it stays clear even when ozp is set.
    onDelayChanged();
    zonesBox->setChecked(mode != RuleMode::New && m_loaded.dly > 0 && m_loaded.ozp);
    // Refilling scheduleCombo has selected its first item. When two rules with an rgm of 1 are
    // opened in a row, the mode box does not change and emits nothing, so this call is what puts
    // the schedule back to -1.
    onModeChosen();
    if (mode != RuleMode::New && (m_loaded.rgm == 2 || m_loaded.rgm == 3))
        scheduleCombo->setCurrentIndex(int(scheduleIds.indexOf(m_loaded.grf)));
    setHolderEnabled(KindHasHolder(kindCombo->currentData().toInt()));
    mailServerCombo->setCurrentIndex(0);
    smtpBox->setEnabled(false);
    return true;
}

void NotificationRuleDialog::setHolderEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{directionLabel, entryBox, exitBox, holderLabel, holderCombo})
        w->setEnabled(on);
}

// For a kind without a holder the values are cleared as well as greyed out, because ruleFromFields
// reads disabled fields too.
void NotificationRuleDialog::onKindChosen()
{
    const bool holder = KindHasHolder(kindCombo->currentData().toInt());
    if (!holder) {
        entryBox->setChecked(false);
        exitBox->setChecked(false);
        holderCombo->setCurrentIndex(0);
    }
    setHolderEnabled(holder);
}

// At a delay of 0 the zones box is unticked and locked; from 1 second on it can be ticked again,
// but the former tick does not come back.
void NotificationRuleDialog::onDelayChanged()
{
    if (delaySpin->value() <= 0) {
        zonesBox->setChecked(false);
        zonesBox->setEnabled(false);
    } else {
        zonesBox->setEnabled(true);
    }
}

void NotificationRuleDialog::onModeChosen()
{
    const int mode = modeCombo->currentIndex();
    const bool schedule = mode == 2 || mode == 3;
    // With -1 selected the rule gets an empty grf, as QStringList::value returns an empty string
    // for a position outside the list.
    if (!schedule)
        scheduleCombo->setCurrentIndex(-1);
    scheduleCombo->setEnabled(schedule);
    scheduleLabel->setEnabled(schedule);
}

// One menu serves both texts. popup returns at once and the chosen action runs later, so the field
// is kept in m_menuTarget for the action to find.
void NotificationRuleDialog::openPlaceholderMenu(QPlainTextEdit* target)
{
    m_menuTarget = target;
    placeholderMenu->popup(QCursor::pos());
}

// Lets InsertPlaceholder work out the new text and caret. It takes the selection as start and
// length: a selection from 4 to 9 is passed as 4 and 5. setPlainText resets the cursor, so the
// cursor is fetched again and moved to the returned caret.
void NotificationRuleDialog::insertPlaceholder(QPlainTextEdit* target, const QString& tag)
{
    if (!target)
        return;
    QTextCursor c = target->textCursor();
    const TextEdit e = InsertPlaceholder(target->toPlainText(), c.selectionStart(), c.selectionEnd() - c.selectionStart(), tag);
    target->setPlainText(e.text);
    c = target->textCursor();
    c.setPosition(e.caret);
    target->setTextCursor(c);
    target->setFocus();
}

// Checks nothing; onSave hands the result to CheckRule. A clone still carries the id of the rule
// it was copied from, so the last argument of SaveRule is what tells a clone from an edit.
NotificationRule NotificationRuleDialog::ruleFromFields() const
{
    NotificationRule r;
    r.id = m_loaded.id;
    r.dvs = controllerIds.value(controllerCombo->currentIndex());
    r.evn = kindCombo->currentData().toInt();
    r.entry = entryBox->isChecked();
    r.exit = exitBox->isChecked();
    r.frm = holderCombo->currentIndex();
    r.mst = recipientsEdit->text();
    r.smstxt = smsText->toPlainText();
    r.emltxt = emailText->toPlainText();
    r.dly = delaySpin->value();
    r.ozp = zonesBox->isChecked();
    r.rgm = modeCombo->currentIndex();
    r.grf = scheduleIds.value(scheduleCombo->currentIndex());
    return r;
}

void NotificationRuleDialog::onSave()
{
    const NotificationRule rule = ruleFromFields();
    const QString failure = CheckRule(rule);
    if (!failure.isEmpty()) {
        vessar::ui::message(failure, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
        return;
    }
    try {
        m_savedRuleId = SaveRule(vessar::session::pFIBDatabase1(), rule, m_mode == RuleMode::Edit);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcIntegration) << "notification rule not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось сохранить уведомление")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    // Reached after SaveRule has returned, so a caller that sees Accepted finds the written id in
    // savedRuleId.
    accept();
}

} // namespace vessar::integration
