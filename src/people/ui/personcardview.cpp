/*
 * Drives the person card in the users section's edit panel: it shows a person, saves changes,
 * takes in new people and deletes them. The load method fills the fields from a table row, while a
 * heavier page is read when it is first shown, and a hidden check box per page remembers that. The
 * same marks tell save which parts to hand to SavePerson. Adding mode locks the table, toolbar and
 * menu around the card until leaveAddingMode opens them again. Other subsystems join in through
 * page loaders, save contributors and extensions registered by page or in a list.
 */
#include "people/ui/personcardview.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "people/peopleservice.h"
#include "people/guests.h"
#include "people/persondelete.h"
#include "people/ui/cardaccessgridpage.h"
#include "people/ui/carddocumentpage.h"
#include "people/ui/cardeventspage.h"
#include "people/ui/cardfieldspage.h"
#include "people/ui/cardfingerprintspage.h"
#include "people/ui/cardmailingpage.h"
#include "people/ui/cardpasspage.h"
#include "people/ui/cardphotopage.h"
#include "people/ui/cardpictureactions.h"
#include "people/ui/cardreportschedulepage.h"
#include "people/ui/cardvehiclespage.h"
#include "people/ui/guestbatchdialog.h"
#include "people/ui/persondeletedialog.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/vehiclepickerwindow.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "printing/ui/passprintdialog.h"
#include "printing/ui/peoplelistprint.h"
#include "printing/ui/personcarddialog.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "session/workerwait.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/ui/menubar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace vessar::people {

namespace {

// A static inside the function is built on first use, so a subsystem can register before any card
// exists, whatever order the program's other statics start in. A second loader for the same page
// replaces the first.
QHash<int, CardPageLoader>& pageLoaders()
{
    static QHash<int, CardPageLoader> loaders;
    return loaders;
}
QHash<int, CardSaveContributor>& saveContributors()
{
    static QHash<int, CardSaveContributor> contributors;
    return contributors;
}

struct PageSpec {
    const char* caption;
    int mark; // N of user_N_show; 0: the page has no loaded mark
};
// Entry i describes page i, so the order has to match the page constants that makePage switches
// on. The mark number is not the index: the third entry, index 2, has mark 11 and gets the check
// box user_11_show.
const PageSpec kPages[PersonCardView::PageCount] = {
    {" Cвойства пользователя ", 0}, {" Фото ", 1}, {"Доступ", 11}, {" Доступ №2 ", 0}, {" Печать пропуска ", 4},
    {" События ", 0}, {" График для отчетов ", 5}, {" Документ ", 6}, {" Рассылка уведомлений ", 7},
    {" Показать расписание ", 0}, {" Отпечатки пальцев ", 9}, {" Автотранспорт ", 10}, {" Доступ №1 ", 0},
    {"Hikvision", 12}, {"Dahua", 13}, {"Uface", 14}, {"Tank", 15},
};

// Name of the dynamic property through which the edit panel points to its card; of and ofWidget
// read it back.
const char kCardProperty[] = "personCardView";
// The card of the users section (one per section panel); the new-person guard asks it.
QPointer<PersonCardView> s_current;

// The edit panel's row of buttons (the layout holding the save button).
QBoxLayout* buttonRow(const UserCardHost& host)
{
    // Looks one level down in the panel's layout for the box that holds the save button; indexOf
    // gives -1 for the others. The result is null if the panel has no layout or no such box, and
    // the callers then leave their button out of the row.
    if (auto* outer = host.panel->layout())
        for (int i = 0; i < outer->count(); ++i)
            if (auto* box = qobject_cast<QBoxLayout*>(outer->itemAt(i)->layout()); box && box->indexOf(host.saveButton) >= 0)
                return box;
    return nullptr;
}

// The shared connections serve the saves and clones started from the card's buttons. The deletion
// opens sessions of its own on the worker instead.
vessar::db::Session& mainDb()
{
    return vessar::session::pFIBDatabase1();
}
vessar::db::Session& imageDb()
{
    return vessar::session::pFIBDatabase2();
}

} // namespace

// The table is asked each time a page loads, so a loader set after the card is built still takes
// part from the next load on. It gets the page widget and the person's id, which is empty for a
// new person's access page.
void SetCardPageLoader(int pageIndex, CardPageLoader loader)
{
    pageLoaders().insert(pageIndex, std::move(loader));
}

// The save method asks for the contributors of the Hikvision, Dahua, Tank and Uface pages, and
// only for an existing person whose page has been read.
void SetCardSaveContributor(int pageIndex, CardSaveContributor contributor)
{
    saveContributors().insert(pageIndex, std::move(contributor));
}

// The card is a child of the edit panel and is destroyed with it. The steps depend on their order:
// buildPages makes the controls that the handlers use, each button is placed next to one already
// in the row, and the extensions come last so that they find a finished card.
PersonCardView::PersonCardView(const UserCardHost& host)
    : QObject(host.panel)
    , m_host(host)
{
    host.panel->setProperty(kCardProperty, QVariant::fromValue<QObject*>(this));
    buildPages();
    cancelButton = new QPushButton(QStringLiteral("Отменить"), host.panel);
    cancelButton->setObjectName(QStringLiteral("AdvGlowButton13"));
    cancelButton->setVisible(false);
    // "Отменить" sits beside the save button, in the button row of the edit panel.
    if (QBoxLayout* row = buttonRow(host))
        row->insertWidget(row->indexOf(host.saveButton) + 1, cancelButton);
    // The card built last is the current one. The pointer turns null when that card is destroyed,
    // and the check for a pending new person then answers no.
    s_current = this;
    cloneButton = new QPushButton(QStringLiteral("Клонировать пользователя"), host.panel);
    cloneButton->setObjectName(QStringLiteral("AdvGlowButton123"));
    cloneButton->setVisible(vessar::session::state().workstation().TarvelpromMode);
    // With the delete button at position 3 of the row, the clone button goes to 4 and the guest
    // pass button, placed after it, to 5. If the neighbour is not in the row, -1 + 1 gives 0 and
    // the button goes to the front.
    if (QBoxLayout* row = buttonRow(host))
        row->insertWidget(row->indexOf(host.deleteButton) + 1, cloneButton);
    connect(cloneButton, &QPushButton::clicked, this, [this] { cloneGuest(); });
    guestPassButton = new QPushButton(QStringLiteral("Печать пропуска"), host.panel);
    guestPassButton->setObjectName(QStringLiteral("AdvGlowButton122"));
    guestPassButton->setVisible(vessar::session::state().workstation().TarvelpromMode);
    if (QBoxLayout* row = buttonRow(host))
        row->insertWidget(row->indexOf(cloneButton) + 1, guestPassButton);
    connect(guestPassButton, &QPushButton::clicked, this, [this] { printGuestPass(); });
    connect(host.cardButton, &QPushButton::clicked, this, [this] { printPersonCard(); });
    connect(host.saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(host.deleteButton, &QPushButton::clicked, this, [this] { deletePerson(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelNewPerson(); });
    connect(host.pager, &QTabWidget::currentChanged, this, [this](int i) { onPageChanged(i); });
    InstallCardPictureActions(this);
    // Each extension gets the card and its properties page. The list is walked once, here, so an
    // extension has to be added before the card is built to have any effect on it.
    for (const CardExtension& extend : cardExtensions())
        extend(*this, host.pager->widget(PageProperties));
}

std::vector<CardExtension>& cardExtensions()
{
    static std::vector<CardExtension> list;
    return list;
}

void AddCardExtension(CardExtension extension) { cardExtensions().push_back(std::move(extension)); }

// Climbs from the widget through its parents until one carries the card property, so it can start
// from a control deep inside a page. A widget without the property yields a null pointer and the
// climb goes on; past the top the answer is null.
PersonCardView* PersonCardView::ofWidget(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* card = qobject_cast<PersonCardView*>(w->property(kCardProperty).value<QObject*>()))
            return card;
    return nullptr;
}

PersonCardView* PersonCardView::of(const UserCardHost& host)
{
    return host.panel ? qobject_cast<PersonCardView*>(host.panel->property(kCardProperty).value<QObject*>()) : nullptr;
}

// Each case stores the page in its member and returns it in one expression. buildPages reads those
// members right after its loop, so a page whose controls it takes over needs a case here.
QWidget* PersonCardView::makePage(int index, QWidget* pager)
{
    switch (index) {
    case PageProperties: return fieldsPage = new CardFieldsPage(pager);
    case PagePhoto: return photoPage = new CardPhotoPage(pager);
    case PageAccess: return accessPage = new CardAccessGridPage(pager);
    case PagePass: return passPrintPage = new CardPassPage(pager);
    case PageEvents: return eventsPage = new CardEventsPage(pager);
    case PageReportSchedule: return reportSchedulePage = new CardReportSchedulePage(pager);
    case PageDocument: return documentPage = new CardDocumentPage(pager);
    case PageMailing: return mailingPage = new CardMailingPage(pager);
    case PageFingerprints: return fingerprintsPage = new CardFingerprintsPage(pager);
    case PageVehicles: return vehiclesPage = new CardVehiclesPage(pager);
    default: return new QWidget(pager); // filled by its subsystem's page loader
    }
}

// Adds the tabs in index order, which makes the tab position and the page constant the same
// number; the rest of the class uses one for the other. The controls are then taken over from the
// pages as the card's own members, for code that works with the card and not with a page.
void PersonCardView::buildPages()
{
    QTabWidget* pager = m_host.pager;
    for (int i = 0; i < PageCount; ++i) {
        QWidget* page = makePage(i, pager);
        page->setObjectName(QStringLiteral("AdvOfficePage%1").arg(i));
        pager->addTab(page, QString::fromUtf8(kPages[i].caption));
        if (kPages[i].mark) {
            // The box is a flag, not a control: checked means that the page has been read for the
            // person on the card. Pages with mark 0 get none, and their entry in marks is tested
            // for null before use.
            marks[i] = new QCheckBox(m_host.panel);
            marks[i]->setObjectName(QStringLiteral("user_%1_show").arg(kPages[i].mark));
            marks[i]->setVisible(false);
        }
    }

    idField = fieldsPage->idField;
    tabNumber = fieldsPage->tabNumber;
    surname = fieldsPage->surname;
    firstName = fieldsPage->firstName;
    patronymic = fieldsPage->patronymic;
    position = fieldsPage->position;
    department = fieldsPage->department;
    departmentId = fieldsPage->departmentId;
    std::copy(std::begin(fieldsPage->props), std::end(fieldsPage->props), std::begin(props));
    userType = fieldsPage->userType;
    webLogin = fieldsPage->webLogin;
    webPassword = fieldsPage->webPassword;
    storedDigest = fieldsPage->storedDigest;
    phone = fieldsPage->phone;
    email = fieldsPage->email;
    connect(fieldsPage, &CardFieldsPage::departmentRequested, this, [this] { onDepartmentButton(); });

    photoView = photoPage->photoView;
    ownPhoto = photoPage->ownPhoto;
    photoDelete = photoPage->photoDelete;
    photoRotate = photoPage->photoRotate;
    photoSave = photoPage->photoSave;

    accessGrid = accessPage->accessGrid;
    accessDigest = accessPage->accessDigest;

    passPage = passPrintPage->passPage;
    // Held in a member so that it can be replaced; the handler below tests it first, and an empty
    // one prints nothing. It takes a list of rows, of which the card passes just one.
    printPasses = [](const QList<QStringList>& rows, QWidget* parent) {
        vessar::printing::PassPrintDialog::printRows(vessar::printing::PassSource::PeopleTable, rows, parent);
    };
    connect(passPrintPage, &CardPassPage::passWindowRequested, this, [this] {
        if (!m_row.isEmpty() && printPasses)
            printPasses({m_row}, m_host.panel);
    });

    events = eventsPage->events;
    eventsButton = eventsPage->eventsButton;
    connect(eventsPage, &CardEventsPage::lastEventsRequested, this, [this] { showLastEvents(); });

    reportSchedule = reportSchedulePage->reportSchedule;
    documentView = documentPage->documentView;

    mailingAddresses = mailingPage->mailingAddresses;
    mailingUntil = mailingPage->mailingUntil;
    connect(mailingPage, &CardMailingPage::dateItemChosen, this, [this](int item) { setMailingDate(item); });

    std::copy(std::begin(fingerprintsPage->fingerSlots), std::end(fingerprintsPage->fingerSlots), std::begin(fingerSlots));
    std::copy(std::begin(fingerprintsPage->fingerPictures), std::end(fingerprintsPage->fingerPictures),
              std::begin(fingerPictures));

    vehicles = vehiclesPage->vehicles;
    connect(vehiclesPage, &CardVehiclesPage::bindRequested, this, &PersonCardView::onBindVehicle);
}

// Climbs from the edit panel to the section panel around it. The result is null when the card
// stands in no users section.
QWidget* PersonCardView::usersGrid() const
{
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w))
            return section->table()->grid();
    return nullptr;
}

void PersonCardView::setSurroundingsEnabled(bool on)
{
    // While a new person is entered nothing may move the card to another row or section.
    if (QWidget* g = usersGrid())
        g->setEnabled(on);
    // The toolbar is reached as the parent of the edit panel's button. Qt disables child widgets
    // along with their parent, so one call blocks all the buttons on it.
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
            if (QWidget* bar = section->editPanelButton->parentWidget())
                bar->setEnabled(on);
            break;
        }
    if (auto* window = vessar::mainwindow::MainWindow::of(m_host.panel))
        if (QWidget* menu = window->sectionMenu())
            menu->setEnabled(on);
}

// A page without a mark counts as not loaded.
bool PersonCardView::pageLoaded(int index) const
{
    return marks[index] && marks[index]->isChecked();
}

void PersonCardView::takePhoto(const QImage& fullSize)
{
    photoPage->take(fullSize);
}

const QByteArray& PersonCardView::photoBytes() const
{
    return photoPage->bytes();
}

void PersonCardView::takeDocument(const QByteArray& jpeg)
{
    documentPage->take(jpeg);
}

const QByteArray& PersonCardView::documentBytes() const
{
    return documentPage->bytes();
}

// Shows the person of a table row: the previous person's marks are dropped, the fields are filled
// from the row, and of the marked pages only the one on view is read at once. A row without an id,
// outside adding mode, disables the pages and buttons and goes no further.
void PersonCardView::load(const QStringList& row)
{
    const QString id = row.value(ColId);
    if (id.isEmpty() && !m_adding) {
        m_host.pager->setEnabled(false);
        m_host.saveButton->setEnabled(false);
        m_host.deleteButton->setEnabled(false);
        m_host.cardButton->setEnabled(false);
        return;
    }
    m_personId = id;
    m_row = row;
    m_pageLoads.clear();
    // Clearing the marks makes every page be read again. A mark left over from the previous person
    // would make loadPage return early, and save would send that person's page contents under the
    // new id.
    for (QCheckBox* m : marks)
        if (m)
            m->setChecked(false);
    documentPage->clear();
    eventsPage->clear();
    photoPage->reset();
    // The day view of the schedule page starts empty for every person.
    if (const auto loader = pageLoaders().value(PageTimetable))
        loader(m_host.pager->widget(PageTimetable), id);
    // The names as they were before any editing. The save passes them on beside the edited fields
    // as oldSurname and oldFirstName.
    m_oldSurname = row.value(ColSurname);
    m_oldFirstName = row.value(ColFirstName);
    m_host.caption->setText(m_oldSurname + QLatin1Char(' ') + m_oldFirstName);
    m_host.pager->setEnabled(true);
    m_host.saveButton->setEnabled(true);
    m_host.deleteButton->setEnabled(true);
    m_host.cardButton->setEnabled(true);
    // What the row already holds is shown before the lookups in the try block. If one of those
    // fails, the operator gets the message and the fields stay filled.
    fieldsPage->showRow(row);

    try {
        fieldsPage->fillPositions(row.value(ColPositionId));
        fieldsPage->showDopValues(id);
        fieldsPage->setDepartment(row.value(ColDepartment), row.value(ColDepartmentId));
        const int current = m_host.pager->currentIndex();
        m_inCardLoad = true;
        // The other pages wait until onPageChanged shows them. The access page is let through here
        // with or without a mark, in step with the same exception in loadPage.
        if (marks[current] || current == PageAccess)
            loadPage(current);
        m_inCardLoad = false;
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "card load failed:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось загрузить карточку пользователя")), m_host.panel);
    }
}

void PersonCardView::onPageChanged(int index)
{
    // The tab widget reports -1 when it has no current tab, and a disabled pager means that no
    // person is on the card.
    if (index < 0 || !m_host.pager->isEnabled())
        return;
    // The event list is emptied each time the tab is shown, and is filled only when the operator
    // asks for the last events. There is nothing to load or mark.
    if (index == PageEvents) {
        events->Clear();
        return;
    }
    if (m_adding && index == PageAccess) {
        // Once per new card: a second showing keeps the accesses the operator added meanwhile.
        if (marks[PageAccess]->isChecked())
            return;
        // Marked before the loader runs, since the mark is what the check above looks at on the
        // next showing. The empty id tells the loader that there is no stored person to read for.
        marks[PageAccess]->setChecked(true);
        if (const auto loader = pageLoaders().value(PageAccess))
            loader(m_host.pager->widget(PageAccess), QString());
        return;
    }
    // A new person has no id yet, so the remaining pages have nothing to read and keep what the
    // operator entered.
    if (m_adding)
        return;
    try {
        loadPage(index);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "card page load failed:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось загрузить страницу карточки")), m_host.panel);
    }
}

// Reads a page once per person. It returns at once without a person, when the page is already
// marked, or when it has no mark at all, the access page excepted. For example, the first showing
// of the photo page reads the photo and checks user_1_show; a second showing finds the mark and
// keeps a photo changed meanwhile, until load clears it for the next person.
void PersonCardView::loadPage(int index)
{
    if (m_personId.isEmpty() || (marks[index] && marks[index]->isChecked()))
        return;
    if (!marks[index] && index != PageAccess)
        return;
    // Counts the attempts for each page since the last load. It goes up before the reading, so a
    // read that fails is counted as well.
    m_pageLoads[index] += 1;
    switch (index) {
    case PagePhoto:
        photoPage->load(m_personId);
        break;
    case PageReportSchedule:
        reportSchedulePage->load(m_personId);
        break;
    case PageDocument:
        documentPage->load(m_personId);
        break;
    case PageMailing:
        mailingPage->load(m_personId, today());
        break;
    case PageFingerprints:
        fingerprintsPage->load(m_personId);
        // the fingerprint readers' enrolment and sync
        if (const auto loader = pageLoaders().value(index))
            loader(m_host.pager->widget(index), m_personId);
        break;
    case PageVehicles:
        vehiclesPage->load(m_personId);
        break;
    case PagePass:
        passPrintPage->load(m_row, m_inCardLoad);
        break;
    case PageAccess:
        // The grid is emptied first because the registered loader fills it; without a loader it
        // stays empty. keepDigest has to come after the loader, when the rows it is to cover are
        // in the grid.
        accessGrid->Clear();
        if (const auto loader = pageLoaders().value(index))
            loader(m_host.pager->widget(index), m_personId);
        accessPage->keepDigest();
        break;
    default:
        if (const auto loader = pageLoaders().value(index))
            loader(m_host.pager->widget(index), m_personId);
        break;
    }
    // Set last on purpose: if the read throws, the page stays unmarked, the next showing tries
    // again, and save does not send a page that was only half read.
    if (marks[index])
        marks[index]->setChecked(true);
}

void PersonCardView::showSmartecFingers(const QVector<SmartecFinger>& fingers)
{
    fingerprintsPage->showFingers(fingers);
}

AccessGrid PersonCardView::accessGridRows() const
{
    return accessPage->rows();
}

void PersonCardView::showLastEvents()
{
    eventsPage->showLastEvents(m_personId, m_host.panel);
}

void PersonCardView::clearCard()
{
    fieldsPage->clear();
}

void PersonCardView::onDepartmentButton()
{
    fieldsPage->pickDepartment(m_host.panel, m_adding);
}

void PersonCardView::setMailingDate(int item)
{
    mailingPage->applyDateItem(item, today());
}

// Turns the card into an entry form for a guest or an employee. The id is emptied and m_adding set
// before anything else, because opening the panel and changing the tab can call onPageChanged,
// which must no longer load pages for the previous person.
void PersonCardView::startNewPerson(bool guest)
{
    m_personId.clear();
    m_adding = true;
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
            section->setCardMark(-1);
            // Setting the button checked emits no clicked signal, so its handler is called
            // directly to open the panel.
            if (!section->editPanelOpen()) {
                section->editPanelButton->setChecked(true);
                section->onEditPanelButton();
                section->cardTimer()->stop(); // the new person's card is not a row's card
            }
            break;
        }
    userType->setEnabled(false);
    // These pages are closed during entry. The list in leaveAddingMode has to name each of them,
    // or a page would stay closed afterwards; it also names the report schedule, which is closed
    // further down for a guest only.
    for (int p : {PageTimetable, PagePass, PageEvents, PageHikvision, PageDahua, PageUface})
        m_host.pager->setTabEnabled(p, false);
    m_host.pager->setEnabled(true);
    m_host.pager->setCurrentIndex(PageProperties);
    surname->setFocus();
    m_host.saveButton->setEnabled(true);
    m_host.saveButton->setText(QStringLiteral("Добавить"));
    clearCard();
    // With the marks cleared, the access page runs its loader once for this new card when it is
    // first shown.
    for (QCheckBox* m : marks)
        if (m)
            m->setChecked(false);
    // Chosen after clearCard, so that emptying the fields cannot undo it. Index 1 is a guest and 0
    // an employee.
    userType->setCurrentIndex(guest ? 1 : 0);
    m_host.caption->setText(guest ? QStringLiteral("Добавление нового гостя") : QStringLiteral("Добавление нового сотрудника"));
    m_host.pager->setTabEnabled(PageReportSchedule, !guest);
    // In this mode a guest's number is not typed in; leaveAddingMode opens the field again.
    if (vessar::session::state().workstation().TarvelpromMode)
        tabNumber->setEnabled(!guest);
    // A database error here is reported but does not end the entry. The steps below still clear
    // the other pages and lock the surroundings, so the card does not stop halfway between its two
    // modes.
    try {
        fieldsPage->fillPositions(QString());
        reportSchedulePage->prepareNew(guest);
        photoPage->reset();
        photoPage->showDefault();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "new person card not prepared:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось подготовить карточку")), m_host.panel);
    }
    documentPage->clear();
    vehiclesPage->clear();
    accessPage->clearForNewPerson();
    fingerprintsPage->showFingers({});
    mailingPage->clear(today());
    setSurroundingsEnabled(false);
    m_host.deleteButton->setVisible(false);
    cancelButton->setVisible(true);
}

// Undoes startNewPerson, both after a save and after a cancel. The mode flag falls first, and the
// id is still empty, so the tab change that follows loads nothing; a later load brings the next
// person's id.
void PersonCardView::leaveAddingMode()
{
    m_adding = false;
    if (vessar::session::state().workstation().TarvelpromMode)
        tabNumber->setEnabled(true);
    m_host.pager->setCurrentIndex(PageProperties);
    m_host.saveButton->setText(QStringLiteral("Сохранить изменения"));
    cancelButton->setVisible(false);
    m_host.deleteButton->setVisible(true);
    setSurroundingsEnabled(true);
    userType->setEnabled(true);
    for (int p : {PageTimetable, PagePass, PageEvents, PageHikvision, PageDahua, PageUface, PageReportSchedule})
        m_host.pager->setTabEnabled(p, true);
}

void PersonCardView::cancelNewPerson()
{
    leaveAddingMode();
    clearCard();
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
            section->setCardMark(-1);
            // An empty table has no person to go back to, so the card is disabled just as load
            // does for a row without an id. Otherwise the section's own handler is called to put a
            // row's person on the card again.
            if (section->table()->grid()->DataRowCount() == 0) {
                m_host.pager->setEnabled(false);
                m_host.saveButton->setEnabled(false);
                m_host.deleteButton->setEnabled(false);
                m_host.cardButton->setEnabled(false);
                m_host.caption->clear();
            } else {
                section->onCardTimer();
            }
            break;
        }
}

// Finds the page by asking each tab whether the control lies inside it, so a field can move to
// another page without a change here. Focus is given after the tab is switched, when the control
// can be seen. A field without a control leaves the card as it is.
void PersonCardView::showField(CardField field)
{
    QWidget* target = fieldsPage->fieldWidget(field);
    if (!target)
        return;
    for (int i = 0; i < m_host.pager->count(); ++i)
        if (m_host.pager->widget(i)->isAncestorOf(target)) {
            m_host.pager->setCurrentIndex(i);
            break;
        }
    target->setFocus(Qt::OtherFocusReason);
}

// Gathers the card into one PersonSave, lets SavePerson store it and then moves the table to the
// person. Mailing, report schedule, photo and document are filled in only for a new person or when
// their page has been read. Without that test a page never opened would be sent empty, as if the
// operator had cleared it.
void PersonCardView::save()
{
    if (!m_adding && m_personId.isEmpty())
        return; // no person on the card: nothing to save
    const auto& ws = vessar::session::state().workstation();
    PersonSave s;
    s.adding = m_adding;
    s.personId = m_personId;
    s.oldSurname = m_oldSurname;
    s.oldFirstName = m_oldFirstName;
    s.fields = fieldsPage->values();
    fieldsPage->stripControlChars();
    if (m_adding || pageLoaded(PageMailing))
        s.mailing = mailingPage->value();
    if (m_adding || pageLoaded(PageReportSchedule)) {
        s.reportSchedule = reportSchedulePage->chosenId();
        s.reportScheduleYear = reportSchedulePage->chosenYear();
    }
    if (m_adding || pageLoaded(PagePhoto)) {
        s.photo = photoPage->state();
        s.photoChanged = photoPage->changed();
    }
    if (m_adding || pageLoaded(PageDocument))
        s.document = documentPage->bytes();
    // Fingers are sent under the same rule, and only where the Smartec module is switched on.
    if (ws.ModuleSmartec && (m_adding || pageLoaded(PageFingerprints)))
        s.smartecFingers = fingerprintsPage->fingers();
    if (!m_adding && pageLoaded(PageVehicles))
        s.vehicleIds = vehiclesPage->vehicleIds();
    // A page with no contributor registered gives an empty function, which the first half of the
    // test skips. The others write their part straight into s.
    if (!m_adding)
        for (int p : {PageHikvision, PageDahua, PageTank, PageUface})
            if (const auto c = saveContributors().value(p); c && pageLoaded(p))
                c(m_host.pager->widget(p), s);
    const AccessGrid grid = accessPage->rows();
    // A new person's accesses are sent if the grid has at least one row. For an existing person
    // the row count does not matter: a grid of 0 rows is sent too when the page was read and
    // edited, so that removing the last access is not lost.
    if (m_adding ? !grid.rows.isEmpty() : pageLoaded(PageAccess) && accessPage->edited())
        s.accesses = grid;

    // Settings and callbacks for SavePerson, which therefore needs no access to the window. The
    // callbacks cover what it may have to ask for on the way: a new id, the next guest number, and
    // the operator's consent to a second person of the same name, where nothing but Yes counts as
    // consent.
    SaveEnvironment env;
    env.departmentRequired = ws.DepartmentRequired;
    env.departmentFilter = ws.DepartmentFilter;
    env.tarvelprom = ws.TarvelpromMode;
    env.dahuaAutosyncExists = ws.DahuaAutoSyncExists;
    env.today = today();
    env.newId = newId;
    env.nextGuestNumber = [this](vessar::db::Session& db) { return NextGuestNumber(db, today(), false); };
    env.confirmSameName = [this] {
        return vessar::ui::message(QStringLiteral("Пользователь с такими именем, фамилией и отчеством уже существует. Все равно "
                                                  "добавить пользователя?"),
                                   QStringLiteral("Внимание!"), vessar::ui::Icon::Question,
                                   {vessar::ui::Button::Yes, vessar::ui::Button::No}, vessar::ui::Button::No, m_host.panel)
               == vessar::ui::Button::Yes;
    };
    // Kept aside because leaveAddingMode resets m_adding, while the steps after it still need to
    // know which kind of save this was.
    const bool wasAdding = m_adding;
    const SaveOutcome out = SavePerson(mainDb(), imageDb(), s, env);
    if (!out.error.isEmpty()) {
        // The refused field is shown first, so the message is read next to it.
        showField(out.refusedField);
        vessar::ui::message(out.error, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, m_host.panel);
    }
    // A failure without an id ends here, with the input and the mode untouched, so that the
    // operator can correct it and try again. An id without saved means there is a person to show:
    // the card leaves adding mode and the table jumps to the person, but the success message
    // further down is withheld.
    if (!out.saved && out.personId.isEmpty())
        return;
    // A pass drawn before a change shows the old values. If another page is on view, clearing the
    // mark makes the next showing draw it again; if the pass itself is on view, no tab change will
    // come, so it is refreshed at once.
    if (wasAdding)
        leaveAddingMode();
    else if (m_host.pager->currentIndex() != PagePass && marks[PagePass])
        marks[PagePass]->setChecked(false);
    else if (m_host.pager->currentIndex() == PagePass) {
        // The pass on view follows the saved fields.
        passPrintPage->refreshPreview();
    }
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
            // The new person may not match the filters in force, and the jump could then miss the
            // row, so they are taken off first.
            if (wasAdding) {
                section->setFilterOn(false);
                section->table()->filters().clearColumnFilters();
            }
            section->setCardMark(-1);
            section->table()->jumpTo(out.personId);
            break;
        }
    if (!out.saved)
        return;
    if (wasAdding)
        vessar::ui::message(QStringLiteral("Пользователь успешно добавлен!"), QStringLiteral("Добавить пользователя"),
                            vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, m_host.panel);
    else
        vessar::ui::message(QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Изменить пользователя"),
                            vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, m_host.panel);
}

// Deletes the person selected in the table, which is read afresh here rather than taken from
// m_personId. After the question the deletion runs on a worker, and its outcome decides the
// messages and which row comes next.
void PersonCardView::deletePerson()
{
    UsersSectionPanel* section = nullptr;
    for (QWidget* w = m_host.panel; w && !section; w = w->parentWidget())
        section = qobject_cast<UsersSectionPanel*>(w);
    if (!section)
        return;
    UsersTable* table = section->table();
    const QStringList row = table->selectedRowCells();
    const QString id = row.value(ColId);
    if (id.isEmpty())
        return;
    const auto& ws = vessar::session::state().workstation();
    PersonDeleteDialog* dialog = PersonDeleteDialog::instance();
    dialog->prepare(DeleteQuestion(row.value(ColSurname), row.value(ColFirstName)), ws.DeleteArchiveMode);
    // When confirmDelete is set it answers in place of the modal dialog. The archive box is read
    // from the dialog in both cases, so the dialog is prepared first.
    const bool yes = confirmDelete ? confirmDelete(dialog) : dialog->exec() == QDialog::Accepted;
    if (!yes)
        return;

    // Everything the worker needs is collected here, on the window's thread. The code it runs then
    // touches neither the dialog nor the table.
    const DeleteEnvironment env = CurrentDeleteEnvironment();
    const DeleteRequest request{id, ArchiveChoice(ws.DeleteArchiveMode, dialog->archive->isChecked()),
                                row.value(ColSurname) + QLatin1Char(' ') + row.value(ColFirstName)};
    const vessar::db::ConnectionParams mainParams = vessar::session::MainConnectionParams();
    const vessar::db::ConnectionParams imageParams = vessar::session::ImageConnectionParams();
    // Written by the worker and read only after the wait is over, so it needs no lock.
    DeleteOutcome out;
    {
        // The deletion with the terminals' clear requests runs on a worker with its own
        // connections: the window paints and live events come in; the operator's input waits
        // for the outcome, which decides the messages and the next row.
        vessar::ui::WaitCursor busy;
        try {
            vessar::session::RunOnWorkerAndWait([&] {
                const auto main = vessar::session::OpenWorkerSession(mainParams);
                const auto image = vessar::session::OpenWorkerSession(imageParams);
                out = DeletePerson(*main, *image, request, env);
            });
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcPeople) << "person not deleted, no connection:" << e.message();
            out.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь не удален"));
        }
    }
    if (!out.deleted) {
        // Said once: a person deleted elsewhere leaves the table like one deleted here, with no
        // further message.
        vessar::ui::message(out.error, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, m_host.panel);
        if (!out.gone)
            return;
    }
    clearCard();
    auto* grid = table->grid();
    const int at = table->selectedRow();
    section->setCardMark(-1);
    // The grid still holds the deleted row, so its neighbour's id can be read from it. With 5 rows
    // and row 2 selected the table jumps to the person of row 3; with row 5 selected, to that of
    // row 4. A single row has no neighbour, and the first page is loaded instead.
    if (at < grid->DataRowCount())
        table->jumpTo(grid->Cells(ColId, at + 1));
    else if (grid->DataRowCount() <= 1)
        table->loadFirstPage();
    else
        table->jumpTo(grid->Cells(ColId, at - 1));
    if (!out.deleted)
        return;
    // The person is already deleted at this point, so this is a warning that lists the terminals
    // as ip:port, and the method goes on.
    if (!out.unconfirmed.isEmpty()) {
        QStringList names;
        for (const TerminalAddress& t : out.unconfirmed)
            names << t.ip + QLatin1Char(':') + t.port;
        vessar::ui::message(QStringLiteral("Терминалы не подтвердили удаление пользователя: ") + names.join(QStringLiteral(", ")),
                            QStringLiteral("Удалить пользователя"), vessar::ui::Icon::Warning, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, m_host.panel);
    }
    // A deletion can succeed and still bring an error text. It then takes the place of the success
    // message.
    if (!out.error.isEmpty()) {
        vessar::ui::message(out.error, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, m_host.panel);
        return;
    }
    vessar::ui::message(QStringLiteral("Пользователь удален!"), QStringLiteral("Удалить пользователя"),
                        vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, m_host.panel);
}

void PersonCardView::printGuestPass()
{
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
            // An employee's card prints nothing: the pass is a guest's.
            vessar::printing::PeopleListPrint::printGuestPass(section->table()->selectedRowCells(), m_host.panel);
            return;
        }
}

// The dialog gets only the id, so edits not yet saved on the card are not passed to it. A new
// person has no id and prints nothing.
void PersonCardView::printPersonCard()
{
    if (m_adding || m_personId.isEmpty())
        return;
    vessar::printing::PersonCardDialog::open(vessar::printing::CardSource::Register, m_personId.toLongLong(), m_host.panel);
}

// Applies the mode to the buttons again on each opening, as the constructor read it only once, and
// refills the list of report schedules. If that list cannot be read, the operator is told and the
// card stays open.
void PersonCardView::onSectionOpened()
{
    const bool tarvelprom = vessar::session::state().workstation().TarvelpromMode;
    cloneButton->setVisible(tarvelprom);
    guestPassButton->setVisible(tarvelprom);
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
            if (auto* batch = section->findChild<QToolButton*>(QStringLiteral("AdvToolBarButton44")))
                batch->setVisible(tarvelprom); // the batch of guests belongs to the guest pass office
            break;
        }
    try {
        reportSchedulePage->fill();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "report schedules not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать графики для отчетов")), m_host.panel);
    }
}

void PersonCardView::onBindVehicle()
{
    // The picker is kept between openings; the links are stored by the card's save.
    static QPointer<VehiclePickerWindow> picker;
    // One picker serves every call and turns null if its parent window deletes it. Because it is
    // kept, its target and its list are set anew each time, before it is shown.
    if (!picker)
        picker = new VehiclePickerWindow(m_host.panel ? m_host.panel->window() : nullptr);
    picker->target = vehicles;
    picker->fill();
    // When set, runVehiclePicker takes the place of the modal run and gets the picker already
    // filled.
    if (runVehiclePicker)
        runVehiclePicker(picker);
    else
        picker->exec();
}

void PersonCardView::onUnbindVehicle()
{
    vehiclesPage->unbindSelected();
}

// Copies the person of the selected table row, so edits not yet saved on the card do not go into
// the clone. On success the table moves to the copy by the id that CloneGuest returned; on an
// error it stays where it is.
void PersonCardView::cloneGuest()
{
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
            const QStringList row = section->table()->selectedRowCells();
            if (row.value(ColId).isEmpty())
                return;
            const GuestOutcome out = CloneGuest(mainDb(), row, today(), newId);
            if (!out.error.isEmpty()) {
                vessar::ui::message(out.error, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                                    vessar::ui::Button::Ok, m_host.panel);
                return;
            }
            section->setCardMark(-1);
            section->table()->jumpTo(out.personId);
            vessar::ui::message(QStringLiteral("Пользователь успешно клонирован!"), QStringLiteral("Клонировать пользователя"),
                                vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, m_host.panel);
            return;
        }
}

void RegisterPersonCard()
{
    // The hooks hold no card themselves: load and sectionOpened look it up through the host they
    // are given and do nothing if there is none. The card made by build is not kept here either,
    // as its parent, the edit panel, owns it.
    SetUserCardHooks({
        .build = [](const UserCardHost& host) { new PersonCardView(host); },
        .load = [](const UserCardHost& host, const QStringList& row) {
            if (auto* card = PersonCardView::of(host))
                card->load(row);
        },
        .newPersonPending = [] { return s_current && s_current->adding(); },
        .sectionOpened = [](const UserCardHost& host) {
            if (auto* card = PersonCardView::of(host))
                card->onSectionOpened();
        },
    });
    // Button 25 starts an employee and button 27, at the end, a guest; the two differ only in the
    // flag passed to startNewPerson.
    SetUsersToolbarAction(QStringLiteral("AdvToolBarButton25"), [](QWidget* panel) {
        if (auto* section = qobject_cast<UsersSectionPanel*>(panel))
            if (auto* card = PersonCardView::of(section->cardHost()))
                card->startNewPerson(false);
    });
    SetUsersToolbarAction(QStringLiteral("AdvToolBarButton44"), [](QWidget* panel) {
        auto* section = qobject_cast<UsersSectionPanel*>(panel);
        if (!section)
            return;
        GuestBatchDialog dialog(panel);
        dialog.prepare();
        dialog.exec();
        // Reloaded whatever way the dialog was closed, since its result is not looked at.
        section->table()->loadFirstPage();
    });
    SetUsersToolbarAction(QStringLiteral("printTableButton"), [](QWidget* panel) {
        auto* section = qobject_cast<UsersSectionPanel*>(panel);
        if (!section)
            return;
        // The rows the table shows now, in its order: the other pages of the list are not printed.
        const auto* grid = section->table()->grid();
        QList<QStringList> rows;
        // Row 0 is the heading, so the people are rows 1 to DataRowCount inclusive; with 20 people
        // on the page, rows 1 to 20 are printed.
        for (int r = 1; r <= grid->DataRowCount(); ++r)
            rows << grid->RowCells(r);
        vessar::printing::PeopleListPrint::printTable(rows, panel);
    });
    SetUsersToolbarAction(QStringLiteral("AdvToolBarButton27"), [](QWidget* panel) {
        if (auto* section = qobject_cast<UsersSectionPanel*>(panel))
            if (auto* card = PersonCardView::of(section->cardHost()))
                card->startNewPerson(true);
    });
}

} // namespace vessar::people
