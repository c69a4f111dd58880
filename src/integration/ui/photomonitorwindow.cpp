/*
 * Runs the photo monitor window: a grid of cells, each of which can be bound to one controller,
 * showing who passed there. A passage fills its cell at once with the default picture and the
 * texts, while the photo and the time inside are read through separate connection threads. Their
 * answers come back queued to the window and are dropped if the cell has moved on, which serial
 * numbers and the person on show decide. Menus choose the number of cells, the extra line, the
 * font and the bindings, and the whole arrangement can be taken out as a layout and applied again.
 */
#include "integration/ui/photomonitorwindow.h"

#include "platform/ui/windows.h"

#include "devices/controllers.h"
#include "integration/log.h"
#include "integration/ui/photocell.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/text/network.h"
#include "platform/threadhandover.h"
#include "session/connectionthread.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/settings.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace vessar::integration {

using vessar::monitoring::PhotoMonitorEvent;
using vessar::monitoring::PhotoMonitorLayout;


PhotoMonitorWindow::PhotoMonitorWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Фотомонитор"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    menuBar = new QMenuBar(this);
    v->setMenuBar(menuBar);
    area = new QWidget(this);
    v->addWidget(area, 1);
    resizeLock = new QCheckBox(this);
    resizeLock->setObjectName(QStringLiteral("CheckBox1"));
    // While this is checked, resizeEvent leaves the cells at the size and place rebuildCells gave
    // them.
    resizeLock->setChecked(true);
    resizeLock->hide();

    viewMenu = menuBar->addMenu(QStringLiteral("Вид"));
    QMenu* counts = viewMenu->addMenu(QStringLiteral("Количество ячеек"));
    countGroup = new QActionGroup(this);
    for (int n : kCellCounts) {
        QAction* a = counts->addAction(QString::number(n));
        a->setCheckable(true);
        a->setData(n);
        countGroup->addAction(a);
        // triggered comes from a choice in the menu and not from setChecked, so rebuildCells can
        // tick these actions without calling itself again.
        connect(a, &QAction::triggered, this, [this, n] { rebuildCells(n); });
    }
    QMenu* extra = viewMenu->addMenu(QStringLiteral("Дополнительно выводить"));
    extraGroup = new QActionGroup(this);
    const QStringList props = vessar::session::state().propCaptions();
    // value() gives an empty string past the end of the list, so fewer than four property captions
    // leave blank entries here instead of failing.
    const QList<std::pair<int, QString>> kinds{
        {0, QStringLiteral("не выводить")},      {1, QStringLiteral("Табельный номер")},
        {2, QStringLiteral("Должность")},        {3, QStringLiteral("Подразделение")},
        {4, props.value(0)},                     {5, props.value(1)},
        {6, props.value(2)},                     {7, props.value(3)},
        {8, QStringLiteral("Наименование контроллера")}, {9, QStringLiteral("Время внутри")},
        {99, QStringLiteral("Время загрузки (Отладка)")}};
    for (const auto& [kind, text] : kinds) {
        QAction* a = extra->addAction(text);
        a->setCheckable(true);
        a->setData(kind);
        extraGroup->addAction(a);
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const int k = kind;
        connect(a, &QAction::triggered, this, [this, k] { setExtraLine(k); });
    }
    QMenu* fonts = viewMenu->addMenu(QStringLiteral("Шрифт"));
    auto* fontGroup = new QActionGroup(this);
    autoFontAction = fonts->addAction(QStringLiteral("Авто"));
    chooseFontAction = fonts->addAction(QStringLiteral("Выбрать"));
    for (QAction* a : {autoFontAction, chooseFontAction}) {
        a->setCheckable(true);
        fontGroup->addAction(a);
    }
    autoFontAction->setChecked(true);
    connect(autoFontAction, &QAction::triggered, this, [this] { onAutoFont(); });
    connect(chooseFontAction, &QAction::triggered, this, [this] { onChooseFont(); });
    proportionsAction = viewMenu->addAction(QStringLiteral("Сохранять пропорции фото"));
    proportionsAction->setCheckable(true);
    connect(proportionsAction, &QAction::triggered, this, [this](bool on) { setKeepProportions(on); });

    cellMenu = new QMenu(this);
    QMenu* choose = cellMenu->addMenu(QStringLiteral("Выбрать контроллер"));
    // Filled at each opening, because the bindings it depends on change while the window lives.
    // The empty hint asks for the top level.
    connect(choose, &QMenu::aboutToShow, this, [this, choose] { fillControllerMenu(choose, QString()); });
    freeAction = cellMenu->addAction(QStringLiteral("Освободить ячейку"));
    connect(freeAction, &QAction::triggered, this, [this] { freeCell(m_menuCell); });

    // Must be read before rebuildCells, which sets the timer of each new cell from it.
    m_seconds = PhotoMonitorSeconds(vessar::session::Settings::text(vessar::session::SettingKey::PhotoMonTime));
    m_captionTimer = new QTimer(this);
    m_captionTimer->setInterval(1000);
    connect(m_captionTimer, &QTimer::timeout, this, [this] { updateCaption(); });
    move(20, 20);
    setExtraLine(0);
    // Comes last because it needs the menu bar, the cell area, the count actions and the seconds
    // prepared above.
    rebuildCells(1);
}

// The photo thread goes first and waits for the reads queued: none answers a window that is gone.
PhotoMonitorWindow::~PhotoMonitorWindow()
{
    m_photos.reset();
    m_entries.reset();
}

// Makes the cells anew, so bindings, photos and texts are lost; whoever wants bindings kept must
// bind again afterwards, as applyLayout does. A count that is not among the choices becomes 1.
void PhotoMonitorWindow::rebuildCells(int count)
{
    if (CellCountChoice(count) < 0)
        count = 1;
    // Deleting a cell also deletes its timer, a child of it. Answers still on their way hold only
    // the index, and a new cell in that place shows "none", so they do not match it.
    qDeleteAll(m_cells);
    m_cells.clear();
    m_bound.clear();
    m_count = count;
    for (QAction* a : countGroup->actions())
        a->setChecked(a->data().toInt() == count);
    for (int i = 0; i < count; ++i) {
        auto* c = new PhotoCell(i, area);
        c->setKeepProportions(m_keep);
        // Only the interval is set here, 5 seconds giving 5000 ms; ShowEventInCell starts the
        // timer.
        c->timer()->setInterval(m_seconds * 1000);
        connect(c->timer(), &QTimer::timeout, this, [this, i] { onCellTimer(i); });
        c->installEventFilter(this);
        c->setGeometry(CellRect(i, count));
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        c->show();
        m_cells << c;
    }
    // At least as wide as its caption with the clock, which the title bar shows whole then.
    const int captionWidth = vessar::ui::CaptionWidth(this, QStringLiteral("Фотомонитор  [00:00:00]"));
    // Only the width can grow, as the other height is 0: an area of 320x240 with a caption 400
    // wide becomes 400x240.
    const QSize areaSize = CellAreaSize(count).expandedTo(QSize(captionWidth, 0));
    const QSize extra(0, menuBar->sizeHint().height());
    setMinimumSize(areaSize + extra);
    resize(areaSize + extra);
    applyFonts();
}

// Fits the cells to the present area and derives the bands from the cell height. With an area 480
// high and two rows, h is 240, the bottom band 31 and the top band 19; the automatic font is then
// 9 points.
void PhotoMonitorWindow::layoutCells()
{
    const CellGrid g = CellGridFor(m_count);
    const int w = int(std::lround(double(area->width()) / g.cols));
    const int h = int(std::lround(double(area->height()) / g.rows));
    for (PhotoCell* c : m_cells) {
        c->setGeometry(CellRect(c->index(), m_count, w, h));
        c->setBandHeights(int(std::lround(0.13 * h)), int(std::lround(0.08 * h)));
    }
    // Must follow the new band heights, since the automatic font size is taken from the top band.
    applyFonts();
}

void PhotoMonitorWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!resizeLock->isChecked())
        layoutCells();
}

void PhotoMonitorWindow::applyFonts()
{
    for (PhotoCell* c : m_cells) {
        if (m_autoFont) {
            QFont f = font();
            // setPointSize needs a value above zero, but a band of one pixel would round 0.45 down
            // to 0.
            f.setPointSize(qMax(1, int(std::lround(0.45 * c->topBandHeight()))));
            c->setBandFont(f, Qt::black);
        } else {
            c->setBandFont(m_chosenFont, m_chosenColour);
        }
    }
}

void PhotoMonitorWindow::onAutoFont()
{
    m_autoFont = true;
    autoFontAction->setChecked(true);
    applyFonts();
}

void PhotoMonitorWindow::onChooseFont()
{
    const auto chosen = vessar::ui::chooseFont(QStringLiteral("Шрифт"),
                                               {m_autoFont ? font() : m_chosenFont, m_chosenColour}, this);
    // The click has already ticked "Выбрать", so after a cancelled dialog the tick goes back to
    // the mode still in force.
    if (!chosen) {
        (m_autoFont ? autoFontAction : chooseFontAction)->setChecked(true);
        return;
    }
    m_autoFont = false;
    m_chosenFont = chosen->font;
    m_chosenColour = chosen->colour.isValid() ? chosen->colour : QColor(Qt::black);
    chooseFontAction->setChecked(true);
    applyFonts();
}

// Takes effect from the next passage on; the bands already shown are not rewritten. Answers under
// way are also checked against it when they arrive.
void PhotoMonitorWindow::setExtraLine(int kind)
{
    m_extra = kind;
    for (QAction* a : extraGroup->actions())
        a->setChecked(a->data().toInt() == kind);
}

void PhotoMonitorWindow::setKeepProportions(bool on)
{
    m_keep = on;
    proportionsAction->setChecked(on);
    for (PhotoCell* c : m_cells)
        c->setKeepProportions(on);
}

bool PhotoMonitorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        if (auto* c = qobject_cast<PhotoCell*>(watched)) {
            // Stored before the menu opens, because popup() returns at once and the actions for
            // binding and freeing read the cell index only when they are chosen.
            m_menuCell = c->index();
            cellMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QVector<CellMenuItem> PhotoMonitorWindow::controllerMenuItems(const QString& sectionHint)
{
    const auto& s = vessar::session::state();
    return CellMenuItems(vessar::session::pFIBDatabase1(), sectionHint, m_bound, s.workstation().AllowedDevices,
                         s.operatorType(), s.workstation().ObserverDeviceLists);
}

void PhotoMonitorWindow::fillControllerMenu(QMenu* menu, const QString& sectionHint)
{
    menu->clear();
    QVector<CellMenuItem> items;
    try {
        items = controllerMenuItems(sectionHint);
    } catch (const vessar::db::DbError& e) {
        // After a database error the menu stays empty, and the next opening tries again.
        qCWarning(lcIntegration) << "photo monitor menu:" << e.message();
        return;
    }
    for (const CellMenuItem& it : items) {
        if (it.section) {
            if (it.submenu) {
                QMenu* sub = menu->addMenu(it.caption);
                const QString hint = it.id;
                // Each nested section is read only when it is opened, by this same method with the
                // hint of that section.
                connect(sub, &QMenu::aboutToShow, this, [this, sub, hint] { fillControllerMenu(sub, hint); });
            } else {
                menu->addAction(it.caption);
            }
            continue;
        }
        QAction* a = menu->addAction(it.caption);
        a->setEnabled(it.enabled);
        const QString id = it.id, caption = it.caption;
        connect(a, &QAction::triggered, this, [this, id, caption] { bindCell(m_menuCell, id, caption); });
    }
}

void PhotoMonitorWindow::bindCell(int index, const QString& id, const QString& caption)
{
    PhotoCell* c = cell(index);
    // A controller may occupy one cell at most. The brackets keep ids apart: "[12]" is not found
    // inside "[123]", though 12 alone would be.
    if (!c || m_bound.contains(QLatin1Char('[') + id + QLatin1Char(']')))
        return;
    // The controller the cell had before becomes free for other cells.
    if (!c->boundId().isEmpty())
        m_bound.remove(QLatin1Char('[') + c->boundId() + QLatin1Char(']'));
    m_bound += QLatin1Char('[') + id + QLatin1Char(']');
    c->bind(id, caption);
}

void PhotoMonitorWindow::freeCell(int index)
{
    PhotoCell* c = cell(index);
    if (!c)
        return;
    m_bound.remove(QLatin1Char('[') + c->boundId() + QLatin1Char(']'));
    c->unbind();
}

int PhotoMonitorWindow::cellForController(const QString& id) const
{
    // Unbound cells are passed over, so an empty id finds nothing instead of the first free cell.
    for (PhotoCell* c : m_cells)
        if (!c->boundId().isEmpty() && c->boundId() == id)
            return c->index();
    return -1;
}

void PhotoMonitorWindow::closeConnections()
{
    if (m_photos)
        m_photos->closeLater();
    if (m_entries)
        m_entries->closeLater();
}

void PhotoMonitorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    closeConnections(); // connected anew at the first read of this showing
    // Has to be cleared before readPhoto, which copies it to decide whether the default picture is
    // read.
    m_defaultRead = false;
    m_default = QImage();
    // Index -1 stands for no cell: the request only brings the default picture, which photoRead
    // stores before it looks for a cell.
    readPhoto(-1, QString(), false);
    updateCaption();
    m_captionTimer->start();
}

void PhotoMonitorWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_captionTimer->stop();
    closeConnections();
}

void PhotoMonitorWindow::updateCaption()
{
    setWindowTitle(QStringLiteral("Фотомонитор  [") + (m_clockText ? m_clockText() : QString()) + QLatin1Char(']'));
}

// Queues one photo read and returns at once; the answer goes to photoRead. The serial marks the
// latest request of the cell, so that older answers can be told apart.
void PhotoMonitorWindow::readPhoto(int index, const QString& person, bool hasPhoto)
{
    if (!m_photos) {
        m_photos = std::make_unique<vessar::session::ConnectionThread>(&vessar::session::ImageConnectionParams,
                                                                        QStringLiteral("photomonitor"));
        m_cellReads.fill(0, kMaxCells);
        m_readStarted.resize(kMaxCells);
    }
    const quint64 serial = ++m_readSerial;
    if (index >= 0 && index < kMaxCells) {
        m_cellReads[index] = serial;
        m_readStarted[index].start();
    }
    ++m_photosReading;
    PhotoMonitorWindow* target = this;
    // 0 means there is no photo to read, whether the card has none or the person id is not a
    // number; the default picture is then used.
    const qint64 userId = hasPhoto ? person.toLongLong() : 0;
    const bool needDefault = !m_defaultRead; // read once each time the window is shown
    // Runs on the connection thread, so it works on copies and uses the window only as the target
    // of the queued answer.
    m_photos->post([target, index, serial, person, userId, needDefault](vessar::db::Session& image) {
        QImage photo;
        bool isDefault = false;
        auto answer = [&] {
            vessar::platform::RunQueuedOn(target, [target, index, serial, person, photo, isDefault] {
                target->photoRead(index, serial, person, photo, isDefault);
            });
        };
        try {
            if (userId != 0) {
                const QByteArray bytes = ReadPhoto(image, userId);
                photo = QImage::fromData(bytes);
                if (!bytes.isEmpty() && photo.isNull())
                    qCWarning(lcIntegration) << "photo of" << person << "is not a picture";
            }
            // Whatever became of the person's photo, the cell shows this person now: never the
            // previous person's photo under the new name.
            if (photo.isNull()) {
                isDefault = true;
                // If the window already has the default picture, the answer carries an empty image
                // with isDefault set, and photoRead puts in m_default.
                if (needDefault)
                    photo = QImage::fromData(ReadPhoto(image, 0));
            }
        } catch (const vessar::db::DbError&) {
            // The answer has to go out before the rethrow, or m_photosReading would never come
            // down for this request.
            answer(); // no picture; the thread logs the error and connects anew
            throw;
        }
        answer();
    });
}

// Works like readPhoto, but over the main connection and with serials of its own per cell, so a
// photo request and an entry request do not cancel each other.
void PhotoMonitorWindow::readTimeInside(int index, const PhotoMonitorEvent& ev)
{
    if (!m_entries) {
        m_entries = std::make_unique<vessar::session::ConnectionThread>(&vessar::session::MainConnectionParams,
                                                                         QStringLiteral("photomonitor entries"));
        m_entryReads.fill(0, kMaxCells);
    }
    const quint64 serial = ++m_readSerial;
    m_entryReads[index] = serial;
    ++m_entriesReading;
    // The time inside runs up to the exit passage being shown.
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    PhotoMonitorWindow* target = this;
    const QString person = ev.card.id, dvs = ev.dvs;
    // The moment was taken before queuing, so waiting in the queue does not lengthen the time
    // inside.
    m_entries->post([target, index, serial, person, dvs, now](vessar::db::Session& db) {
        std::optional<QString> text; // none after an error: the top line stays as it was
        auto answer = [&] {
            vessar::platform::RunQueuedOn(target, [target, index, serial, person, text] {
                target->timeInsideRead(index, serial, person, text);
            });
        };
        try {
            const auto entry = LastEntryAt(db, dvs, person);
            // An entry at 09:00 and an exit at 17:30 give 30600 seconds. No entry found still
            // yields a text, unlike an error, which leaves it unset.
            text = TimeInsideText(entry ? std::optional<qint64>(entry->secsTo(now)) : std::nullopt);
        } catch (const vessar::db::DbError&) {
            answer(); // the thread logs the error and connects anew
            throw;
        }
        answer();
    });
}

void PhotoMonitorWindow::timeInsideRead(int index, quint64 serial, const QString& person, const std::optional<QString>& text)
{
    // Counted down before any check, so a dropped answer also ends its request.
    --m_entriesReading;
    PhotoCell* c = cell(index);
    // A later exit in the cell, another person or the cell cleared or made anew: the answer is old.
    if (!text || !c || m_entryReads.value(index) != serial || c->shownPerson() != person || m_extra != ExtraTimeInside)
        return;
    c->setTopText(*text);
}

void PhotoMonitorWindow::photoRead(int index, quint64 serial, const QString& person, const QImage& photo, bool isDefault)
{
    --m_photosReading;
    // Kept even when the cell has moved on, since the default picture serves all cells.
    if (isDefault && !photo.isNull()) {
        m_default = photo;
        m_defaultRead = true;
    }
    PhotoCell* c = cell(index);
    // The person alone is not enough: if A, B and A again pass in one cell, the first answer for A
    // names the right person but has an old serial.
    if (!c || m_cellReads.value(index) != serial || c->shownPerson() != person)
        return;
    c->showPhoto(isDefault ? m_default : photo, person);
    // Measured from the request in readPhoto, so the wait in the queue is included.
    if (m_extra == ExtraLoadTime)
        c->setTopText(QString::number(m_readStarted[index].elapsed()) + QStringLiteral(" мс"));
}

void PhotoMonitorWindow::onCellTimer(int index)
{
    PhotoCell* c = cell(index);
    if (!c)
        return;
    // This also resets the person to "none", so the same person passing again gets a new photo
    // read and a new showing time.
    c->hidePhoto();
    // The timer repeats, so without this it would fire again at every interval.
    c->timer()->stop();
}

void PhotoMonitorWindow::ShowEventInCell(int index, const PhotoMonitorEvent& ev)
{
    PhotoCell* c = cell(index);
    if (!c)
        return;
    QElapsedTimer started;
    started.start();
    bool reading = false;
    // Another passage of the person on show keeps the photo and the running timer; only the texts
    // are renewed.
    if (ev.card.id != c->shownPerson()) {
        // The default picture until the person's photo is read.
        c->showPhoto(m_default, ev.card.id);
        c->timer()->stop();
        c->timer()->start();
        readPhoto(index, ev.card.id, ev.card.pht);
        reading = true;
    }
    // The line already there stays when ExtraLineText has nothing to give, for instance until a
    // queued answer replaces it.
    QString top = c->topText();
    if (const auto text = ExtraLineText(m_extra, ev.card, c->caption()))
        top = *text;
    c->setBands(BottomBandText(ev.timeText, ev.readerText, ev.card), top, ev.refusal);
    if (m_extra == ExtraTimeInside && IsExitPassage(ev.readerText, ev.code))
        readTimeInside(index, ev);
    // With a photo to read, the load time comes with it.
    if (m_extra == ExtraLoadTime && !reading)
        c->setTopText(QString::number(started.elapsed()) + QStringLiteral(" мс"));
}

PhotoMonitorLayout PhotoMonitorWindow::layoutState() const
{
    PhotoMonitorLayout l;
    l.width = width();
    l.height = height();
    // A maximized window is written as position 0, 0, which applyLayout takes as the sign to
    // maximize.
    l.top = isMaximized() ? 0 : y();
    l.left = isMaximized() ? 0 : x();
    l.cellChoice = CellCountChoice(m_count);
    l.extraLine = m_extra;
    l.keepProportions = m_keep;
    // Places beyond the present number of cells are written empty, so no old ids remain in them.
    for (int i = 0; i < kMaxCells; ++i)
        l.cells[size_t(i)] = i < m_cells.size() ? m_cells[i]->boundId() : QString();
    return l;
}

void PhotoMonitorWindow::applyLayout(const PhotoMonitorLayout& l)
{
    // Keeps the index inside the table: -1 becomes the first choice, and one too large the last.
    const int choice = qBound(0, l.cellChoice, int(std::size(kCellCounts)) - 1);
    // Must come before the bindings, which it would otherwise wipe out.
    rebuildCells(kCellCounts[choice]);
    setExtraLine(l.extraLine);
    setKeepProportions(l.keepProportions);
    for (int i = 0; i < m_count; ++i) {
        const QString id = l.cells[size_t(i)];
        if (id.isEmpty() || id == QLatin1String("000000000000"))
            continue;
        try {
            const auto name = vessar::devices::ControllerName(vessar::session::pFIBDatabase1(), id);
            // A controller whose name is not found leaves its cell unbound.
            if (name)
                bindCell(i, id, *name + QStringLiteral(" (") + vessar::text::FormatMac(id) + QLatin1Char(')'));
        } catch (const vessar::db::DbError& e) {
            // Caught inside the loop, so an error with one controller does not keep the remaining
            // cells from being bound.
            qCWarning(lcIntegration) << "photo monitor layout:" << e.message();
        }
    }
    // A layout without a size keeps the one rebuildCells set, and resize() cannot go below the
    // minimum set there.
    if (l.width > 0 && l.height > 0)
        resize(l.width, l.height);
    if (l.top == 0 && l.left == 0 && l.width > 0)
        showMaximized();
    else if (l.width > 0)
        move(l.left, l.top);
}

} // namespace vessar::integration
