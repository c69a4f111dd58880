/*
 * Shows and edits one person's terminal face, and for a family with fingers ten templates, as a
 * tab of the person card. Register() ties a tab to the card's load and save, to the framing and
 * camera windows and to the creation of the main window. load() fills the state, takeFace() and
 * setTemplate() change it and raise the change flags, and contributeToSave() passes state and
 * flags to the card's save. Results that arrive without a page reach the right tab through
 * currentTab(), which load() and the photo actions set.
 */
#include "biometrics/ui/terminalcardtab.h"

#include "platform/db/operatorerror.h"
#include "biometrics/terminalfamily.h"
#include "integration/modulepages.h"

#include "biometrics/hikvisionterminals.h"
#include "biometrics/log.h"
#include "biometrics/ui/terminalcapturedialog.h"
#include "mainwindow/ui/sectionregistry.h"
#include "people/personcard.h"
#include "people/ui/personcardview.h"
#include "people/ui/photoframingdialog.h"
#include "people/ui/videocapturedialog.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vessar::biometrics {

using vessar::people::PersonCardView;

namespace {

// The size at which takeFace() keeps a new face; the view on the tab shows it at half, 240 by 320.
constexpr int kFaceWidth = 480;
constexpr int kFaceHeight = 640;
const char kFingerProperty[] = "finger";

// The page number is part of the name, so tabs of different card pages never share a property:
// page 3 gives "terminalCardTab3".
QByteArray tabProperty(int cardPage) { return "terminalCardTab" + QByteArray::number(cardPage); }

QHash<int, TerminalPersonSync>& personSyncs()
{
    // Created on first call, so a family may register before anything else here has run.
    static QHash<int, TerminalPersonSync> syncs;
    return syncs;
}

// The card tab of each family the camera's and the framing window's results go to.
QPointer<TerminalCardTab>& currentTab(int cardPage)
{
    // A page with no tab yet gets a null entry, and QPointer turns null when the tab is destroyed,
    // so receivers test the result. The reference should be used at once: a later insert for
    // another page can move the entries.
    static QHash<int, QPointer<TerminalCardTab>> tabs;
    return tabs[cardPage];
}

// finger_yes / finger_none: a filled or an empty fingertip.
QPixmap fingerPicture(bool taken)
{
    QPixmap pm(34, 46);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(taken ? QColor(0x1E, 0x7D, 0x32) : QColor(0x9E, 0x9E, 0x9E), 2));
    p.setBrush(taken ? QColor(0xA5, 0xD6, 0xA7) : QColor(0xF5, 0xF5, 0xF5));
    p.drawRoundedRect(QRectF(3, 3, 28, 40), 13, 13);
    // Four nested ridges share the centre line x = 17: widths 16, 12, 8 and 4 start at x 9, 11, 13
    // and 15. Qt counts angles in sixteenths of a degree, so 180 * 16 draws the upper half.
    if (taken)
        for (int i = 0; i < 4; ++i)
            p.drawArc(QRectF(9 + i * 2, 10 + i * 3, 16 - i * 4, 18 - i * 4), 0, 180 * 16);
    return pm;
}

void errorBox(const QString& text, QWidget* parent)
{
    vessar::ui::message(text, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                        vessar::ui::Button::Ok, parent);
}

} // namespace

// One function per card page; a second call for the same page replaces the first.
void SetTerminalPersonSync(int cardPage, TerminalPersonSync sync) { personSyncs().insert(cardPage, std::move(sync)); }

// Builds the widgets under the object names given in the spec, then calls load() with no person.
// The tab places itself in the page, so the creator has nothing to add to a layout.
TerminalCardTab::TerminalCardTab(QWidget* page, const TerminalCardTabSpec& sp) : QWidget(page), spec(sp)
{
    setObjectName(spec.family->displayName + QStringLiteral("CardTab"));
    page->setObjectName(spec.pageObjectName);
    // Lets ofPage() find this tab again from the bare page widget; it is stored as QObject* and
    // cast back there.
    page->setProperty(tabProperty(spec.cardPage), QVariant::fromValue<QObject*>(this));
    auto* pageLayout = qobject_cast<QBoxLayout*>(page->layout());
    if (!pageLayout)
        pageLayout = new QVBoxLayout(page);
    // The card's pager is often shorter than the photo and its buttons: scroll rather than let the
    // buttons lie over the photo.
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes over as ancestor of this widget, but it is itself a child of the page,
    // so the tab still dies with the page.
    scroll->setWidget(this);
    pageLayout->addWidget(scroll);

    auto* row = new QHBoxLayout(this);
    // The face.
    auto* faceColumn = new QVBoxLayout;
    faceView = new QLabel(this);
    faceView->setObjectName(spec.names.faceView);
    faceView->setFixedSize(kFaceWidth / 2, kFaceHeight / 2);
    faceView->setAlignment(Qt::AlignCenter);
    faceView->setFrameShape(QFrame::StyledPanel);
    faceColumn->addWidget(faceView);
    // A flag kept in a hidden check box: takeFace() and onDeleteFace() set it, load() clears it,
    // and faceUnsaved() and contributeToSave() read it.
    faceChanged = new QCheckBox(QStringLiteral("change"), this);
    faceChanged->setObjectName(spec.names.faceChanged);
    faceChanged->hide();
    faceAccess = new QCheckBox(QStringLiteral("Использовать фотографию для доступа"), this);
    faceAccess->setObjectName(spec.names.faceAccess);
    faceColumn->addWidget(faceAccess);
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    fileButton = button(spec.names.fileButton, QStringLiteral("Загрузить фотографию с диска"));
    mainPhotoButton = button(spec.names.mainPhotoButton, QStringLiteral("Копировать основную фотографию"));
    cameraButton = button(spec.names.cameraButton, QStringLiteral("Видеозахват"));
    // A family whose spec leaves this name empty has no such button, which is why the loop and the
    // connect below test the pointer.
    if (!spec.names.terminalButton.isEmpty())
        terminalButton = button(spec.names.terminalButton, QStringLiteral("Получить фотографию с терминала"));
    deleteButton = button(spec.names.deleteButton, QStringLiteral("Удалить фотографию"));
    for (QPushButton* b : {fileButton, mainPhotoButton, cameraButton, terminalButton, deleteButton})
        if (b)
            faceColumn->addWidget(b);
    // Created here for both layouts but placed later: at the end of the face column without
    // fingers, otherwise under the finger check box by buildFingers().
    syncButton = button(spec.names.syncButton, QStringLiteral("Синхронизировать данные"));
    if (!spec.fingers)
        faceColumn->addWidget(syncButton);
    faceColumn->addStretch(1);
    row->addLayout(faceColumn);
    if (!spec.fingers)
        row->addStretch(1);
    else
        buildFingers(row);

    connect(fileButton, &QPushButton::clicked, this, [this] { onFaceFromFile(); });
    connect(mainPhotoButton, &QPushButton::clicked, this, [this] { onFaceFromMainPhoto(); });
    connect(cameraButton, &QPushButton::clicked, this, [this] { onFaceFromCamera(); });
    if (terminalButton)
        connect(terminalButton, &QPushButton::clicked, this, [this] { onFaceFromTerminal(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { onDeleteFace(); });
    connect(syncButton, &QPushButton::clicked, this, [this] { onSync(); });
    // The file, camera and terminal actions open their dialogs through this function. A
    // replacement must return the dialog's result code, since runCapture() compares it with
    // Accepted.
    runDialog = [](QDialog* d) { return d->exec(); };
    // Must stay last, because load() touches the widgets made above. It also makes this tab the
    // current one of its card page.
    load(QString());
}

// Called by the constructor only when spec.fingers is set. Otherwise the slots, fingerAccess and
// fingerMenu are not made, and code that uses them checks spec.fingers or the pointer first.
void TerminalCardTab::buildFingers(QHBoxLayout* row)
{
    // The fingers: two hands of five slots.
    auto* fingerColumn = new QVBoxLayout;
    hand = new QFrame(this);
    hand->setObjectName(QStringLiteral("Image15"));
    static_cast<QFrame*>(hand)->setFrameShape(QFrame::StyledPanel);
    auto* handGrid = new QGridLayout(hand);
    handGrid->addWidget(new QLabel(QStringLiteral("Левая рука"), hand), 0, 0, 1, 5, Qt::AlignCenter);
    handGrid->addWidget(new QLabel(QStringLiteral("Правая рука"), hand), 0, 5, 1, 5, Qt::AlignCenter);
    for (int i = 0; i < 10; ++i) {
        auto* slot = new QLabel(hand);
        slot->setObjectName(QStringLiteral("fphik%1").arg(i + 1));
        slot->setProperty(kFingerProperty, i + 1); // the slot's finger number (its help keyword)
        slot->setCursor(Qt::PointingHandCursor);
        slot->setContextMenuPolicy(Qt::DefaultContextMenu);
        // A QLabel has no click signal, so the clicks and menu requests of the slots are caught in
        // eventFilter().
        slot->installEventFilter(this);
        fingerSlots[i] = slot;
        // Fingers 1-5 the right hand from the thumb, 6-10 the left; the left hand drawn first.
        const int col = i < 5 ? 5 + i : 9 - i;
        // Finger 1 goes to column 5 and finger 5 to column 9, finger 6 to column 4 and finger 10
        // to column 0, so the thumbs meet in the middle.
        handGrid->addWidget(slot, 1, col, Qt::AlignCenter);
        handGrid->addWidget(new QLabel(QString::number(i + 1), hand), 2, col, Qt::AlignCenter);
    }
    fingerColumn->addWidget(hand);
    fingerAccess = new QCheckBox(QStringLiteral("Использовать отпечатки для доступа"), this);
    fingerAccess->setObjectName(QStringLiteral("CheckBox71"));
    fingerColumn->addWidget(fingerAccess);
    fingerColumn->addWidget(syncButton);
    fingerColumn->addStretch(1);
    row->addLayout(fingerColumn, 1);

    fingerMenu = new QMenu(this);
    fingerMenu->setObjectName(QStringLiteral("PopupMenu14"));
    auto* fromTerminal = fingerMenu->addAction(QStringLiteral("Получить отпечаток с терминала"));
    fromTerminal->setObjectName(QStringLiteral("N84"));
    auto* paste = fingerMenu->addAction(QStringLiteral("Загрузить отпечаток"));
    paste->setObjectName(QStringLiteral("N85"));
    auto* copy = fingerMenu->addAction(QStringLiteral("Копировать отпечаток в буфер обмена"));
    copy->setObjectName(QStringLiteral("N87"));
    auto* remove = fingerMenu->addAction(QStringLiteral("Удалить отпечаток"));
    remove->setObjectName(QStringLiteral("N86"));
    // One menu serves ten slots. The number is read when an action fires, after onFingerMenu() has
    // written it to the menu; a capture on the connect line would freeze it.
    auto menuFinger = [this] { return fingerMenu->property(kFingerProperty).toInt(); };
    connect(fromTerminal, &QAction::triggered, this, [this, menuFinger] { onFingerFromTerminal(menuFinger()); });
    connect(paste, &QAction::triggered, this, [this, menuFinger] { onPasteFinger(menuFinger()); });
    connect(copy, &QAction::triggered, this, [this, menuFinger] { onCopyFinger(menuFinger()); });
    connect(remove, &QAction::triggered, this, [this, menuFinger] { onDeleteFinger(menuFinger()); });
}

// Returns the page's existing tab or builds one, so the load, save and window hooks can call it in
// any order without making a second tab. A null page gives null, and make lets a family supply its
// own subclass.
TerminalCardTab* TerminalCardTab::ofPage(QWidget* page, const TerminalCardTabSpec& spec, Factory make)
{
    if (!page)
        return nullptr;
    if (auto* tab = qobject_cast<TerminalCardTab*>(page->property(tabProperty(spec.cardPage)).value<QObject*>()))
        return tab;
    return make ? make(page, spec) : new TerminalCardTab(page, spec);
}

bool TerminalCardTab::moduleOn() const
{
    return vessar::integration::ModuleSwitch(vessar::session::state().workstation(), spec.modulePage);
}

// Meant to run once per family at start-up. The lambdas keep their own copies of the spec and the
// factory, so they do not depend on the caller's objects staying alive.
void TerminalCardTab::Register(const TerminalCardTabSpec& spec, Factory make)
{
    auto tabOf = [spec, make](QWidget* page) { return ofPage(page, spec, make); };
    const int cardPage = spec.cardPage;
    vessar::people::SetCardPageLoader(cardPage, [tabOf](QWidget* page, const QString& personId) {
        if (TerminalCardTab* tab = tabOf(page))
            tab->load(personId);
    });
    vessar::people::SetCardSaveContributor(cardPage, [tabOf](QWidget* page, vessar::people::PersonSave& save) {
        TerminalCardTab* tab = tabOf(page);
        // With the module off the family adds nothing to the save, although its tab was loaded
        // with the person.
        if (tab && tab->moduleOn())
            tab->contributeToSave(save);
    });
    // The receiver gets no page, so it finds its tab by card page. A tab destroyed in the meantime
    // reads as null and the photo is dropped.
    vessar::people::SetFramedPhotoReceiver(spec.framing, [cardPage](vessar::people::FramingTarget, const vessar::people::FramedPhoto& photo) {
        if (TerminalCardTab* tab = currentTab(cardPage))
            tab->takeFace(photo.face);
    });
    vessar::people::SetCaptureReceiver(spec.capture, [cardPage](vessar::people::CaptureTarget, const QImage&, const QImage& face) {
        if (TerminalCardTab* tab = currentTab(cardPage))
            tab->takeFace(face);
    });
    // The tab is built into every card of the window and shown while the module is on.
    const vessar::integration::ModulePage modulePage = spec.modulePage;
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [tabOf, cardPage, modulePage](QWidget* mainWindow) {
        const bool on = vessar::integration::ModuleSwitch(vessar::session::state().workstation(), modulePage);
        for (auto* pager : mainWindow->findChildren<QTabWidget*>(QStringLiteral("AdvOfficePager3"))) {
            // The tab is built even when the module is off; the switch decides just the visibility
            // set on the next line.
            tabOf(pager->widget(cardPage));
            pager->setTabVisible(cardPage, on);
        }
    });
}

void TerminalCardTab::load(const QString& personId)
{
    m_personId = personId;
    // The card loaded last receives framed and captured photos until another tab loads or starts a
    // photo action.
    currentTab(spec.cardPage) = this;
    // Cleared first, so a failed read leaves an empty tab rather than another person's data.
    m_face = QImage();
    faceChanged->setChecked(false);
    faceAccess->setChecked(false);
    // storedState keeps the access tick as it was read. Later comparisons with the box show
    // whether the operator changed it.
    faceAccess->setProperty("storedState", false);
    faceAccess->setEnabled(false);
    m_fingersChanged = false;
    if (fingerAccess) {
        fingerAccess->setChecked(false);
        fingerAccess->setProperty("storedState", false);
    }
    for (QString& t : m_templates)
        t.clear();
    if (!personId.isEmpty()) {
        // May throw on a database error, by which time the previous person's face, ticks and
        // templates are already gone from the members.
        const StoredBiometrics stored = ReadTerminalBiometrics(*spec.family, vessar::session::pFIBDatabase2(), personId);
        QImage face;
        // Stored bytes that do not decode count as no face, so the access box stays unticked and
        // disabled.
        if (!stored.face.isEmpty() && face.loadFromData(stored.face)) {
            m_face = face;
            faceAccess->setEnabled(true);
            faceAccess->setChecked(stored.faceAccess);
            faceAccess->setProperty("storedState", stored.faceAccess);
        }
        if (spec.fingers) {
            for (int i = 0; i < 10; ++i)
                m_templates[i] = stored.templates.value(i);
            fingerAccess->setChecked(stored.fingerAccess);
            fingerAccess->setProperty("storedState", stored.fingerAccess);
        }
    }
    showFace();
    if (spec.fingers)
        for (int n = 1; n <= 10; ++n)
            showSlot(n);
}

// Copies the state into the save and changes nothing in the tab, so the change flags stay raised
// until the next load().
void TerminalCardTab::contributeToSave(vessar::people::PersonSave& save) const
{
    vessar::people::FaceWrite face;
    face.family = spec.faceFamily;
    face.changed = faceChanged->isChecked();
    face.face = m_face;
    face.access = faceAccess->isChecked();
    face.accessAtLoad = faceAccess->property("storedState").toBool();
    // The save writes the families in the order Hikvision, Dahua, Tank, Uface.
    qsizetype at = 0;
    // Finds the place by the numeric value of the family, so the order rests on the enum's values.
    // With families 0 and 2 already present, family 1 stops at index 1 and goes between them.
    while (at < save.faces.size() && int(save.faces[at].family) < int(face.family))
        ++at;
    save.faces.insert(at, face);
    if (!spec.fingers)
        return;
    vessar::people::FingerWrite fingers;
    fingers.changed = m_fingersChanged;
    // Empty templates are added as well, so the position still tells the finger: entry 6 is finger
    // 7.
    for (const QString& t : m_templates)
        fingers.templates << t;
    fingers.access = fingerAccess->isChecked();
    fingers.accessAtLoad = fingerAccess->property("storedState").toBool();
    // The save has a single place for fingers, so a second family with spec.fingers would
    // overwrite the first.
    save.hikvisionFingers = fingers;
}

void TerminalCardTab::showFace()
{
    // The scaled picture goes to the label only; m_face keeps the size that will be saved.
    if (m_face.isNull())
        faceView->clear();
    else
        faceView->setPixmap(QPixmap::fromImage(m_face).scaled(faceView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    deleteButton->setEnabled(!m_face.isNull());
}

// Takes the finger number from 1 to 10 and does not check it, so callers must have done so and the
// slots must exist.
void TerminalCardTab::showSlot(int finger)
{
    QLabel* slot = fingerSlots[finger - 1];
    const bool taken = !m_templates[finger - 1].isEmpty();
    slot->setPixmap(fingerPicture(taken));
    slot->setProperty("taken", taken);
    slot->setToolTip(taken ? QStringLiteral("Палец %1: отпечаток есть").arg(finger) : QStringLiteral("Палец %1").arg(finger));
}

// The common entry for a new face from file, main photo, camera or terminal. A null image is
// ignored, so a source that yields nothing cannot erase the present face; deletion has its own
// method.
void TerminalCardTab::takeFace(const QImage& face)
{
    if (face.isNull())
        return;
    // Other sizes are brought to exactly 480 by 640 without keeping proportions: 960 by 1280 keeps
    // its shape, while 640 by 640 is made narrower and keeps its height.
    m_face = face.size() == QSize(kFaceWidth, kFaceHeight)
        ? face
        : face.scaled(kFaceWidth, kFaceHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    faceChanged->setChecked(true);
    // A face makes the access box available but does not tick it; that stays the operator's
    // choice.
    faceAccess->setEnabled(true);
    showFace();
}

// Capture, paste and delete all write through here, with an empty text meaning deletion. The text
// is stored as given, so callers check it first.
void TerminalCardTab::setTemplate(int finger, const QString& hex)
{
    if (!spec.fingers || finger < 1 || finger > 10)
        return;
    m_templates[finger - 1] = hex;
    m_fingersChanged = true;
    showSlot(finger);
}

QString TerminalCardTab::templateText(int finger) const
{
    return finger >= 1 && finger <= 10 ? m_templates[finger - 1] : QString();
}

bool TerminalCardTab::faceUnsaved() const
{
    // Ticking the access box and unticking it again counts as no change, but a replaced or deleted
    // face counts until the next load().
    return faceChanged->isChecked() || faceAccess->isChecked() != faceAccess->property("storedState").toBool();
}

// True needs both the tick and at least one template. A family without fingers has no check box
// and gives false.
bool TerminalCardTab::fingersForAccess() const
{
    if (!fingerAccess || !fingerAccess->isChecked())
        return false;
    for (const QString& t : m_templates)
        if (!t.isEmpty())
            return true;
    return false;
}

void TerminalCardTab::onFaceFromFile()
{
    const QString file = vessar::ui::openFileName(QStringLiteral("Открыть"), {}, QStringLiteral("Jpeg files (*.jpg)"), this);
    // An empty name means the operator cancelled, so nothing is reported; an unreadable picture
    // below gets a message.
    if (file.isEmpty())
        return;
    const QImage picture = QImageReader(file).read();
    if (picture.isNull()) {
        errorBox(QStringLiteral("Не удалось прочитать изображение \"%1\".").arg(file), this);
        return;
    }
    currentTab(spec.cardPage) = this;
    vessar::people::PhotoFramingDialog dialog(picture, vessar::session::state().photoSizeFactor(), window());
    dialog.target = spec.framing;
    // The framing window hands its result straight to this tab, and takeFace() sets the change
    // flag only when a face really arrives.
    dialog.receiver = [this](vessar::people::FramingTarget, const vessar::people::FramedPhoto& photo) { takeFace(photo.face); };
    runDialog(&dialog);
}

void TerminalCardTab::onFaceFromMainPhoto()
{
    QImage photo;
    try {
        const auto stored = vessar::people::ReadPhoto(vessar::session::pFIBDatabase2(), m_personId);
        // A person with no photo and one whose bytes do not decode both leave the image null and
        // get the same message below; a database error is reported apart.
        if (!stored.bytes.isEmpty())
            photo.loadFromData(stored.bytes);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "main photo not read:" << e.message();
        errorBox(vessar::db::OperatorDbErrorText(e, QStringLiteral("Фотография не прочитана")), this);
        return;
    }
    if (photo.isNull()) {
        errorBox(QStringLiteral("Основная фотография отсутствует"), this);
        return;
    }
    takeFace(photo);
}

void TerminalCardTab::onFaceFromCamera()
{
    // One camera window is shared by the tabs of every family. It belongs to the window that first
    // opened it; when that window is destroyed the pointer turns null and the next call makes a
    // new one.
    static QPointer<vessar::people::VideoCaptureDialog> dialog;
    if (!dialog)
        dialog = new vessar::people::VideoCaptureDialog(window());
    // The shared window has no link to this tab, so both the current tab and the target must be
    // set before each run; the receiver from Register() relies on them.
    currentTab(spec.cardPage) = this;
    dialog->target = spec.capture;
    runDialog(dialog);
}

// Made on first use and then kept. Reuse works because runCapture() calls prepare(), which clears
// the earlier photo.
TerminalCaptureDialog* TerminalCardTab::faceDialog()
{
    if (!m_faceDialog) {
        m_faceDialog = new TerminalCaptureDialog(TerminalCaptureDialog::Kind::Face, window());
        m_faceDialog->usePhoto = [this](const QImage& photo) { takeFace(photo); };
    }
    return m_faceDialog;
}

TerminalCaptureDialog* TerminalCardTab::fingerDialog()
{
    if (!m_fingerDialog)
        m_fingerDialog = new TerminalCaptureDialog(TerminalCaptureDialog::Kind::Finger, window());
    return m_fingerDialog;
}

void TerminalCardTab::onFaceFromTerminal()
{
    // The result code is not needed here, because the photo has already come through usePhoto when
    // the dialog returns.
    runCapture(faceDialog());
}

void TerminalCardTab::onDeleteFace()
{
    if (m_face.isNull())
        return;
    m_face = QImage();
    // Marks the removal as a change, so the save gets changed together with a null face. Access is
    // cleared too, since the box is available only with a face.
    faceChanged->setChecked(true);
    faceAccess->setChecked(false);
    faceAccess->setEnabled(false);
    showFace();
}

void TerminalCardTab::onFingerClicked(int finger) { onFingerFromTerminal(finger); }

void TerminalCardTab::onFingerMenu(int finger, const QPoint& globalPos)
{
    if (!fingerMenu)
        return;
    fingerMenu->setProperty(kFingerProperty, finger);
    const bool taken = !templateText(finger).isEmpty();
    // Copying (N87) and deleting (N86) need a template, so they are greyed out for an empty
    // finger; the other two actions stay available.
    for (QAction* a : fingerMenu->actions())
        if (a->objectName() == QLatin1String("N87") || a->objectName() == QLatin1String("N86"))
            a->setEnabled(taken);
    // popup() returns at once, before a choice is made, which is why the finger number was left on
    // the menu above.
    fingerMenu->popup(globalPos);
}

void TerminalCardTab::onFingerFromTerminal(int finger)
{
    if (!spec.fingers || finger < 1 || finger > 10)
        return;
    TerminalCaptureDialog* d = fingerDialog();
    // Set before runCapture(), because prepare() uses it to choose the arrow and onStart() to
    // build the command.
    d->finger = finger;
    // prepare() has emptied templateText, so a text found here comes from this run and not from
    // another finger.
    if (runCapture(d) && !d->templateText.isEmpty())
        setTemplate(finger, d->templateText);
}

// False covers both a failed terminal list, already reported here, and a dialog the operator
// closed; callers need no message of their own.
bool TerminalCardTab::runCapture(TerminalCaptureDialog* d)
{
    try {
        d->prepare();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcBiometrics) << "terminal list not read:" << e.message();
        errorBox(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список терминалов не прочитан")), this);
        return false;
    }
    // Called only after prepare() has succeeded, so the dialog never opens on a list that could
    // not be read.
    return runDialog(d) == QDialog::Accepted;
}

void TerminalCardTab::onPasteFinger(int finger)
{
    if (!spec.fingers)
        return;
    const auto text = vessar::ui::inputText(QStringLiteral("Загрузить отпечаток"), QString(), QString(), 0, this);
    // No value means the operator cancelled. An empty text that was confirmed still goes to the
    // check below.
    if (!text)
        return;
    const PastedTemplate pasted = CheckPastedTemplate(*text);
    if (!pasted.refusal.isEmpty()) {
        vessar::ui::message(pasted.refusal, QStringLiteral("Загрузить отпечаток"), vessar::ui::Icon::Warning,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    // Stores the form returned by the check, not the raw text the operator pasted.
    setTemplate(finger, pasted.hex);
}

void TerminalCardTab::onCopyFinger(int finger)
{
    const QString t = templateText(finger);
    if (t.isEmpty())
        return;
    // Shows the template in an input box, from which it can be copied. The returned text is
    // ignored, so edits there do not alter the finger.
    vessar::ui::inputText(QStringLiteral("Fingerprint"), QString(), t, 0, this);
}

void TerminalCardTab::onDeleteFinger(int finger)
{
    // Skipping an empty finger keeps m_fingersChanged from being raised when there is nothing to
    // delete.
    if (templateText(finger).isEmpty())
        return;
    setTemplate(finger, QString());
}

void TerminalCardTab::onSync()
{
    if (!moduleOn())
        return;
    if (faceUnsaved()) {
        vessar::ui::message(QStringLiteral("Необходимо сохранить изменения перед началом синхронизации"), QStringLiteral("Внимание"),
                            vessar::ui::Icon::Warning, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return;
    }
    // A page without a registered function yields an empty one, which is reported instead of being
    // called.
    const TerminalPersonSync sync = personSyncs().value(spec.cardPage);
    if (!sync) {
        errorBox(QStringLiteral("Синхронизация с терминалами недоступна в этой сборке программы."), this);
        return;
    }
    sync(this, m_personId);
}

bool TerminalCardTab::eventFilter(QObject* watched, QEvent* event)
{
    // An object without the property reads as 0 and falls through to the base class. For a slot,
    // true marks the event as handled, so the label does not process it again.
    const int finger = watched->property(kFingerProperty).toInt();
    if (finger >= 1 && finger <= 10) {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onFingerClicked(finger);
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            onFingerMenu(finger, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vessar::biometrics
