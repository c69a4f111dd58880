/*
 * Holds the person's own fields as widgets and turns them to and from data. A card is filled in
 * parts: showRow() takes the users table's row, fillPositions(), showDopValues() and
 * setDepartment() bring the rest, and values() gathers the widgets into one PersonFields. The web
 * password is shown as a mask, while the hidden storedDigest carries the stored one until the
 * operator edits the mask. The further property edits are made once, in the constructor, and are
 * later matched to the workstation's lists by index.
 */
#include "people/ui/cardfieldspage.h"

#include "mainwindow/mainwindowcreation.h"
#include "people/peopleservice.h"
#include "people/ui/cardpagewidgets.h"
#include "people/ui/peoplehooks.h"
#include "people/userstablequeries.h"
#include "platform/text/texts.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace vessar::people {

namespace {
// Shown when a password is stored. onPasswordEdited() compares the edit's text with it, so both
// places must use this one constant.
const char kMaskedPassword[] = "********";
} // namespace

// Makes a named edit with a length limit as a child of the page. QLineEdit applies the limit to
// setText() too: with a limit of 50, a loaded text of 60 characters keeps its first 50, and
// values() returns the cut text.
QLineEdit* CardFieldsPage::limitedEdit(const char* name, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromUtf8(name));
    e->setMaxLength(maxLength);
    return e;
}

CardFieldsPage::CardFieldsPage(QWidget* parent)
    : QWidget(parent)
{
    QWidget* page = this;
    auto* grid = new QGridLayout(page);
    idField = CardHiddenEdit(page, "Edit5");
    tabNumber = limitedEdit("Edit11", 50);
    surname = limitedEdit("Edit12", 250);
    firstName = limitedEdit("Edit13", 250);
    patronymic = limitedEdit("Edit14", 250);
    position = new QComboBox(page);
    position->setObjectName(QStringLiteral("ComboBox1"));
    department = limitedEdit("UnitAdvEditBtn2", 32767);
    department->setReadOnly(true);
    departmentButton = new QToolButton(page);
    departmentButton->setObjectName(QStringLiteral("UnitAdvEditBtn2Button"));
    departmentButton->setText(QStringLiteral("..."));
    departmentButton->setEnabled(static_cast<bool>(departmentPicker()));
    connect(departmentButton, &QToolButton::clicked, this, [this] { emit departmentRequested(); });
    departmentId = CardHiddenEdit(page, "Edit55");
    const QStringList captions = PropertyCaptions();
    for (int i = 0; i < 4; ++i) {
        // Gives the names Edit36 to Edit39. The temporary byte array lives until the end of this
        // statement, which is enough because limitedEdit() makes its own QString of the name.
        props[i] = limitedEdit(QStringLiteral("Edit%1").arg(36 + i).toUtf8().constData(), 254);
        propLabels[i] = new QLabel(captions.value(i, QStringLiteral("Свойство #%1").arg(i + 1)) + QLatin1Char(':'), page);
    }
    userType = new QComboBox(page);
    userType->setObjectName(QStringLiteral("ComboBox19"));
    userType->addItems({QStringLiteral("сотрудник"), QStringLiteral("гость")});
    webLogin = limitedEdit("Edit92", 100);
    webPassword = limitedEdit("Edit93", 100);
    webPassword->setEchoMode(QLineEdit::Password);
    connect(webPassword, &QLineEdit::textChanged, this, [this](const QString& t) { onPasswordEdited(t); });
    storedDigest = CardHiddenEdit(page, "Edit94");
    balance = new QDoubleSpinBox(page);
    balance->setObjectName(QStringLiteral("RxCalcEdit1"));
    balance->setRange(-1e12, 1e12);
    balance->setDecimals(2);
    phone = limitedEdit("Edit107", 20);
    email = limitedEdit("Edit108", 50);

    int r = 0;
    // Puts a caption and its widget in the current grid row and moves on by one. r is captured by
    // reference, so setting it back to 0 starts the next pair of columns at the top. The seven
    // calls for columns 0 and 1 take rows 0 to 6.
    auto row = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr, int col = 0) {
        grid->addWidget(new QLabel(caption, page), r, col);
        if (extra) {
            auto* h = new QHBoxLayout;
            h->addWidget(w, 1);
            h->addWidget(extra);
            grid->addLayout(h, r, col + 1);
        } else {
            grid->addWidget(w, r, col + 1);
        }
        ++r;
    };
    row(QStringLiteral("Табельный номер:"), tabNumber);
    row(QStringLiteral("Фамилия:"), surname);
    row(QStringLiteral("Имя:"), firstName);
    row(QStringLiteral("Отчество:"), patronymic);
    row(QStringLiteral("Должность:"), position);
    row(QStringLiteral("Подразделение:"), department, departmentButton);
    row(QStringLiteral("Тип пользователя:"), userType);
    // Second pair of columns: the four properties take rows 0 to 3, then login, password and
    // balance rows 4 to 6, which leaves row 7 free in both pairs for phone and e-mail.
    r = 0;
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(propLabels[i], r, 2);
        grid->addWidget(props[i], r++, 3);
    }
    row(QStringLiteral("Логин для веб-интерфейса:"), webLogin, nullptr, 2);
    row(QStringLiteral("Пароль для веб-интерфейса:"), webPassword, nullptr, 2);
    row(QStringLiteral("Баланс:"), balance, nullptr, 2);
    // The further properties: read-only, one per extra DOP column, captioned "Свойство #<n>", in
    // columns of five beside the other fields (the places of the creation's layout, taken relative
    // to the first one).
    const auto& ws = vessar::session::state().workstation();
    if (!ws.UserDopEdits.isEmpty()) {
        auto* box = new QWidget(page);
        box->setObjectName(QStringLiteral("dopsvvobox"));
        const QPoint origin = vessar::mainwindow::DopLabelPos(0);
        QSize extent;
        for (int i = 0; i < ws.UserDopEdits.size(); ++i) {
            const int n = ws.UserDopNumbers.value(i);
            auto* label = new QLabel(QStringLiteral("Свойство #%1").arg(n), box);
            label->setObjectName(QStringLiteral("dopsvvolabel%1").arg(n));
            label->move(vessar::mainwindow::DopLabelPos(i) - origin);
            auto* e = new QLineEdit(box);
            e->setObjectName(ws.UserDopEdits[i]);
            e->setReadOnly(true);
            e->setFrame(true);
            e->setMaxLength(254);
            e->setFixedWidth(201);
            e->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFCC; }"));
            e->move(vessar::mainwindow::DopEditPos(i) - origin);
            // The box has no layout, so its size is worked out by hand from the furthest right and
            // bottom edges of the edits. A single edit at x = 0 reaches 0 + 201 = 201, and with
            // the 4 added below the box is at least 205 wide.
            extent = extent.expandedTo(QSize(e->x() + e->width(), e->y() + e->sizeHint().height()));
            dopEdits.push_back(e);
        }
        box->setMinimumSize(extent + QSize(4, 4));
        grid->addWidget(box, 0, 4, 8, 1, Qt::AlignTop | Qt::AlignLeft);
    }
    grid->addWidget(new QLabel(QStringLiteral("Телефон:"), page), 7, 0);
    grid->addWidget(phone, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("E-mail:"), page), 7, 2);
    grid->addWidget(email, 7, 3);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void CardFieldsPage::showRow(const QStringList& row)
{
    // setText() and clear() emit textChanged just as typing does; the flag keeps
    // onPasswordEdited() from taking the loading for an edit by the operator.
    m_loadingPassword = true;
    webPassword->clear();

    idField->setText(row.value(ColId));
    tabNumber->setText(row.value(ColTabNumber));
    surname->setText(row.value(ColSurname));
    firstName->setText(row.value(ColFirstName));
    patronymic->setText(row.value(ColPatronymic));
    for (int i = 0; i < 4; ++i)
        props[i]->setText(row.value(ColDop1 + i));
    const int guest = row.value(ColGuest).toInt();
    userType->setCurrentIndex(guest == 1 ? 1 : 0);
    webLogin->setText(row.value(ColWebLogin));
    storedDigest->setText(row.value(ColWebPass));
    // The mask needs both a login and a stored password. With a password but no login the edit
    // stays empty while storedDigest still holds the stored value.
    webPassword->setText(!row.value(ColWebLogin).isEmpty() && !row.value(ColWebPass).isEmpty()
                             ? QString::fromLatin1(kMaskedPassword)
                             : QString());
    m_loadingPassword = false;
    balance->setValue(row.value(ColBalance).toDouble());
    phone->setText(row.value(ColPhone));
    email->setText(row.value(ColEmail));
    // Enabled or disabled on every call, because the page shows one person after another and a
    // lock must not stay on for the next.
    const bool lockGuest = vessar::session::state().workstation().TarvelpromMode && guest == 1;
    userType->setEnabled(!lockGuest);
    tabNumber->setEnabled(!lockGuest);
}

void CardFieldsPage::fillPositions(const QString& selectedId)
{
    position->clear();
    for (const Position& p : ReadPositions(vessar::session::pFIBDatabase1()))
        position->addItem(p.name, p.id);
    // An empty combo box selects its first item as soon as one is added, so "no position" has to
    // be set as -1 explicitly. findData() also gives -1 for an id that is not in the list.
    position->setCurrentIndex(selectedId.isEmpty() ? -1 : position->findData(selectedId));
}

void CardFieldsPage::showDopValues(const QString& personId)
{
    if (dopEdits.isEmpty())
        return;
    const auto& ws = vessar::session::state().workstation();
    const auto values = ReadDopValues(vessar::session::pFIBDatabase1(), personId, ws.UserDopNumbers);
    // Edit i belongs to UserDopNumbers[i], the pairing the constructor made; the value is looked
    // up by that number and not by position.
    for (int i = 0; i < dopEdits.size(); ++i)
        dopEdits[i]->setText(values.value(ws.UserDopNumbers.value(i)));
}

void CardFieldsPage::setDepartment(const QString& name, const QString& id)
{
    department->setText(name);
    departmentId->setText(id);
}

void CardFieldsPage::pickDepartment(QWidget* parent, bool adding)
{
    const auto& pick = departmentPicker();
    if (!pick)
        return;
    // Adding passes 0, and an empty department id also converts to 0. If the picker returns
    // nothing, name and id both stay as they were.
    const qint64 preselected = adding ? 0 : departmentId->text().toLongLong();
    if (const auto chosen = pick(parent, preselected))
        setDepartment(chosen->name, QString::number(chosen->id));
}

void CardFieldsPage::clear()
{
    for (QLineEdit* e : {tabNumber, surname, firstName, patronymic, props[0], props[1], props[2], props[3], webLogin,
                         webPassword, storedDigest, phone, email, department, departmentId})
        e->clear();
    balance->setValue(0);
    position->setCurrentIndex(-1);
    userType->setCurrentIndex(-1);
    for (QLineEdit* e : dopEdits)
        e->clear();
}

PersonFields CardFieldsPage::values() const
{
    PersonFields f;
    f.tabNumber = tabNumber->text();
    f.surname = surname->text();
    f.firstName = firstName->text();
    f.patronymic = patronymic->text();
    // With no position chosen positionId keeps its default. In the same way no type (index -1, as
    // after clear()) is read below as 0, not a guest.
    if (position->currentIndex() >= 0)
        f.positionId = position->currentData().toString();
    f.departmentId = departmentId->text();
    for (int i = 0; i < 4; ++i)
        f.props[i] = props[i]->text();
    f.guest = userType->currentIndex() == 1 ? 1 : 0;
    f.webLogin = webLogin->text();
    f.webPassword = webPassword->text();
    f.storedDigest = storedDigest->text();
    f.balance = balance->value();
    f.phone = phone->text();
    f.email = email->text();
    return f;
}

void CardFieldsPage::stripControlChars()
{
    // Stripping reaches values() only if this runs first. The web password is not in the list and
    // stays as typed.
    for (QLineEdit* e : {tabNumber, surname, firstName, patronymic, props[0], props[1], props[2], props[3], phone, email, webLogin})
        e->setText(vessar::text::StripControlChars(e->text()));
}

QWidget* CardFieldsPage::fieldWidget(CardField field) const
{
    switch (field) {
    case CardField::None: return nullptr;
    case CardField::Surname: return surname;
    case CardField::Department: return department;
    case CardField::Position: return position;
    case CardField::TabNumber: return tabNumber;
    case CardField::WebLogin: return webLogin;
    case CardField::FirstName: return firstName;
    case CardField::Patronymic: return patronymic;
    case CardField::Property1: return props[0];
    case CardField::Property2: return props[1];
    case CardField::Property3: return props[2];
    case CardField::Property4: return props[3];
    case CardField::Phone: return phone;
    case CardField::Email: return email;
    }
    return nullptr;
}

void CardFieldsPage::onPasswordEdited(const QString& text)
{
    // Any text other than the mask drops the stored digest: deleting one asterisk leaves seven,
    // which differs, so values() then returns the new text with an empty storedDigest.
    if (!m_loadingPassword && text != QLatin1String(kMaskedPassword))
        storedDigest->clear();
}

} // namespace vessar::people
