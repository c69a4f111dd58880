/*
 * Builds the tab's three camera groups, fills them from a controller's newest binding and writes
 * them back as a new one. showBinding stores the controller in m_dvs and its type in m_vtype,
 * reloads the camera choices and then sets the widgets; onApply relies on those two fields and
 * reads the same widgets in reverse. The cameras travel as id text in the combo boxes, the event
 * kinds as masks, and the closing delay as seconds with 0 for none. Database errors are logged and
 * shown to the operator in both directions.
 */
#include "video/ui/camerabindingtab.h"

#include "devices/planservice.h"
#include "devices/ui/devicepropertypager.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "video/log.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::video {

namespace {

const QString kNone = QStringLiteral("не назначена");

// Whatever is not Trassir is taken as Linia here and throughout the tab.
bool moduleOn(VideoSystem s)
{
    const auto& ws = vessar::session::state().workstation();
    return s == VideoSystem::Trassir ? ws.ModuleTrassir : ws.ModuleLinia;
}

} // namespace

// The groups differ in content: kinds exists for indexes 0 and 1, breakIn for index 2, and the
// pointer a group lacks stays null from the initializer of readers. Loops over kinds must
// therefore stop at 2.
CameraBindingTab::CameraBindingTab(VideoSystem system, QWidget* parent) : QWidget(parent), m_system(system)
{
    const bool trassir = system == VideoSystem::Trassir;
    setObjectName(trassir ? QStringLiteral("trassirBindingTab") : QStringLiteral("liniaBindingTab"));
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    const QString titles[3] = {QStringLiteral(" Считыватель №1 (Вход) "), QStringLiteral(" Считыватель №2 (Выход) "),
                               QStringLiteral(" Общая ")};
    for (int i = 0; i < 3; ++i) {
        Reader& r = readers[i];
        r.panel = new QGroupBox(titles[i], this);
        auto* g = new QGridLayout(r.panel);
        g->addWidget(new QLabel(QStringLiteral("Камера:"), r.panel), 0, 0);
        r.camera = new QComboBox(r.panel);
        // Ids are kept as item data in text form, "0" meaning no camera; selectCamera searches for
        // the same text form.
        r.camera->addItem(kNone, QStringLiteral("0"));
        g->addWidget(r.camera, 0, 1, 1, 3);
        // Counts grid rows below the camera box. Readers use row 1 for the label and 2 for the
        // list, the common group row 1 for the check box and 2 for the stretch, so the closing
        // controls land in row 3 in all three.
        int next = 1;
        if (i < 2) {
            g->addWidget(new QLabel(QStringLiteral("Открывать окно на событие:"), r.panel), next++, 0, 1, 4);
            r.kinds = new QListWidget(r.panel);
            for (const QString& k : BindingEventKinds()) {
                auto* item = new QListWidgetItem(k, r.kinds);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            g->addWidget(r.kinds, next++, 0, 1, 4);
        } else {
            r.breakIn = new QCheckBox(QStringLiteral("Открывать окно на событие \"взлом\""), r.panel);
            g->addWidget(r.breakIn, next++, 0, 1, 4);
            g->setRowStretch(next++, 1);
        }
        r.closeBox = new QCheckBox(QStringLiteral("Закрывать окно через"), r.panel);
        r.closeSeconds = new QSpinBox(r.panel);
        r.closeSeconds->setRange(1, 600);
        r.closeSeconds->setValue(5);
        // Matches the unticked box at the start, since toggled fires on a change and not for the
        // initial state.
        r.closeSeconds->setEnabled(false);
        g->addWidget(r.closeBox, next, 0, 1, 2);
        g->addWidget(r.closeSeconds, next, 2);
        g->addWidget(new QLabel(QStringLiteral("сек."), r.panel), next, 3);
        QSpinBox* seconds = r.closeSeconds;
        connect(r.closeBox, &QCheckBox::toggled, seconds, &QSpinBox::setEnabled);
        row->addWidget(r.panel, 1);
    }
    lay->addLayout(row, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    applyButton = new QPushButton(QStringLiteral("Применить"), this);
    applyButton->setObjectName(trassir ? QStringLiteral("AdvGlowButton212") : QStringLiteral("AdvGlowButton173"));
    buttons->addWidget(applyButton);
    lay->addLayout(buttons);
    connect(applyButton, &QPushButton::clicked, this, &CameraBindingTab::onApply);
}

// Refilling drops the current selection, so a caller has to select the cameras afterwards, as
// showBinding does.
void CameraBindingTab::setCameraChoices(const vessar::devices::ChoiceList& cameras)
{
    // The device table's lists begin with "не назначена" and its "0" already.
    for (Reader& r : readers) {
        r.camera->clear();
        // value(0) of an empty list is an empty string, so a list without cameras also gets the
        // "not assigned" entry, and index 0 has that meaning in each case.
        if (cameras.ids.value(0) != QLatin1String("0"))
            r.camera->addItem(kNone, QStringLiteral("0"));
        for (int i = 0; i < cameras.names.size(); ++i)
            r.camera->addItem(cameras.names.at(i), cameras.ids.value(i));
    }
}

// Climbs the parent chain and takes the lists of the first DevicePropertyPager found, which saves
// a database read per controller; without such a parent the read may throw DbError, caught in
// showBinding.
vessar::devices::ChoiceList CameraBindingTab::cameraChoices()
{
    // The lists the device table filled; a tab outside the controller pages reads them itself.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* pager = qobject_cast<vessar::devices::DevicePropertyPager*>(w))
            return m_system == VideoSystem::Trassir ? pager->trassirCameras : pager->liniaCameras;
    auto& db = vessar::session::pFIBDatabase1();
    return m_system == VideoSystem::Trassir ? vessar::devices::LoadTrassirCameraList(db)
                                            : vessar::devices::LoadLiniaCameraList(db);
}

void CameraBindingTab::selectCamera(QComboBox* box, qint64 id)
{
    // Id 0 and an id missing from the list, such as a camera deleted since, both end at index 0,
    // "not assigned". Applying the tab then stores 0 for that reader.
    const int at = id == 0 ? -1 : box->findData(QString::number(id));
    box->setCurrentIndex(at > 0 ? at : 0);
}

// Text that is no number, or no current item, converts to 0, the same value as "not assigned".
qint64 CameraBindingTab::chosenCamera(QComboBox* box) const { return box->currentData().toString().toLongLong(); }

// Zero or less unticks the box and puts 5 in the disabled field as the suggestion for the next
// tick. A positive value is held to the spin box's range of 1 to 600.
void CameraBindingTab::setCloseSeconds(Reader& r, int seconds)
{
    r.closeBox->setChecked(seconds > 0);
    r.closeSeconds->setValue(seconds > 0 ? seconds : 5);
    r.closeSeconds->setEnabled(seconds > 0);
}

// Reverse of setCloseSeconds: an unticked box gives 0 whatever number the disabled field still
// shows.
int CameraBindingTab::closeSecondsOf(const Reader& r) const { return r.closeBox->isChecked() ? r.closeSeconds->value() : 0; }

void CameraBindingTab::showBinding(const QString& dvs)
{
    // With the module off the tab keeps its earlier controller and contents untouched.
    if (!moduleOn(m_system))
        return;
    // Ticks are cleared before the empty-controller exit, so those of the previous controller do
    // not linger.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < readers[i].kinds->count(); ++k)
            readers[i].kinds->item(k)->setCheckState(Qt::Unchecked);
    m_dvs = dvs;
    const bool any = !dvs.isEmpty();
    for (Reader& r : readers)
        r.panel->setEnabled(any);
    // Disabled without a controller; onApply checks m_dvs as well, since it is public and can be
    // called directly.
    applyButton->setEnabled(any);
    if (!any) {
        for (Reader& r : readers)
            r.camera->setCurrentIndex(0);
        return;
    }
    try {
        // Must precede the selectCamera calls below, which look ids up in the refilled boxes.
        setCameraChoices(cameraChoices());
        auto& db = vessar::session::pFIBDatabase1();
        const ControllerKind kind = LoadControllerKind(db, dvs);
        // Kept for onApply, which decides by it whether a binding may be written.
        m_vtype = kind.vtype.trimmed();
        // The flag swaps the entry and exit titles alone; readers[0] remains reader 1 with rd1 and
        // rd1w in either case.
        const bool entry = kind.vor.trimmed() == QLatin1String("1");
        readers[0].panel->setTitle(entry ? QStringLiteral(" Считыватель №1 (Вход) ") : QStringLiteral(" Считыватель №1 (Выход) "));
        readers[1].panel->setTitle(entry ? QStringLiteral(" Считыватель №2 (Выход) ") : QStringLiteral(" Считыватель №2 (Вход) "));
        // A controller without a stored binding is shown with the values of a default
        // CameraBinding.
        const CameraBinding b = LoadNewestBinding(db, m_system, dvs).value_or(CameraBinding{});
        selectCamera(readers[0].camera, b.rd1);
        selectCamera(readers[1].camera, b.rd2);
        selectCamera(readers[2].camera, b.alr);
        const QString masks[2] = {b.rd1w, b.rd2w};
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < readers[i].kinds->count(); ++k)
                readers[i].kinds->item(k)->setCheckState(MaskHas(masks[i], k + 1) ? Qt::Checked : Qt::Unchecked);
        readers[2].breakIn->setChecked(b.alrw == QLatin1String("1"));
        setCloseSeconds(readers[0], b.cwtc1);
        setCloseSeconds(readers[1], b.cwtc2);
        setCloseSeconds(readers[2], b.cwtca);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcVideo) << "camera binding of" << dvs << "not read:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Привязка камер к контроллеру не прочитана")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical);
    }
}

void CameraBindingTab::onApply()
{
    // Type "9" gets no binding, and the click ends without a message.
    if (m_dvs.isEmpty() || m_vtype == QLatin1String("9"))
        return;
    CameraBinding b;
    b.rd1 = chosenCamera(readers[0].camera);
    b.rd2 = chosenCamera(readers[1].camera);
    b.alr = chosenCamera(readers[2].camera);
    for (int i = 0; i < 2; ++i) {
        // One flag per list row in the order of BindingEventKinds; showBinding depends on that
        // order when it turns the mask back into ticks.
        QVector<bool> ticks;
        for (int k = 0; k < readers[i].kinds->count(); ++k)
            ticks << (readers[i].kinds->item(k)->checkState() == Qt::Checked);
        (i == 0 ? b.rd1w : b.rd2w) = BindingMask(ticks);
    }
    b.alrw = readers[2].breakIn->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    b.cwtc1 = closeSecondsOf(readers[0]);
    b.cwtc2 = closeSecondsOf(readers[1]);
    b.cwtca = closeSecondsOf(readers[2]);
    try {
        InsertBinding(vessar::session::pFIBDatabase1(), m_system, m_dvs, b);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcVideo) << "camera binding of" << m_dvs << "not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Изменения не сохранены")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical);
        // Leaves before the reload and the success message, with the operator's choices still on
        // the tab for another try.
        return;
    }
    // Live pop-ups choose their camera from the plan objects in memory, so without this reload
    // they would go on using the previous binding.
    vessar::devices::ReloadPlanObjects(window());
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены"),
                        m_system == VideoSystem::Trassir ? QStringLiteral("СВН Trassir") : QStringLiteral("СВН Линия"),
                        vessar::ui::Icon::Information);
}

} // namespace vessar::video
