#pragma once
// The person card in the users section's edit panel: the pager AdvOfficePager3 with its pages
// and their loaded marks, the adding mode for a new employee or guest, the cancel, the save and
// the deletion. Each page this register builds is a class of its own (card*page.h: the fields,
// photo, access grid, pass print, events, report schedule, document, mailing, fingerprints and
// vehicles pages); the card loads a page when it is first shown for a person and gathers the
// loaded pages for the save. Pages of other subsystems (accesses, pass print, fingerprints,
// terminal faces) are filled by their page hooks.
#include "people/personcard.h"
#include "people/ui/peoplehooks.h"

#include <QDate>
#include <QObject>
#include <QVector>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vessar::ui { class StringGrid; }
namespace vessar::printing { class PassPrintPage; }

namespace vessar::people {

class CardAccessGridPage;
class CardDocumentPage;
class CardEventsPage;
class CardFieldsPage;
class CardFingerprintsPage;
class CardMailingPage;
class CardPassPage;
class CardPhotoPage;
class CardReportSchedulePage;
class CardVehiclesPage;

// A page another subsystem fills: load(page, personId) when the card shows that person's page.
// The "Доступ" page's loader fills the grid AdvStringGrid36 (columns 0-5 as the save reads them,
// the key cell italic for a guest key and bold for a system key, hidden columns 6 and 7 the key
// and control key numbers) and sets the grid's properties "year1" and "year2" (the years of its
// two schedule lists); an empty person id loads only the lists (a new person).
using CardPageLoader = std::function<void(QWidget* page, const QString& personId)>;
void SetCardPageLoader(int pageIndex, CardPageLoader loader);
// What a page another subsystem fills adds to the card's save (editing a person whose page was
// loaded): e.g. the terminal face and fingerprint rows.
using CardSaveContributor = std::function<void(QWidget* page, PersonSave& save)>;
void SetCardSaveContributor(int pageIndex, CardSaveContributor contributor);

class PersonCardView : public QObject {
    Q_OBJECT
public:
    enum Page {
        PageProperties = 0, PagePhoto = 1, PageAccess = 2, PageAccess2 = 3, PagePass = 4, PageEvents = 5,
        PageReportSchedule = 6, PageDocument = 7, PageMailing = 8, PageTimetable = 9, PageFingerprints = 10,
        PageVehicles = 11, PageAccess1 = 12, PageHikvision = 13, PageDahua = 14, PageUface = 15, PageTank = 16,
        PageCount = 17
    };

    explicit PersonCardView(const UserCardHost& host);

    // The card of the users table's row (its cells); an empty row disables the card.
    void load(const QStringList& row);
    void onPageChanged(int index);
    void showLastEvents();            // AdvGlowButton94
    void clearCard();                 // ClearUserCard
    void onDepartmentButton();        // UnitAdvEditBtn2ClickBtn
    void startNewPerson(bool guest);  // AdvToolBarButton9Click, tags 100 and 200
    void cancelNewPerson();           // AdvGlowButton13
    void save();                      // AdvGlowButton12
    // Shows the page that holds the field and puts the keyboard focus on it.
    void showField(CardField field);
    void deletePerson();              // AdvGlowButton14
    void cloneGuest();                // AdvGlowButton123
    void printGuestPass();            // AdvGlowButton122Click
    void printPersonCard();           // AdvGlowButton242Click
    // The users section opened: the report-schedule list anew, the guest office's buttons.
    void onSectionOpened();
    void onBindVehicle();             // AdvToolBarButton85: TForm64 adds to AdvStringGrid23
    void onUnbindVehicle();           // AdvToolBarButton86: the selected row leaves the grid
    void setMailingDate(int item);    // PopupMenu4 items 0..7
    bool adding() const { return m_adding; }
    // The number of statements each page loader ran for the card now shown, by page.
    int pageLoads(int page) const { return m_pageLoads.value(page); }

    // The clock of the mailing date and the save (tests set it).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    std::function<QString()> newId; // empty: MakeTimeId
    // Shows the prepared deletion dialog; true for "Да" (tests answer without a modal loop).
    std::function<bool(QDialog* dialog)> confirmDelete;
    // Shows the prepared vehicle picker (tests pick without a modal loop).
    std::function<void(QDialog* picker)> runVehiclePicker;

    static PersonCardView* of(const UserCardHost& host);
    // The card a widget of its pages belongs to, or nullptr.
    static PersonCardView* ofWidget(QWidget* widget);

    // The pictures the photo and document actions put in (cardpictureactions.h): a new own photo
    // from its full-size picture; the document's JPEG (empty: no document).
    void takePhoto(const QImage& fullSize);
    const QByteArray& photoBytes() const;
    void takeDocument(const QByteArray& jpeg);
    const QByteArray& documentBytes() const;

    // The pages this register builds (the others are plain pages their subsystems fill).
    CardFieldsPage* fieldsPage;
    CardPhotoPage* photoPage;
    CardAccessGridPage* accessPage;
    CardPassPage* passPrintPage;
    CardEventsPage* eventsPage;
    CardReportSchedulePage* reportSchedulePage;
    CardDocumentPage* documentPage;
    CardMailingPage* mailingPage;
    CardFingerprintsPage* fingerprintsPage;
    CardVehiclesPage* vehiclesPage;

    // The pages' controls other windows and the subsystems' pages reach through the card.
    QLineEdit* idField;          // Edit5 (hidden)
    QLineEdit* tabNumber;        // Edit11
    QLineEdit* surname;          // Edit12
    QLineEdit* firstName;        // Edit13
    QLineEdit* patronymic;       // Edit14
    QComboBox* position;         // ComboBox1
    QLineEdit* department;       // UnitAdvEditBtn2
    QLineEdit* departmentId;     // Edit55 (hidden)
    QLineEdit* props[4] = {};    // Edit36 .. Edit39
    QComboBox* userType;         // ComboBox19
    QLineEdit* webLogin;         // Edit92
    QLineEdit* webPassword;      // Edit93
    QLineEdit* storedDigest;     // Edit94 (hidden)
    QLineEdit* phone;            // Edit107
    QLineEdit* email;            // Edit108
    QLabel* photoView;           // Image4
    QLineEdit* ownPhoto;         // Edit29 (hidden)
    QPushButton* photoDelete;
    QPushButton* photoRotate;
    QPushButton* photoSave;
    vessar::ui::StringGrid* accessGrid; // AdvStringGrid36
    QLineEdit* accessDigest;     // Edit117 (hidden)
    // The access grid as the save reads it.
    AccessGrid accessGridRows() const;
    vessar::printing::PassPrintPage* passPage;
    // Runs the pass print window over the rows (tests answer it without a modal loop).
    std::function<void(const QList<QStringList>& rows, QWidget* parent)> printPasses;
    vessar::ui::StringGrid* events; // AdvStringGrid19
    QPushButton* eventsButton;   // AdvGlowButton94
    QComboBox* reportSchedule;   // ComboBox21
    QLabel* documentView;        // ImageEnView1
    QPlainTextEdit* mailingAddresses; // Memo5
    QDateEdit* mailingUntil;     // DateTimePicker9
    QLineEdit* fingerSlots[2] = {};  // fingerprint1, fingerprint2
    QLabel* fingerPictures[10] = {}; // fingerprint_0 .. fingerprint_9
    void showSmartecFingers(const QVector<SmartecFinger>& fingers);
    vessar::ui::StringGrid* vehicles; // AdvStringGrid23
    // Buttons.
    QPushButton* cancelButton;   // AdvGlowButton13
    QPushButton* cloneButton;    // AdvGlowButton123 (guest pass office only)
    QPushButton* guestPassButton; // AdvGlowButton122 (guest pass office only)
    QCheckBox* marks[PageCount] = {};

private:
    void buildPages();
    QWidget* makePage(int index, QWidget* pager);
    void loadPage(int index);
    void leaveAddingMode();
    void setSurroundingsEnabled(bool on);
    bool pageLoaded(int index) const;
    QWidget* usersGrid() const;

    UserCardHost m_host;
    QString m_personId;
    QStringList m_row;        // the users table's row on the card
    bool m_inCardLoad = false;
    QString m_oldSurname, m_oldFirstName;
    bool m_adding = false;
    QHash<int, int> m_pageLoads;
};

// What another module adds to every card when it is built (buttons on the field page, whose
// layout is a QGridLayout). Registered at start-up, before the users section is made.
using CardExtension = std::function<void(PersonCardView& card, QWidget* fieldsPage)>;
void AddCardExtension(CardExtension extension);
std::vector<CardExtension>& cardExtensions();

// Installs the card into the users section (the card hooks and the new-person buttons).
void RegisterPersonCard();

} // namespace vessar::people
