/*
 * Shows the vehicle register as a grid with a four-page pager beside it: add, edit or delete,
 * bound users, photo. A selected row is read back from the grid's hidden columns into the edit
 * page, and m_current then holds the id that saving, binding and photo actions work on. Card
 * loading runs through a short timer, so quick selection changes cost one load. Writes go through
 * GuardedChange, and a handler stops when it returns false; after adding, saving or deleting, the
 * grid is read again from the database. OpenSection has to run first to fill the grid and the
 * lists.
 */
#include "people/ui/vehiclessectionpanel.h"

#include "mainwindow/ui/imageviewerdialog.h"
#include "mainwindow/ui/imagezoomview.h"
#include "mainwindow/ui/mainwindow.h"
#include "people/peopleservice.h"
#include "platform/ui/menubar.h"
#include "people/log.h"
#include "people/ui/gridsearch.h"
#include "people/ui/guardedchange.h"
#include "people/ui/vehiclecardpage.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"

#include <QBuffer>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::people {

using vessar::ui::Button;
using vessar::ui::Icon;

namespace {

// One binder is shared by all panels and is created on first use. It stays empty until
// SetUserBinder is called, and onBindUser does nothing while it is empty.
std::function<void(QWidget*, qint64)>& Binder()
{
    static std::function<void(QWidget*, qint64)> binder;
    return binder;
}

// Session for vehicle records, lists and user bindings.
vessar::db::Session& Main()
{
    return vessar::session::pFIBDatabase1();
}

// Session the photo is read from. Storing or deleting a photo and deleting a vehicle take both
// this session and Main(), since the photo and the record are reached through different
// connections.
vessar::db::Session& Image()
{
    return vessar::session::pFIBDatabase2();
}

void Done(QWidget* parent, const QString& text, const QString& caption)
{
    vessar::ui::message(text, caption, Icon::Information, {Button::Ok}, Button::Ok, parent);
}

// Any answer other than Yes counts as a refusal, so callers can simply return on false.
bool Ask(QWidget* parent, const QString& text, const QString& caption)
{
    return vessar::ui::message(text, caption, Icon::Question, {Button::Yes, Button::No}, Button::No, parent) == Button::Yes;
}

// Grid column order, which fillTable writes and rowVehicle reads; the three must change together.
// The first six columns (0 to 5) are visible and match the headers, while those from CId (6) up to
// CPhoto (18) are hidden and carry the rest of the record. CCount is therefore 19, the number of
// cells in each row.
enum Col {
    CPlate, CMake, CModel, CColor, CType, CNotes, CId, CMakeId, CModelId, CPlateType, CCountry, CCategory, CYear,
    CVin, CPassport, CCertificate, CPolicy, CPolicyDate, CPhoto, CCount
};

// The hint serves as both caption and tooltip. Text-only style is set because a QToolButton shows
// just its icon by default, and these have none.
QToolButton* ToolButton(const char* name, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(hint);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// A later call replaces the earlier binder for every panel, including those already built.
void VehiclesSectionPanel::SetUserBinder(std::function<void(QWidget* parent, qint64 car)> binder)
{
    Binder() = std::move(binder);
}

// Builds the grid and search on the left and the pager on the right, then wires them up. No data
// is read here; that waits for OpenSection.
VehiclesSectionPanel::VehiclesSectionPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit101"));
    search->addWidget(searchEdit, 1);
    auto* next = ToolButton("AdvToolBarButton47", QStringLiteral("Найти следующее вхождение"), this);
    auto* previous = ToolButton("AdvToolBarButton48", QStringLiteral("Найти предыдущее вхождение"), this);
    // Replaces the long caption with an arrow; the tooltip set by ToolButton keeps the full
    // wording.
    next->setText(QStringLiteral("▶"));
    previous->setText(QStringLiteral("◀"));
    search->addWidget(previous);
    search->addWidget(next);
    left->addLayout(search);

    table = new vessar::ui::StringGrid(this);
    table->setObjectName(QStringLiteral("AdvStringGrid24"));
    table->SetColCount(CCount);
    table->SetHeaders({QStringLiteral("Госномер"), QStringLiteral("Марка"), QStringLiteral("Модель"), QStringLiteral("Цвет"),
                       QStringLiteral("Тип ТС"), QStringLiteral("Примечания")});
    // Hides all the data columns after the notes, so a row can hold the complete record without
    // showing it.
    for (int c = CId; c < CCount; ++c)
        table->HideColumn(c);
    table->SetStretchLastColumn(true);
    left->addWidget(table, 1);
    footer = new QLabel(this);
    footer->setAlignment(Qt::AlignRight);
    footer->setTextFormat(Qt::RichText);
    left->addWidget(footer);
    layout->addLayout(left, 3);

    // The order of addTab calls fixes the page numbers used as literals elsewhere: 0 add, 1 edit,
    // 2 users, 3 photo. Inserting or moving a page means changing onPageChanging, loadCard,
    // OpenSection and onDelete too.
    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("AdvOfficePager18"));
    addPage = new VehicleCardPage({"Edit97", "Edit98", "ComboBox99", "ComboBox100"}, pager);
    auto* addHost = new QWidget(pager);
    auto* addLayout = new QVBoxLayout(addHost);
    addLayout->addWidget(addPage);
    auto* addButton = new QPushButton(QStringLiteral("Добавить новый автотранспорт"), addHost);
    addButton->setObjectName(QStringLiteral("AdvGlowButton152"));
    addLayout->addWidget(addButton);
    addLayout->addStretch(1);
    pager->addTab(addHost, QStringLiteral(" Добавить авто "));

    editPage = new VehicleCardPage({"Edit132", "Edit133", "ComboBox110", "ComboBox103"}, pager);
    auto* editHost = new QWidget(pager);
    auto* editLayout = new QVBoxLayout(editHost);
    editLayout->addWidget(editPage);
    auto* editButtons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("Сохранить изменения"), editHost);
    saveButton->setObjectName(QStringLiteral("AdvGlowButton156"));
    auto* deleteButton = new QPushButton(QStringLiteral("Удалить"), editHost);
    deleteButton->setObjectName(QStringLiteral("AdvGlowButton157"));
    editButtons->addWidget(saveButton);
    editButtons->addWidget(deleteButton);
    editLayout->addLayout(editButtons);
    editLayout->addStretch(1);
    pager->addTab(editHost, QStringLiteral(" Изменить / удалить авто "));

    auto* usersHost = new QWidget(pager);
    auto* usersLayout = new QVBoxLayout(usersHost);
    auto* usersBar = new QHBoxLayout;
    auto* bind = ToolButton("AdvToolBarButton79", QStringLiteral("Закрепить пользователя за автотранспортом"), usersHost);
    auto* unbind = ToolButton("AdvToolBarButton80", QStringLiteral("Открепить выбранного пользователя от автотранспорта"), usersHost);
    usersBar->addWidget(bind);
    usersBar->addWidget(unbind);
    usersBar->addStretch(1);
    usersLayout->addLayout(usersBar);
    users = new vessar::ui::StringGrid(usersHost);
    users->setObjectName(QStringLiteral("AdvStringGrid22"));
    users->SetColCount(7);
    users->SetHeaders({QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                       QStringLiteral("Отчество"), QStringLiteral("Должность"), QStringLiteral("Подразделение")});
    // Column 6 holds the person's id, which unbinding and the double click read back from the row.
    users->HideColumn(6);
    usersLayout->addWidget(users, 1);
    pager->addTab(usersHost, QStringLiteral(" Пользователи "));

    auto* photoHost = new QWidget(pager);
    auto* photoLayout = new QVBoxLayout(photoHost);
    // Two rows of two: the four captions in one row would widen the pager past the screen's share
    // and squeeze the vehicle list beside it.
    auto* photoBar = new QGridLayout;
    auto* fromFile = ToolButton("AdvToolBarButton81", QStringLiteral("Загрузить изображение из файла"), photoHost);
    auto* toFile = ToolButton("AdvToolBarButton82", QStringLiteral("Сохранить в файл"), photoHost);
    auto* full = ToolButton("AdvToolBarButton83", QStringLiteral("Открыть фотографию на весь экран"), photoHost);
    auto* drop = ToolButton("AdvToolBarButton84", QStringLiteral("Удалить фотографию"), photoHost);
    photoBar->addWidget(fromFile, 0, 0);
    photoBar->addWidget(toFile, 0, 1);
    photoBar->addWidget(full, 1, 0);
    photoBar->addWidget(drop, 1, 1);
    photoBar->setColumnStretch(2, 1);
    photoLayout->addLayout(photoBar);
    photo = new vessar::mainwindow::ImageZoomView(photoHost);
    photoLayout->addWidget(photo, 1);
    pager->addTab(photoHost, QStringLiteral(" Фотография "));
    layout->addWidget(pager, 2);

    // Single shot, and starting it again restarts the countdown. Three selections 100 ms apart
    // therefore load only the last card, 200 ms after the last one.
    cardTimer = new QTimer(this);
    cardTimer->setSingleShot(true);
    cardTimer->setInterval(200);
    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(500);

    connect(cardTimer, &QTimer::timeout, this, &VehiclesSectionPanel::loadCard);
    // Row 0 is the header. A click on the row whose card is already loaded or pending is ignored,
    // so unsaved text in the edit page survives it.
    connect(table, &vessar::ui::StringGrid::cellClicked, this, [this](int, int row) {
        if (row > 0 && row != m_cardRow) {
            m_cardRow = row;
            cardTimer->start();
        }
    });
    connect(table, &vessar::ui::StringGrid::headerClicked, this, [this](int) {
        // Zero matches no data row, so the next click on any row loads its card, even the same row
        // number, which may hold another vehicle after sorting.
        m_cardRow = 0;
        cardTimer->start();
    });
    connect(addButton, &QPushButton::clicked, this, &VehiclesSectionPanel::onAdd);
    connect(saveButton, &QPushButton::clicked, this, &VehiclesSectionPanel::onSave);
    connect(deleteButton, &QPushButton::clicked, this, &VehiclesSectionPanel::onDelete);
    connect(bind, &QToolButton::clicked, this, &VehiclesSectionPanel::onBindUser);
    connect(unbind, &QToolButton::clicked, this, &VehiclesSectionPanel::onUnbindUser);
    connect(fromFile, &QToolButton::clicked, this, [this] {
        const QString file = vessar::ui::openFileName(QStringLiteral("Загрузить изображение из файла"), {},
                                                      QStringLiteral("Изображения (*.jpg *.jpeg *.png *.bmp)"), this);
        if (!file.isEmpty())
            onLoadPhoto(file);
    });
    connect(toFile, &QToolButton::clicked, this, [this] {
        // Needs both a picture on screen and a current vehicle. The format is given explicitly, so
        // the file is written as JPEG whatever extension the user typed.
        if (photo->picture().isNull() || m_current == 0)
            return;
        const QString file = vessar::ui::saveFileName(QStringLiteral("Сохранить в файл"), {},
                                                      QStringLiteral("JPEG (*.jpg)"), this);
        if (!file.isEmpty() && !photo->picture().save(file, "JPG"))
            ShowRefusal(this, QStringLiteral("Не удалось записать файл ") + file);
    });
    connect(full, &QToolButton::clicked, this, [this] {
        if (!photo->picture().isNull())
            vessar::mainwindow::ImageViewerDialog::ShowPicture(photo->picture(), this);
    });
    connect(drop, &QToolButton::clicked, this, &VehiclesSectionPanel::onDeletePhoto);
    // Leaves the header row out and opens the person by the hidden id in column 6.
    connect(users, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row > 0 && row <= users->DataRowCount())
            OpenPersonInUsersSection(this, users->Cells(6, row));
    });
    // Connected after the tabs are added, because the first addTab already changes the current
    // page and would call the handler early.
    connect(pager, &QTabWidget::currentChanged, this, &VehiclesSectionPanel::onPageChanging);

    // Shared by typing and both arrow buttons. The search continues from the last hit, held in
    // m_searchFrom, which starts at -1, -1; a failed search leaves that place as it was. Recording
    // the hit's row in m_cardRow keeps a click on it from loading the card a second time.
    const auto searchFrom = [this, next, previous](GridSearchKind kind) {
        const GridSearchPlace from{m_searchFrom.col, m_searchFrom.row};
        const GridSearchPlace hit = GridSearchCars(table, searchEdit, next, previous, from, kind);
        if (hit.found()) {
            m_searchFrom = {hit.col, hit.row};
            m_cardRow = hit.row;
            cardTimer->start();
        }
    };
    // Each keystroke restarts the 500 ms wait, so the search runs once typing pauses. The overload
    // without arguments keeps the interval set above, and textEdited reports user edits only, not
    // setText calls.
    connect(searchEdit, &QLineEdit::textEdited, searchTimer, qOverload<>(&QTimer::start));
    connect(searchTimer, &QTimer::timeout, this, [searchFrom] { searchFrom(GridSearchKind::First); });
    connect(next, &QToolButton::clicked, this, [searchFrom] { searchFrom(GridSearchKind::Next); });
    connect(previous, &QToolButton::clicked, this, [searchFrom] { searchFrom(GridSearchKind::Previous); });
}

// Fills the users and photo pages when they are opened, so browsing vehicles does not query data
// for pages nobody looks at.
void VehiclesSectionPanel::onPageChanging(int index)
{
    // An empty register has nothing to edit: the add page stays.
    if (index != 0 && table->DataRowCount() == 0) {
        // Without the blocker, going back to page 0 would emit currentChanged and enter this
        // handler again.
        const QSignalBlocker block(pager);
        pager->setCurrentIndex(0);
        return;
    }
    if (index == 2 && !m_usersLoaded)
        loadUsers();
    // The flag limits the photo to one read per card; loadCard clears it when another vehicle is
    // shown.
    if (index == 3 && !m_photoLoaded) {
        loadPhoto();
        m_photoLoaded = true;
    }
}

// Prepares the section for display. The card timer is started after fillCombos, so the edit page
// already has its list of makes when loadCard shows a vehicle there. With an empty register the
// add page is opened instead.
void VehiclesSectionPanel::OpenSection()
{
    fillTable(0);
    fillCombos();
    if (table->DataRowCount() > 0) {
        m_cardRow = table->Row();
        cardTimer->start();
        pager->setCurrentIndex(1);
    } else {
        pager->setCurrentIndex(0);
    }
}

// Rereads all vehicles in the grid's current sort order. With a nonzero selectId that is found,
// that row is selected and its card is scheduled; with 0 the caller has to load the card itself,
// as OpenSection and onDelete do.
void VehiclesSectionPanel::fillTable(qint64 selectId)
{
    // The old id and row number are dropped before reading. If the read fails, rows stays empty
    // and the panel ends up with no current vehicle instead of pointing at a row that is gone.
    m_current = 0;
    table->Clear();
    m_cardRow = 0;
    QVector<Vehicle> rows;
    // A negative sort column means the user has not sorted yet; column 0, the plate, is used then.
    const int sort = table->SortColumn();
    GuardedChange(this, QStringLiteral("Список автотранспорта не прочитан"), [&] { rows = LoadVehicles(Main(), sort < 0 ? 0 : sort, table->SortOrder() == Qt::DescendingOrder); });
    table->BeginUpdate();
    // One extra row for the header: three vehicles give four rows, with the data in rows 1 to 3.
    table->SetRowCount(int(rows.size()) + 1);
    int selectRow = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const Vehicle& v = rows.at(i);
        // Cells must follow the order of Col. An invalid policy date is written as an empty
        // string, which rowVehicle turns back into an invalid date, and the photo flag is kept as
        // "1" or "0".
        table->SetRowCells(i + 1, {v.plate, v.makeName, v.modelName, v.color, v.type, v.notes, QString::number(v.id),
                                   QString::number(v.make), QString::number(v.model), v.plateType, v.country, v.category,
                                   QString::number(v.year), v.vin, v.passport, v.certificate, v.policy,
                                   v.policyDate.isValid() ? v.policyDate.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                                   v.photo ? QStringLiteral("1") : QStringLiteral("0")});
        if (selectId != 0 && v.id == selectId)
            selectRow = i + 1;
    }
    table->EndUpdate();
    // The requested vehicle wins. Otherwise the grid's own row is kept, unless it stands on the
    // header while data exists.
    if (selectRow > 0)
        table->SetRow(selectRow);
    else if (table->DataRowCount() > 0 && table->Row() < 1)
        table->SetRow(1);
    // Set at once, without waiting for the card timer, so that the id agrees with the selected
    // row.
    if (table->DataRowCount() > 0)
        m_current = table->Cells(CId, table->Row()).toLongLong();
    footer->setText(QStringLiteral("Показано авто: <b>") + QString::number(rows.size()) + QStringLiteral("</b>"));
    if (selectRow > 0) {
        m_cardRow = selectRow;
        cardTimer->start();
    }
}

// Resets the add page and refills its lists from values in the database, so a colour or type typed
// for a newly added vehicle is offered next time. The edit page gets only the makes here.
void VehiclesSectionPanel::fillCombos()
{
    addPage->reset();
    GuardedChange(this, QStringLiteral("Списки марок, цветов и типов автотранспорта не прочитаны"), [&] {
        const QVector<CarName> makes = LoadMakes(Main());
        addPage->setMakes(makes);
        editPage->setMakes(makes);
        addPage->color->clear();
        addPage->color->addItems(UsedVehicleColors(Main()));
        // Adding items to an empty combo box makes the first one current; blank text keeps it from
        // being taken as the user's choice.
        addPage->color->setCurrentText(QString());
        addPage->type->clear();
        addPage->type->addItems(UsedVehicleTypes(Main()));
        addPage->type->setCurrentText(QString());
    });
}

// Rebuilds the record from the row's cells, visible and hidden, so showing a card needs no query.
// It is the reverse of the SetRowCells call in fillTable, and the date format has to be the same
// in both.
Vehicle VehiclesSectionPanel::rowVehicle(int row) const
{
    Vehicle v;
    v.id = table->Cells(CId, row).toLongLong();
    v.plate = table->Cells(CPlate, row);
    v.makeName = table->Cells(CMake, row);
    v.modelName = table->Cells(CModel, row);
    v.color = table->Cells(CColor, row);
    v.type = table->Cells(CType, row);
    v.notes = table->Cells(CNotes, row);
    v.make = table->Cells(CMakeId, row).toInt();
    v.model = table->Cells(CModelId, row).toInt();
    v.plateType = table->Cells(CPlateType, row);
    v.country = table->Cells(CCountry, row);
    v.category = table->Cells(CCategory, row);
    v.year = table->Cells(CYear, row).toInt();
    v.vin = table->Cells(CVin, row);
    v.passport = table->Cells(CPassport, row);
    v.certificate = table->Cells(CCertificate, row);
    v.policy = table->Cells(CPolicy, row);
    v.policyDate = QDate::fromString(table->Cells(CPolicyDate, row), QStringLiteral("dd.MM.yyyy"));
    v.photo = table->Cells(CPhoto, row) == QStringLiteral("1");
    return v;
}

// The grid's rows as records, for the duplicate plate check in onAdd and onSave.
QVector<Vehicle> VehiclesSectionPanel::listed() const
{
    QVector<Vehicle> out;
    for (int r = 1; r <= table->DataRowCount(); ++r)
        out.push_back(rowVehicle(r));
    return out;
}

// Shows the vehicle in the grid's current row. It is called by the timer, or directly by onDelete
// when the card must be ready at once.
void VehiclesSectionPanel::loadCard()
{
    // A direct call may come while the timer is pending; stopping it avoids loading the same card
    // twice.
    cardTimer->stop();
    const int row = table->Row();
    if (row < 1 || row > table->DataRowCount())
        return;
    // Selecting a vehicle leaves the add page for the edit page, while the users and photo pages
    // stay open. Signals are blocked because the loading that depends on the page is done below.
    if (pager->currentIndex() == 0) {
        const QSignalBlocker block(pager);
        pager->setCurrentIndex(1);
    }
    const Vehicle v = rowVehicle(row);
    // The id and the edit page change together, so onSave writes the fields to the vehicle they
    // were shown for.
    m_current = v.id;
    editPage->show(v);
    // What these pages hold belongs to the previous vehicle. A page that is open now is reloaded
    // below, and the others wait until they are opened.
    m_usersLoaded = false;
    m_photoLoaded = false;
    users->Clear();
    if (pager->currentIndex() == 2) {
        loadUsers();
        m_usersLoaded = true;
    }
    if (pager->currentIndex() == 3) {
        loadPhoto();
        m_photoLoaded = true;
    }
}

// Clears first, so with no current vehicle or a failed read the list is empty, not left with
// another vehicle's people.
void VehiclesSectionPanel::loadUsers()
{
    users->Clear();
    if (m_current == 0)
        return;
    GuardedChange(this, QStringLiteral("Список пользователей автотранспорта не прочитан"), [&] {
        // The id goes last, into the hidden column 6.
        for (const VehicleUser& u : LoadVehicleUsers(Main(), m_current))
            users->AddRow({u.tabnum, u.lname, u.fname, u.sname, u.position, u.department, QString::number(u.id)});
    });
}

// Blanks the view first, so a vehicle without a photo, a failed read or undecodable data leaves it
// empty. The photo flag in the grid saves a query to the image database when there is nothing to
// fetch.
void VehiclesSectionPanel::loadPhoto()
{
    photo->setPicture(QPixmap());
    const int row = table->Row();
    if (m_current == 0 || row < 1 || table->Cells(CPhoto, row) == QStringLiteral("0"))
        return;
    GuardedChange(this, QStringLiteral("Фотография автотранспорта не прочитана"), [&] {
        QPixmap pm;
        if (pm.loadFromData(LoadVehiclePhoto(Image(), m_current)))
            photo->setPicture(pm);
    });
}

// Checks the plate, inserts the record, then refreshes the lists and the grid. If any check or the
// insert fails, the add page keeps what was typed.
void VehiclesSectionPanel::onAdd()
{
    Vehicle v = addPage->vehicle();
    if (v.plate.isEmpty())
        return ShowRefusal(this, QStringLiteral("Укажите, пожалуйста, номер регистрационного знака."));
    // Nonzero is the id of a listed vehicle with this plate; its row is selected so the user can
    // see the existing one.
    if (const qint64 same = VehicleWithPlate(listed(), v.plate)) {
        table->SetRow(table->FindRow(CId, QString::number(same)));
        return ShowRefusal(this, QStringLiteral("Дублирование регистрационного знака!"));
    }
    qint64 id = 0;
    if (!GuardedChange(this, QStringLiteral("Автотранспорт не добавлен"), [&] { id = InsertVehicle(Main(), v); }))
        return;
    fillCombos();
    // Selects the new row and schedules its card, which also turns the pager from the add page to
    // the edit page.
    fillTable(id);
    Done(this, QStringLiteral("Автотранспорт успешно добавлен!"), QStringLiteral("Добавить автотранспорт"));
}

// Writes the edit page to the vehicle it was loaded from, identified by m_current.
void VehiclesSectionPanel::onSave()
{
    const int row = table->Row();
    if (m_current == 0 || row < 1)
        return;
    Vehicle v = editPage->vehicle();
    v.id = m_current;
    if (v.plate.isEmpty())
        return ShowRefusal(this, QStringLiteral("Укажите, пожалуйста, номер регистрационного знака."));
    // The vehicle being saved is itself in the list, so its id is passed to tell it from a real
    // duplicate when the plate is unchanged.
    if (VehicleWithPlate(listed(), v.plate, v.id) != 0)
        return ShowRefusal(this, QStringLiteral("Дублирование регистрационного знака!"));
    if (!GuardedChange(this, QStringLiteral("Автотранспорт не изменен"), [&] { UpdateVehicle(Main(), v); }))
        return;
    // An edited field may move the row in the sort order, so the vehicle is found again by id and
    // not by its old row number.
    fillTable(v.id);
    Done(this, QStringLiteral("Автотранспорт успешно изменен!"), QStringLiteral("Изменить автотранспорт"));
}

// Works on the grid's current row and not on m_current, which can lag behind a click until the
// card timer fires. The plate in the question and the id deleted thus come from the same row.
void VehiclesSectionPanel::onDelete()
{
    const int row = table->Row();
    if (row < 1 || table->DataRowCount() == 0)
        return;
    const qint64 id = table->Cells(CId, row).toLongLong();
    if (!Ask(this, QStringLiteral("Вы действительно хотите удалить автотранспорт \"") + table->Cells(CPlate, row)
                       + QStringLiteral("\"?"),
             QStringLiteral("Удаление автотранспорта")))
        return;
    if (!GuardedChange(this, QStringLiteral("Автотранспорт не удален"), [&] { DeleteVehicle(Main(), Image(), id); }))
        return;
    if (table->DataRowCount() == 1)
        pager->setCurrentIndex(0);
    fillTable(0);
    if (table->DataRowCount() > 0) {
        // Selects the row that moved into the gap, or the new last one. Deleting row 2 of 5
        // selects row 2 again; deleting row 5 of 5 leaves four rows and selects row 4.
        table->SetRow(qMin(row, table->DataRowCount()));
        m_cardRow = table->Row();
        loadCard();
    } else {
        pager->setCurrentIndex(0);
    }
    Done(this, QStringLiteral("Автотранспорт удален!"), QStringLiteral("Удалить автотранспорт"));
}

// The binder receives the vehicle's id and does the binding itself; the list is read again
// whatever the outcome.
void VehiclesSectionPanel::onBindUser()
{
    if (table->Row() < 1 || m_current == 0 || !Binder())
        return;
    Binder()(this, m_current);
    loadUsers();
}

// Removes the link between the selected person and the vehicle after a confirmation; the list is
// reread only if that succeeds.
void VehiclesSectionPanel::onUnbindUser()
{
    const int row = users->Row();
    if (row < 1 || users->DataRowCount() == 0 || m_current == 0)
        return;
    const QString question = QStringLiteral("Вы действительно хотите открепить пользователя \"") + users->Cells(1, row)
        + QLatin1Char(' ') + users->Cells(2, row) + QStringLiteral("\" от автотранспорта \"") + editPage->plate->text()
        + QStringLiteral("\"?");
    if (!Ask(this, question, QStringLiteral("Открепить пользователя")))
        return;
    if (GuardedChange(this, QStringLiteral("Пользователь не откреплен от автотранспорта"), [&] { UnbindVehicleUser(Main(), m_current, users->Cells(6, row).toLongLong()); }))
        loadUsers();
}

// Stores the picture for the current vehicle. An unreadable file and a missing vehicle are refused
// with the same message.
void VehiclesSectionPanel::onLoadPhoto(const QString& file)
{
    const QImage image(file);
    if (image.isNull() || m_current == 0)
        return ShowRefusal(this, QStringLiteral("Не удалось загрузить изображение из файла ") + file);
    // The image is encoded again, so what is stored is JPEG whether the file was PNG, BMP or JPEG.
    // The view below shows the decoded original.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    if (!GuardedChange(this, QStringLiteral("Фотография автотранспорта не сохранена"), [&] { StoreVehiclePhoto(Main(), Image(), m_current, jpeg); }))
        return;
    photo->setPicture(QPixmap::fromImage(image));
    // Updates the photo flag in the grid without a full refill; left at "0", it would make
    // loadPhoto skip the new picture next time. The row is looked up by id, since the selection
    // need not be on this vehicle.
    const int row = table->FindRow(CId, QString::number(m_current));
    if (row > 0)
        table->SetCells(CPhoto, row, QStringLiteral("1"));
}

// Asks first, then deletes the stored photo. The flag and the view change only after success, so a
// failed deletion leaves the picture on screen.
void VehiclesSectionPanel::onDeletePhoto()
{
    if (photo->picture().isNull() || m_current == 0)
        return;
    if (!Ask(this, QStringLiteral("Вы действительно хотите удалить фотографию?"), QStringLiteral("Удалить фотографию")))
        return;
    if (!GuardedChange(this, QStringLiteral("Фотография автотранспорта не удалена"), [&] { DeleteVehiclePhoto(Main(), Image(), m_current); }))
        return;
    const int row = table->FindRow(CId, QString::number(m_current));
    if (row > 0)
        table->SetCells(CPhoto, row, QStringLiteral("0"));
    photo->setPicture(QPixmap());
}

// Looks through the operator's menu for the people section; the first matching item decides the
// result. The section is opened before JumpToUser selects the person in it.
bool OpenPersonInUsersSection(QWidget* from, const QString& personId)
{
    auto* window = vessar::mainwindow::MainWindow::of(from);
    if (!window || personId.isEmpty())
        return false;
    vessar::ui::MenuBar* menu = window->sectionMenu();
    for (int g = 0; g < menu->GroupCount(); ++g)
        for (int i = 0; i < menu->ItemCount(g); ++i)
            if (menu->ItemSection(g, i) == int(vessar::mainwindow::Section::People)) {
                // An operator without the users section is not taken there.
                if (!menu->IsGroupVisible(g) || !menu->IsItemVisible(g, i))
                    return false;
                window->onMenuItemClicked(int(vessar::mainwindow::Section::People), g, i);
                JumpToUser(personId);
                return true;
            }
    return false;
}

} // namespace vessar::people
