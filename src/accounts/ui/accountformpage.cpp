/*
 * Builds the form both account pages use and converts its contents into an AccountEdit. The
 * constructor creates the widgets, and layOut, called once by the derived page with its button
 * row, places them. The type chooser decides which settings box is visible and which boxes are
 * read. When saving, a page calls readFields, sets the edit's type and then calls composeRights,
 * which gathers the boxes through readBoxes.
 */
#include "accounts/ui/accountformpage.h"

#include "accounts/accountactions.h"
#include "accounts/ui/accountscopelists.h"
#include "accounts/ui/accountswidgets.h"
#include "accounts/ui/analystsettingsbox.h"
#include "accounts/ui/observersettingsbox.h"
#include "accounts/ui/personnelsettingsbox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vessar::accounts {

// The edit flag selects object names and labels here, is handed to the settings boxes, and is kept
// for composing the rights. The grid has no parent until layOut adds it to the page.
AccountFormPage::AccountFormPage(bool edit, const AccountsPageHost& host) : m_edit(edit), m_fields(new QGridLayout)
{
    setObjectName(edit ? QStringLiteral("AdvOfficePage4") : QStringLiteral("AdvOfficePage3"));
    m_fields->setColumnStretch(1, 1);

    loginEdit = AccountsLineEdit(edit ? QStringLiteral("Edit8") : QStringLiteral("Edit1"), this);
    passwordEdit = AccountsLineEdit(edit ? QStringLiteral("Edit9") : QStringLiteral("Edit6"), this);
    confirmationEdit = AccountsLineEdit(edit ? QStringLiteral("Edit10") : QStringLiteral("Edit7"), this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    confirmationEdit->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {loginEdit, passwordEdit, confirmationEdit})
        e->setMaxLength(100);
    typeChooser = AccountsComboBox(edit ? QStringLiteral("ComboBox43") : QStringLiteral("ComboBox42"),
                                   OperatorTypeChooserItems(), this);

    m_fields->addWidget(AccountsLabel(QStringLiteral("Логин:"), this), 0, 0);
    m_fields->addWidget(loginEdit, 0, 1);
    m_fields->addWidget(AccountsLabel(edit ? QStringLiteral("Новый пароль:") : QStringLiteral("Пароль:"), this), 1, 0);
    m_fields->addWidget(passwordEdit, 1, 1);
    m_fields->addWidget(AccountsLabel(QStringLiteral("Подтверждение пароля:"), this), 2, 0);
    m_fields->addWidget(confirmationEdit, 2, 1);
    m_fields->addWidget(AccountsLabel(QStringLiteral("Тип учетной записи:"), this), 3, 0);
    m_fields->addWidget(typeChooser, 3, 1);

    // The key field is kept hidden with its label and clear button; its text is carried unchanged.
    keyLabel = AccountsLabel(QStringLiteral("Авторизация по ключу:"), this,
                             edit ? QStringLiteral("KeyLabel11") : QStringLiteral("KeyLabel10"));
    keyEdit = AccountsLineEdit(edit ? QStringLiteral("AdvEdit11") : QStringLiteral("AdvEdit10"), this);
    keyEdit->setMaxLength(19);
    // The validator restricts typing only; text set from code bypasses it, though the 19-character
    // limit still cuts it. setValidator takes no ownership, hence keyEdit as parent.
    keyEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), keyEdit));
    keyClearButton = AccountsButton(edit ? QStringLiteral("KeyClear11") : QStringLiteral("KeyClear10"),
                                    QStringLiteral("×"), this);
    // An explicit hide lasts when the page is shown later, so the row laid out for these three
    // takes no part in what the operator sees.
    keyLabel->hide();
    keyEdit->hide();
    keyClearButton->hide();

    personnelBox = new PersonnelSettingsBox(edit, host);
    observerBox = new ObserverSettingsBox(edit, host);
    analystBox = new AnalystSettingsBox(edit, host);

    // Choosers react to the operator only (activated), not to values set by the page.
    connect(typeChooser, &QComboBox::activated, this, &AccountFormPage::onTypeChanged);
    connect(keyClearButton, &QPushButton::clicked, this, &AccountFormPage::onKeyClear);
}

void AccountFormPage::layOut(QHBoxLayout* buttons)
{
    // The boxes can be taller than a small window: they scroll, the buttons stay in view.
    auto* body = new QWidget;
    auto* bodyLay = new QVBoxLayout(body);
    bodyLay->setContentsMargins(0, 0, 0, 0);
    // This moves the grid's widgets from the page to body, which makes them scroll with the boxes.
    bodyLay->addLayout(m_fields);
    bodyLay->addWidget(personnelBox);
    bodyLay->addWidget(observerBox);
    bodyLay->addWidget(analystBox);
    bodyLay->addStretch(1);
    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of body. The layout has to be installed on body before this
    // call, or body would not become visible.
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which switches background filling on for the widget it receives.
    body->setAutoFillBackground(false);

    auto* pageLay = new QVBoxLayout(this);
    pageLay->addWidget(scroll, 1);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(keyLabel);
    keyRow->addWidget(keyEdit, 1);
    keyRow->addWidget(keyClearButton);
    pageLay->addLayout(keyRow);
    pageLay->addLayout(buttons);
}

AccountScopeLists* AccountFormPage::scopeLists(bool personnel) const
{
    return personnel ? personnelBox->lists : analystBox->lists;
}

// Types 1 and 50 match none of the three, so every box hides. Item 1 is type 2 and shows the
// personnel box alone. Only visibility changes here; clearing the boxes is left to Reset.
void AccountFormPage::onTypeChanged()
{
    const int type = OperatorTypeForChooserIndex(typeChooser->currentIndex());
    personnelBox->setVisible(type == OperatorPersonnel);
    observerBox->setVisible(type == OperatorObserver);
    analystBox->setVisible(type == OperatorAnalyst);
}

void AccountFormPage::onKeyClear()
{
    keyEdit->clear();
    keyEdit->setFocus();
}

// Setting item 0 from code does not trigger onTypeChanged, so the boxes are hidden here one by
// one. Item 0 is type 1, which has no box, so chooser and boxes agree afterwards.
void AccountFormPage::Reset()
{
    for (QLineEdit* e : {loginEdit, passwordEdit, confirmationEdit, keyEdit})
        e->clear();
    typeChooser->setCurrentIndex(0);
    personnelBox->hide();
    observerBox->hide();
    analystBox->hide();
    personnelBox->Reset();
    observerBox->Reset();
    analystBox->lists->Reset();
}

// Goes by the chooser, not by a type passed in. For a type without a box the result stays as
// constructed.
AccountRightsBoxes AccountFormPage::readBoxes() const
{
    const int type = OperatorTypeForChooserIndex(typeChooser->currentIndex());
    AccountRightsBoxes b;
    if (type == OperatorPersonnel || type == OperatorAnalyst) {
        scopeLists(type == OperatorPersonnel)->ReadInto(b);
        personnelBox->ReadInto(b);
    } else if (type == OperatorObserver) {
        observerBox->ReadInto(b);
    }
    return b;
}

// Leaves the type, the old login and the composed rights to the caller. The two rights values come
// from the observer box whatever type is chosen.
void AccountFormPage::readFields(AccountEdit& e) const
{
    e.login = loginEdit->text();
    e.password = passwordEdit->text();
    e.confirmation = confirmationEdit->text();
    e.key = keyEdit->text();
    e.rightsEdited = observerBox->rightsEdited;
    e.rightsText = observerBox->rightsText;
}

// e.type must already be set, and from the same chooser: it selects how the texts are composed,
// while readBoxes looks at the chooser to decide what to collect.
void AccountFormPage::composeRights(AccountEdit& e) const
{
    const AccountRightsBoxes boxes = readBoxes();
    e.rights = ComposeAccountRights(e.type, boxes, m_edit);
    // For any type other than observer the check is skipped and the flag is false.
    e.scopeLacksPersons = e.type == OperatorObserver && ObserverScopeLacksPersons(boxes);
}

} // namespace vessar::accounts
