/*
 * Builds one vehicle form and moves data between its widgets and a Vehicle: show() fills the
 * fields, vehicle() reads them back, reset() blanks them. The make and model lists carry database
 * ids as item data, with kNoCarName on the first item and kOtherCarName on the last. Choosing a
 * make reloads the models through loadModels(). Choosing the kOtherCarName item asks for a name,
 * inserts it in the database and adds it to the list. The makes must be given with setMakes()
 * before show(), which can select only a make already in the list.
 */
#include "people/ui/vehiclecardpage.h"
#include "platform/text/texts.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "people/vehicletextvalidator.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace vessar::people {

namespace {

// Text of the item with id kNoCarName. The handlers and vehicle() tell the special items by id,
// not by this text.
QString NoneText()
{
    return QStringLiteral("- нет -");
}

QString OtherText()
{
    return QStringLiteral("- добавить другую -");
}

// A maxLength of 0 or less keeps the default limit of QLineEdit.
QLineEdit* Edit(QWidget* parent, int maxLength, const QString& placeholder = {})
{
    auto* e = new QLineEdit(parent);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setPlaceholderText(placeholder);
    return e;
}

// What a chosen "- добавить другую -" ended in: the index to select then.
int AddCarName(QComboBox* box, const QString& caption, const QString& prompt, const QString& listedText,
               const std::function<int(const QString&)>& insert)
{
    const std::optional<QString> typed = vessar::ui::inputText(caption, prompt, QString(), 0, box);
    // A cancelled or empty prompt gives 0, the index of "- нет -", so the list does not stay on
    // the "add another" item.
    if (!typed || typed->isEmpty())
        return 0;
    // A name that differs only in case counts as already listed: the operator is told so, that
    // item is selected and nothing is inserted in the database.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).compare(*typed, Qt::CaseInsensitive) == 0) {
            vessar::ui::info(listedText, box);
            return i;
        }
    // The insert comes before the list changes. If it throws, the list is as it was and the
    // caller's catch selects item 0.
    const int id = insert(*typed);
    // The new name goes just before the last item, so "- добавить другую -" stays last. With none,
    // two makes and other (count 4), the new one takes index 3 and other moves to 4.
    const int at = box->count() - 1;
    box->insertItem(at, *typed, id);
    return at;
}

} // namespace

VehicleCardPage::VehicleCardPage(const VehicleCardNames& names, QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);

    auto* plateRow = new QHBoxLayout;
    country = new QComboBox(this);
    country->addItem(QStringLiteral("RUS"));
    plateType = new QComboBox(this);
    plateType->addItems({QStringLiteral("1"), QStringLiteral("1Б"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                         QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("15"),
                         QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19"),
                         QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22")});
    plate = Edit(this, 32);
    plate->setObjectName(QString::fromLatin1(names.plate));
    // Kept in a member because the country list passes its changes on to this validator. The plate
    // edit is its parent and deletes it.
    m_plateRule = new VehicleTextValidator(VehicleTextValidator::Kind::Plate, plate);
    plate->setValidator(m_plateRule);
    connect(country, &QComboBox::currentTextChanged, this, [this](const QString& c) { m_plateRule->setCountry(c); });
    plateRow->addWidget(country);
    plateRow->addWidget(plateType);
    plateRow->addWidget(plate, 1);
    form->addRow(QStringLiteral("Тип и номер регистрационного знака:"), plateRow);

    make = new QComboBox(this);
    make->setObjectName(QString::fromLatin1(names.make));
    model = new QComboBox(this);
    model->setObjectName(QString::fromLatin1(names.model));
    form->addRow(QStringLiteral("Марка:"), make);
    form->addRow(QStringLiteral("Модель:"), model);
    color = new QComboBox(this);
    color->setEditable(true);
    color->lineEdit()->setMaxLength(50);
    type = new QComboBox(this);
    type->setEditable(true);
    type->lineEdit()->setMaxLength(50);
    form->addRow(QStringLiteral("Цвет:"), color);
    form->addRow(QStringLiteral("Тип ТС:"), type);
    category = new QComboBox(this);
    // The order matters: reset() selects index 1, which is "B".
    category->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                        QStringLiteral("прицеп")});
    form->addRow(QStringLiteral("Категория ТС:"), category);
    year = new QSpinBox(this);
    year->setRange(1900, 2200);
    form->addRow(QStringLiteral("Год выпуска ТС:"), year);
    vin = Edit(this, 17);
    vin->setObjectName(QString::fromLatin1(names.vin));
    vin->setValidator(new VehicleTextValidator(VehicleTextValidator::Kind::Vin, vin));
    form->addRow(QStringLiteral("Идентификационный номер (VIN):"), vin);
    // The edits are taken as references to pointers, so one lambda creates the row and sets the
    // member fields of both documents.
    const auto document = [this, form](const QString& label, QLineEdit*& series, QLineEdit*& number) {
        auto* row = new QHBoxLayout;
        series = Edit(this, 4);
        number = Edit(this, 6);
        row->addWidget(new QLabel(QStringLiteral("серия"), this));
        row->addWidget(series);
        row->addWidget(new QLabel(QStringLiteral("№"), this));
        row->addWidget(number, 1);
        form->addRow(label, row);
    };
    document(QStringLiteral("Паспорт ТС:"), passportSeries, passportNumber);
    document(QStringLiteral("Свидетельство о регистрации ТС:"), certificateSeries, certificateNumber);
    policy = Edit(this, 100);
    form->addRow(QStringLiteral("Страховой полис:"), policy);
    policyDate = new QDateEdit(this);
    policyDate->setCalendarPopup(true);
    policyDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Qt shows this text in place of the minimum date, so 01.01.1970 looks blank and stands for
    // "no date". It is a space because an empty string would turn the special text off.
    policyDate->setSpecialValueText(QStringLiteral(" "));
    policyDate->setMinimumDate(QDate(1970, 1, 1));
    form->addRow(QStringLiteral("Страховой полис действителен до:"), policyDate);
    notes = new QPlainTextEdit(this);
    notes->setMaximumHeight(70);
    form->addRow(QStringLiteral("Примечания:"), notes);

    // activated fires only on the operator's choice, not on setCurrentIndex(). Code that selects a
    // make must therefore call loadModels() itself, as show() does, and the handlers can set an
    // index without being entered again.
    connect(make, &QComboBox::activated, this, &VehicleCardPage::onMakeChosen);
    connect(model, &QComboBox::activated, this, &VehicleCardPage::onModelChosen);
    // Gives both lists their special items before any makes are known; it needs make and model to
    // exist already.
    setMakes({});
}

void VehicleCardPage::setMakes(const QVector<CarName>& makes)
{
    make->clear();
    make->addItem(NoneText(), kNoCarName);
    for (const CarName& m : makes)
        make->addItem(m.name, m.id);
    // Must stay the last item, since AddCarName inserts new names just before it.
    make->addItem(OtherText(), kOtherCarName);
    make->setCurrentIndex(0);
    model->clear();
    model->addItem(NoneText(), kNoCarName);
    model->setEnabled(false);
}

// Leaves make and model alone; setMakes() puts those back to "- нет -".
void VehicleCardPage::reset()
{
    plateType->setCurrentIndex(0);
    for (QLineEdit* e : {plate, passportSeries, passportNumber, certificateSeries, certificateNumber, policy, vin})
        e->clear();
    color->setCurrentText(QString());
    type->setCurrentText(QString());
    notes->clear();
    policyDate->setDate(policyDate->minimumDate()); // the blank "no date"
    category->setCurrentIndex(1);
    year->setValue(QDate::currentDate().year());
}

// An id that is not in the list selects item 0, "- нет -".
void VehicleCardPage::selectById(QComboBox* box, int id)
{
    const int at = box->findData(id);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

// Rebuilds the model list for one make and leaves "- нет -" selected, so a wanted model must be
// selected after this call. Without a make the list holds that one item and is disabled.
void VehicleCardPage::loadModels(int makeId)
{
    model->clear();
    model->addItem(NoneText(), kNoCarName);
    if (makeId == kNoCarName) {
        model->setEnabled(false);
        return;
    }
    model->setEnabled(true);
    vessar::ui::WaitCursor wait;
    make->setEnabled(false);
    // A failed read is logged and shown to the operator; the list then still gets its "add
    // another" item and the make list is enabled again.
    try {
        for (const CarName& m : LoadModels(vessar::session::pFIBDatabase1(), makeId))
            model->addItem(m.name, m.id);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "models of a make:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Модели марки не прочитаны")), this);
    }
    model->addItem(OtherText(), kOtherCarName);
    model->setCurrentIndex(0);
    make->setEnabled(true);
}

void VehicleCardPage::show(const Vehicle& v)
{
    plate->setText(v.plate);
    if (const int at = plateType->findText(v.plateType); at >= 0)
        plateType->setCurrentIndex(at);
    selectById(make, v.make);
    color->setCurrentText(v.color);
    type->setCurrentText(v.type);
    if (const int at = category->findText(v.category); at >= 0)
        category->setCurrentIndex(at);
    year->setValue(v.year);
    vin->setText(v.vin);
    const auto [ps, pn] = DocumentParts(v.passport);
    passportSeries->setText(ps);
    passportNumber->setText(pn);
    const auto [cs, cn] = DocumentParts(v.certificate);
    certificateSeries->setText(cs);
    certificateNumber->setText(cn);
    policy->setText(v.policy);
    policyDate->setDate(v.policyDate.isValid() ? v.policyDate : policyDate->minimumDate());
    notes->setPlainText(v.notes);
    // Uses the id really selected, not v.make: a make missing from the list has fallen back to
    // kNoCarName, and then no models are read. The model is selected only afterwards, because
    // loading clears the list.
    loadModels(make->currentData().toInt());
    if (make->currentData().toInt() != kNoCarName)
        selectById(model, v.model);
}

Vehicle VehicleCardPage::vehicle() const
{
    Vehicle v;
    v.plateType = plateType->currentText();
    v.plate = plate->text();
    v.country = country->currentText();
    v.make = make->currentData().toInt();
    v.model = model->currentData().toInt();
    // The "add another" id is a list marker, not a stored make or model, so it is turned into
    // "none" before the names are taken.
    if (v.make == kOtherCarName)
        v.make = kNoCarName;
    if (v.model == kOtherCarName)
        v.model = kNoCarName;
    v.makeName = v.make != kNoCarName ? make->currentText() : QString();
    v.modelName = v.model != kNoCarName ? model->currentText() : QString();
    v.color = vessar::text::UpperWithinCp1251(color->currentText());
    v.type = type->currentText();
    v.category = category->currentText();
    v.year = year->value();
    v.vin = vessar::text::UpperWithinCp1251(vin->text());
    v.passport = DocumentText(passportSeries->text(), passportNumber->text());
    v.certificate = DocumentText(certificateSeries->text(), certificateNumber->text());
    v.policy = policy->text();
    // The reverse of show(): the minimum date, displayed as blank, becomes an invalid QDate.
    v.policyDate = policyDate->date() == policyDate->minimumDate() ? QDate() : policyDate->date();
    // QPlainTextEdit has no length limit of its own, so the notes are cut to 500 characters here.
    v.notes = notes->toPlainText().left(500);
    return v;
}

// For the "add another" item, index is replaced by the new, already listed or "none" item, and the
// models are then loaded for that result. Choosing any make, even the current one, resets the
// model to "- нет -".
void VehicleCardPage::onMakeChosen(int index)
{
    if (make->itemData(index).toInt() == kOtherCarName) {
        try {
            index = AddCarName(make, QStringLiteral("Новая марка"), QStringLiteral("Укажите новую марку"),
                               QStringLiteral("Указанная марка уже есть в списке выбора"), [](const QString& name) {
                                   return InsertMake(vessar::session::pFIBDatabase1(), name);
                               });
        } catch (const std::exception& e) {
            qCWarning(lcPeople) << "new make:" << e.what();
            vessar::ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Марка не добавлена")), this);
            index = 0;
        }
        make->setCurrentIndex(index);
    }
    loadModels(make->itemData(index).toInt());
}

// An ordinary model needs no work, as the box already shows it. A new one is inserted under the
// make selected when the prompt opens.
void VehicleCardPage::onModelChosen(int index)
{
    if (model->itemData(index).toInt() != kOtherCarName)
        return;
    const int makeId = make->currentData().toInt();
    try {
        index = AddCarName(model, QStringLiteral("Новая модель"), QStringLiteral("Укажите новую модель"),
                           QStringLiteral("Указанная модель уже есть в списке выбора"), [makeId](const QString& name) {
                               return InsertModel(vessar::session::pFIBDatabase1(), makeId, name);
                           });
    } catch (const std::exception& e) {
        qCWarning(lcPeople) << "new model:" << e.what();
        vessar::ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Модель не добавлена")), this);
        index = 0;
    }
    model->setCurrentIndex(index);
}

} // namespace vessar::people
