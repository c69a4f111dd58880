#include "people/ui/personcardview.h"
#include "platform/db/operatorerror.h"

#include "people/log.h"
#include "people/peopleservice.h"
#include "people/guests.h"
#include "people/persondelete.h"
#include "people/photoprocessing.h"
#include "people/ui/cardpictureactions.h"
#include "people/ui/guestbatchdialog.h"
#include "people/ui/persondeletedialog.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/vehiclepickerwindow.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "platform/text/texts.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "printing/departmentcolors.h"
#include "printing/passperson.h"
#include "printing/ui/passprintdialog.h"
#include "printing/ui/passprintpage.h"
#include "printing/ui/peoplelistprint.h"
#include "printing/ui/personcarddialog.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "session/workerwait.h"
#include "mainwindow/mainwindowcreation.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/ui/menubar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::people {

namespace {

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
const PageSpec kPages[PersonCardView::PageCount] = {
    {" Cвойства пользователя ", 0}, {" Фото ", 1}, {"Доступ", 11}, {" Доступ №2 ", 0}, {" Печать пропуска ", 4},
    {" События ", 0}, {" График для отчетов ", 5}, {" Документ ", 6}, {" Рассылка уведомлений ", 7},
    {" Показать расписание ", 0}, {" Отпечатки пальцев ", 9}, {" Автотранспорт ", 10}, {" Доступ №1 ", 0},
    {"Hikvision", 12}, {"Dahua", 13}, {"Uface", 14}, {"Tank", 15},
};

const char kCardProperty[] = "personCardView";
// The card of the users section (one per section panel); the new-person guard asks it.
QPointer<PersonCardView> s_current;
const char kPasswordMask[] = "********";

QLineEdit* hiddenEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setVisible(false);
    return e;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setMaxLength(maxLength);
    return e;
}

void showPicture(QLabel* view, const QByteArray& bytes)
{
    QImage img;
    if (bytes.isEmpty() || !img.loadFromData(bytes)) {
        view->clear();
        if (!bytes.isEmpty())
            vessar::ui::error(QStringLiteral("Не удалось прочитать изображение."), view);
        return;
    }
    view->setPixmap(QPixmap::fromImage(img).scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The edit panel's row of buttons (the layout holding the save button).
QBoxLayout* buttonRow(const UserCardHost& host)
{
    if (auto* outer = host.panel->layout())
        for (int i = 0; i < outer->count(); ++i)
            if (auto* box = qobject_cast<QBoxLayout*>(outer->itemAt(i)->layout()); box && box->indexOf(host.saveButton) >= 0)
                return box;
    return nullptr;
}

vessar::db::Session& mainDb()
{
    return vessar::session::pFIBDatabase1();
}
vessar::db::Session& imageDb()
{
    return vessar::session::pFIBDatabase2();
}

} // namespace

void SetCardPageLoader(int pageIndex, CardPageLoader loader)
{
    pageLoaders().insert(pageIndex, std::move(loader));
}

void SetCardSaveContributor(int pageIndex, CardSaveContributor contributor)
{
    saveContributors().insert(pageIndex, std::move(contributor));
}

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
    s_current = this;
    cloneButton = new QPushButton(QStringLiteral("Клонировать пользователя"), host.panel);
    cloneButton->setObjectName(QStringLiteral("AdvGlowButton123"));
    cloneButton->setVisible(vessar::session::state().workstation().TarvelpromMode);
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
    for (const CardExtension& extend : cardExtensions())
        extend(*this, host.pager->widget(PageProperties));
}

std::vector<CardExtension>& cardExtensions()
{
    static std::vector<CardExtension> list;
    return list;
}

void AddCardExtension(CardExtension extension) { cardExtensions().push_back(std::move(extension)); }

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

void PersonCardView::buildPages()
{
    QTabWidget* pager = m_host.pager;
    for (int i = 0; i < PageCount; ++i) {
        auto* page = new QWidget(pager);
        page->setObjectName(QStringLiteral("AdvOfficePage%1").arg(i));
        pager->addTab(page, QString::fromUtf8(kPages[i].caption));
        if (kPages[i].mark) {
            marks[i] = new QCheckBox(m_host.panel);
            marks[i]->setObjectName(QStringLiteral("user_%1_show").arg(kPages[i].mark));
            marks[i]->setVisible(false);
        }
    }
    buildPropertiesPage(pager->widget(PageProperties));

    // Photo.
    {
        auto* page = pager->widget(PagePhoto);
        auto* v = new QVBoxLayout(page);
        photoView = new QLabel(page);
        photoView->setObjectName(QStringLiteral("Image4"));
        photoView->setFixedSize(180, 240);
        photoView->setFrameShape(QFrame::Box);
        photoView->setAlignment(Qt::AlignCenter);
        ownPhoto = hiddenEdit(page, "Edit29");
        auto* buttons = new QHBoxLayout;
        auto button = [&](const char* name, const char* text) {
            auto* b = new QPushButton(QString::fromUtf8(text), page);
            b->setObjectName(QString::fromUtf8(name));
            b->setEnabled(false);
            buttons->addWidget(b);
            return b;
        };
        photoDelete = button("AdvGlowButton18", "Удалить фотографию");
        photoRotate = button("AdvGlowButton95", "Повернуть на 90°");
        photoSave = button("AdvGlowButton19", "Сохранить в файл");
        buttons->addStretch(1);
        v->addWidget(photoView);
        v->addLayout(buttons);
        v->addStretch(1);
        connect(photoDelete, &QPushButton::clicked, this, [this] {
            const PhotoState def = ReadPhoto(imageDb(), QStringLiteral("0"));
            setPhoto({def.bytes, false});
            m_photoChanged = true;
        });
    }
    // Accesses: the grid is filled by the access page's loader.
    {
        auto* page = pager->widget(PageAccess);
        auto* v = new QVBoxLayout(page);
        accessGrid = new vessar::ui::StringGrid(page);
        accessGrid->setObjectName(QStringLiteral("AdvStringGrid36"));
        // Hidden: 4 the scheme lines, 5 the lines as loaded, 6 and 7 the key and control key numbers.
        accessGrid->SetHeaders({QStringLiteral("№"), QStringLiteral("Ключ"), QStringLiteral("Контрольный ключ"),
                                QStringLiteral("СД"), QString(), QString(), QString(), QString()});
        for (int c = 4; c <= 7; ++c)
            accessGrid->HideColumn(c);
        accessDigest = hiddenEdit(page, "Edit117");
        v->addWidget(accessGrid, 1);
    }
    // Pass print.
    {
        auto* page = pager->widget(PagePass);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        passPage = new vessar::printing::PassPrintPage(page);
        v->addWidget(passPage);
        // The pass print window for the person of the current table row.
        passWindowButton = new QPushButton(QStringLiteral("Напечатать пропуск на выбраного пользователя"), page);
        passWindowButton->setObjectName(QStringLiteral("AdvGlowButton70"));
        v->addWidget(passWindowButton, 0, Qt::AlignLeft);
        printPasses = [](const QList<QStringList>& rows, QWidget* parent) {
            vessar::printing::PassPrintDialog::printRows(vessar::printing::PassSource::PeopleTable, rows, parent);
        };
        connect(passWindowButton, &QPushButton::clicked, this, [this] {
            if (!m_row.isEmpty() && printPasses)
                printPasses({m_row}, m_host.panel);
        });
    }
    // Events.
    {
        auto* page = pager->widget(PageEvents);
        auto* v = new QVBoxLayout(page);
        eventsButton = new QPushButton(QStringLiteral("Показать 10 последних событий"), page);
        eventsButton->setObjectName(QStringLiteral("AdvGlowButton94"));
        events = new vessar::ui::StringGrid(page);
        events->setObjectName(QStringLiteral("AdvStringGrid19"));
        events->SetHeaders({QStringLiteral("Время"), QStringLiteral("Контроллер"), QStringLiteral("Событие"),
                            QStringLiteral("Считыватель"), QStringLiteral("Ключ")});
        const int widths[] = {140, 220, 280, 120, 170};
        for (int c = 0; c < 5; ++c)
            events->setColumnWidth(c, widths[c]);
        v->addWidget(eventsButton, 0, Qt::AlignLeft);
        v->addWidget(events, 1);
        connect(eventsButton, &QPushButton::clicked, this, [this] { showLastEvents(); });
    }
    // Report schedule.
    {
        auto* page = pager->widget(PageReportSchedule);
        auto* f = new QFormLayout(page);
        reportSchedule = new QComboBox(page);
        reportSchedule->setObjectName(QStringLiteral("ComboBox21"));
        f->addRow(QStringLiteral("График для отчетов:"), reportSchedule);
    }
    // Document.
    {
        auto* page = pager->widget(PageDocument);
        auto* v = new QVBoxLayout(page);
        documentView = new QLabel(page);
        documentView->setObjectName(QStringLiteral("ImageEnView1"));
        documentView->setMinimumSize(300, 200);
        documentView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        v->addWidget(documentView, 1);
    }
    // Mailing.
    {
        auto* page = pager->widget(PageMailing);
        auto* f = new QFormLayout(page);
        mailingAddresses = new QPlainTextEdit(page);
        mailingAddresses->setObjectName(QStringLiteral("Memo5"));
        mailingUntil = new QDateEdit(page);
        mailingUntil->setObjectName(QStringLiteral("DateTimePicker9"));
        mailingUntil->setCalendarPopup(true);
        mailingUntil->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        mailingExcluded = new QCheckBox(QStringLiteral("Исключить из рассылки"), page);
        mailingExcluded->setObjectName(QStringLiteral("CheckBox57"));
        mailingMenuButton = new QToolButton(page);
        mailingMenuButton->setObjectName(QStringLiteral("AdvGlowButton163"));
        mailingMenuButton->setText(QStringLiteral("..."));
        auto* menu = new QMenu(mailingMenuButton);
        menu->setObjectName(QStringLiteral("PopupMenu4"));
        const char* items[] = {"сегодня", "завтра", "конец месяца", "+ 1 день", "+ 5 дней", "+ 10 дней", "+ неделя", "+ месяц"};
        for (int i = 0; i < 8; ++i)
            menu->addAction(QString::fromUtf8(items[i]), this, [this, i] { setMailingDate(i); });
        connect(mailingMenuButton, &QToolButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
        auto* dateRow = new QHBoxLayout;
        dateRow->addWidget(mailingUntil);
        dateRow->addWidget(mailingMenuButton);
        dateRow->addStretch(1);
        f->addRow(QStringLiteral("Адреса рассылки (телефоны / e-mail):"), mailingAddresses);
        f->addRow(QStringLiteral("Действительна до (включительно):"), dateRow);
        f->addRow(QString(), mailingExcluded);
    }
    // Smartec fingerprints: which fingers are enrolled; enrolment itself is the reader's page.
    {
        auto* page = pager->widget(PageFingerprints);
        auto* g = new QGridLayout(page);
        for (int i = 0; i < 2; ++i)
            fingerSlots[i] = hiddenEdit(page, i == 0 ? "fingerprint1" : "fingerprint2");
        for (int i = 0; i < 10; ++i) {
            fingerPictures[i] = new QLabel(page);
            fingerPictures[i]->setObjectName(QStringLiteral("fingerprint_%1").arg(i));
            fingerPictures[i]->setFixedSize(48, 64);
            fingerPictures[i]->setFrameShape(QFrame::Box);
            fingerPictures[i]->setAlignment(Qt::AlignCenter);
            g->addWidget(fingerPictures[i], 0, i);
        }
        g->setRowStretch(1, 1);
        g->setColumnStretch(10, 1);
        showSmartecFingers({});
    }
    // Vehicles.
    {
        auto* page = pager->widget(PageVehicles);
        auto* v = new QVBoxLayout(page);
        vehicles = new vessar::ui::StringGrid(page);
        vehicles->setObjectName(QStringLiteral("AdvStringGrid23"));
        vehicles->SetHeaders({QStringLiteral("Госномер"), QStringLiteral("Марка, модель"), QStringLiteral("Цвет"),
                              QStringLiteral("Тип ТС"), QStringLiteral("Примечание"), QStringLiteral("id")});
        vehicles->setColumnHidden(5, true);
        auto* bar = new QHBoxLayout;
        auto* bind = new QToolButton(page);
        bind->setObjectName(QStringLiteral("AdvToolBarButton85"));
        bind->setText(QStringLiteral("Закрепить"));
        bind->setToolTip(QStringLiteral("Закрепить автотранспорт за пользователем"));
        auto* unbind = new QToolButton(page);
        unbind->setObjectName(QStringLiteral("AdvToolBarButton86"));
        unbind->setText(QStringLiteral("Открепить"));
        unbind->setToolTip(QStringLiteral("Открепить выбранный автотранспорт от пользователя"));
        bar->addWidget(bind);
        bar->addWidget(unbind);
        bar->addStretch(1);
        v->addLayout(bar);
        v->addWidget(vehicles, 1);
        connect(bind, &QToolButton::clicked, this, &PersonCardView::onBindVehicle);
        connect(unbind, &QToolButton::clicked, this, &PersonCardView::onUnbindVehicle);
    }
}

void PersonCardView::buildPropertiesPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    idField = hiddenEdit(page, "Edit5");
    tabNumber = edit(page, "Edit11", 50);
    surname = edit(page, "Edit12", 250);
    firstName = edit(page, "Edit13", 250);
    patronymic = edit(page, "Edit14", 250);
    position = new QComboBox(page);
    position->setObjectName(QStringLiteral("ComboBox1"));
    department = edit(page, "UnitAdvEditBtn2", 32767);
    department->setReadOnly(true);
    departmentButton = new QToolButton(page);
    departmentButton->setObjectName(QStringLiteral("UnitAdvEditBtn2Button"));
    departmentButton->setText(QStringLiteral("..."));
    departmentButton->setEnabled(static_cast<bool>(departmentPicker()));
    connect(departmentButton, &QToolButton::clicked, this, [this] { onDepartmentButton(); });
    departmentId = hiddenEdit(page, "Edit55");
    const QStringList captions = PropertyCaptions();
    for (int i = 0; i < 4; ++i) {
        props[i] = edit(page, QStringLiteral("Edit%1").arg(36 + i).toUtf8().constData(), 254);
        propLabels[i] = new QLabel(captions.value(i, QStringLiteral("Свойство #%1").arg(i + 1)) + QLatin1Char(':'), page);
    }
    userType = new QComboBox(page);
    userType->setObjectName(QStringLiteral("ComboBox19"));
    userType->addItems({QStringLiteral("сотрудник"), QStringLiteral("гость")});
    webLogin = edit(page, "Edit92", 100);
    webPassword = edit(page, "Edit93", 100);
    webPassword->setEchoMode(QLineEdit::Password);
    connect(webPassword, &QLineEdit::textChanged, this, [this](const QString& t) { onPasswordEdited(t); });
    storedDigest = hiddenEdit(page, "Edit94");
    balance = new QDoubleSpinBox(page);
    balance->setObjectName(QStringLiteral("RxCalcEdit1"));
    balance->setRange(-1e12, 1e12);
    balance->setDecimals(2);
    phone = edit(page, "Edit107", 20);
    email = edit(page, "Edit108", 50);

    int r = 0;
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

bool PersonCardView::pageLoaded(int index) const
{
    return marks[index] && marks[index]->isChecked();
}

void PersonCardView::fillPositions(const QString& selectedId)
{
    position->clear();
    for (const Position& p : ReadPositions(mainDb()))
        position->addItem(p.name, p.id);
    position->setCurrentIndex(selectedId.isEmpty() ? -1 : position->findData(selectedId));
}

void PersonCardView::resetPhoto()
{
    // Each person starts from an empty photo page, so nothing of the previous person stays.
    photoView->clear();
    photoView->setText(QStringLiteral("Нет фотографии"));
    ownPhoto->clear();
    m_photoBytes.clear();
    m_photoChanged = false;
    photoDelete->setEnabled(false);
    photoRotate->setEnabled(false);
    photoSave->setEnabled(false);
}

void PersonCardView::takePhoto(const QImage& fullSize)
{
    m_photoBytes = EncodeJpeg(fullSize);
    m_photoChanged = true;
    ownPhoto->setText(QStringLiteral("1"));
    photoView->setPixmap(QPixmap::fromImage(StretchBitmap(fullSize, photoView->size())));
    photoDelete->setEnabled(true);
    photoRotate->setEnabled(true);
    photoSave->setEnabled(true);
}

void PersonCardView::takeDocument(const QByteArray& jpeg)
{
    m_document = jpeg;
    showPicture(documentView, m_document);
}

void PersonCardView::setPhoto(const PhotoState& photo)
{
    m_photoBytes = photo.bytes;
    ownPhoto->setText(photo.bytes.isEmpty() && !photo.own ? QString() : (photo.own ? QStringLiteral("1") : QStringLiteral("0")));
    photoDelete->setEnabled(photo.own);
    photoRotate->setEnabled(photo.own);
    photoSave->setEnabled(photo.own);
    showPicture(photoView, photo.bytes);
    if (photoView->pixmap().isNull())
        photoView->setText(QStringLiteral("Нет фотографии"));
}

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
    for (QCheckBox* m : marks)
        if (m)
            m->setChecked(false);
    documentView->clear();
    m_document.clear();
    events->Clear();
    resetPhoto();
    // The day view of the schedule page starts empty for every person.
    if (const auto loader = pageLoaders().value(PageTimetable))
        loader(m_host.pager->widget(PageTimetable), id);
    m_oldSurname = row.value(ColSurname);
    m_oldFirstName = row.value(ColFirstName);
    m_host.caption->setText(m_oldSurname + QLatin1Char(' ') + m_oldFirstName);
    m_host.pager->setEnabled(true);
    m_host.saveButton->setEnabled(true);
    m_host.deleteButton->setEnabled(true);
    m_host.cardButton->setEnabled(true);
    m_loadingPassword = true;
    webPassword->clear();

    idField->setText(id);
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
    webPassword->setText(!row.value(ColWebLogin).isEmpty() && !row.value(ColWebPass).isEmpty()
                             ? QString::fromLatin1(kPasswordMask)
                             : QString());
    m_loadingPassword = false;
    balance->setValue(row.value(ColBalance).toDouble());
    phone->setText(row.value(ColPhone));
    email->setText(row.value(ColEmail));
    const bool lockGuest = vessar::session::state().workstation().TarvelpromMode && guest == 1;
    userType->setEnabled(!lockGuest);
    tabNumber->setEnabled(!lockGuest);

    try {
        fillPositions(row.value(ColPositionId));
        const auto& ws = vessar::session::state().workstation();
        if (!dopEdits.isEmpty()) {
            const auto values = ReadDopValues(mainDb(), id, ws.UserDopNumbers);
            for (int i = 0; i < dopEdits.size(); ++i)
                dopEdits[i]->setText(values.value(ws.UserDopNumbers.value(i)));
        }
        department->setText(row.value(ColDepartment));
        departmentId->setText(row.value(ColDepartmentId));
        const int current = m_host.pager->currentIndex();
        m_inCardLoad = true;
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
    if (index < 0 || !m_host.pager->isEnabled())
        return;
    if (index == PageEvents) {
        events->Clear();
        return;
    }
    if (m_adding && index == PageAccess) {
        // Once per new card: a second showing keeps the accesses the operator added meanwhile.
        if (marks[PageAccess]->isChecked())
            return;
        marks[PageAccess]->setChecked(true);
        if (const auto loader = pageLoaders().value(PageAccess))
            loader(m_host.pager->widget(PageAccess), QString());
        return;
    }
    if (m_adding)
        return;
    try {
        loadPage(index);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "card page load failed:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось загрузить страницу карточки")), m_host.panel);
    }
}

void PersonCardView::loadPage(int index)
{
    if (m_personId.isEmpty() || (marks[index] && marks[index]->isChecked()))
        return;
    if (!marks[index] && index != PageAccess)
        return;
    m_pageLoads[index] += 1;
    switch (index) {
    case PagePhoto:
        setPhoto(ReadPhoto(imageDb(), m_personId));
        break;
    case PageReportSchedule: {
        fillReportSchedules();
        const auto chosen = ReadPersonReportSchedule(mainDb(), m_personId);
        const int at = chosen ? reportSchedule->findData(*chosen) : 0;
        reportSchedule->setCurrentIndex(at < 0 ? 0 : at);
        break;
    }
    case PageDocument:
        m_document = ReadDocument(imageDb(), m_personId);
        showPicture(documentView, m_document);
        break;
    case PageMailing: {
        const Mailing m = ReadMailing(mainDb(), m_personId, today());
        mailingAddresses->setPlainText(m.addresses);
        mailingExcluded->setChecked(m.excluded);
        mailingUntil->setDate(m.until);
        break;
    }
    case PageFingerprints:
        showSmartecFingers(ReadSmartecFingers(mainDb(), m_personId));
        // the fingerprint readers' enrolment and sync
        if (const auto loader = pageLoaders().value(index))
            loader(m_host.pager->widget(index), m_personId);
        break;
    case PageVehicles:
        vehicles->Clear();
        for (const VehicleRow& v : ReadPersonVehicles(mainDb(), m_personId))
            vehicles->AddRow({v.number, v.model, v.color, v.type, v.note, v.id});
        break;
    case PagePass: {
        using vessar::printing::PersonGrid;
        const auto person = vessar::printing::PassPersonFromRow(m_row, PersonGrid::PeopleTable);
        const auto colors = vessar::printing::LoadDepartmentColors(mainDb());
        // Within a card load the page shown keeps its settings: only the colour and the preview follow.
        if (m_inCardLoad && m_passReady) {
            passPage->selectPerson(person, colors);
        } else {
            passPage->resetShown();
            passPage->loadForPerson(person, colors);
            m_passReady = true;
        }
        break;
    }
    case PageAccess:
        accessGrid->Clear();
        if (const auto loader = pageLoaders().value(index))
            loader(m_host.pager->widget(index), m_personId);
        accessDigest->setText(AccessGridDigest(accessGridRows()));
        break;
    default:
        if (const auto loader = pageLoaders().value(index))
            loader(m_host.pager->widget(index), m_personId);
        break;
    }
    if (marks[index])
        marks[index]->setChecked(true);
}

void PersonCardView::showSmartecFingers(const QVector<SmartecFinger>& fingers)
{
    for (int i = 0; i < 10; ++i) {
        fingerPictures[i]->setText(QStringLiteral("—"));
        fingerPictures[i]->setProperty("enrolled", false);
    }
    for (int i = 0; i < 2; ++i) {
        const SmartecFinger fp = fingers.value(i);
        fingerSlots[i]->setText(fp.templ);
        fingerSlots[i]->setProperty("finger", fp.templ.isEmpty() ? -1 : fp.finger);
        if (!fp.templ.isEmpty() && fp.finger >= 0 && fp.finger < 10) {
            fingerPictures[fp.finger]->setText(QStringLiteral("✔"));
            fingerPictures[fp.finger]->setProperty("enrolled", true);
        }
    }
}

AccessGrid PersonCardView::accessGridRows() const
{
    AccessGrid g;
    g.year1 = accessGrid->property("year1").toInt();
    g.year2 = accessGrid->property("year2").toInt();
    g.wiegandView = vessar::session::state().workstation().WiegandKeyView;
    for (int r = 1; r <= accessGrid->DataRowCount(); ++r)
        g.rows.push_back({accessGrid->Cells(1, r), accessGrid->Cells(2, r), accessGrid->Cells(3, r), accessGrid->Cells(4, r),
                          accessGrid->Cells(5, r), accessGrid->CellItalic(1, r), accessGrid->Cells(6, r),
                          accessGrid->Cells(7, r)});
    return g;
}

void PersonCardView::showLastEvents()
{
    vessar::ui::WaitCursor wait;
    events->Clear();
    if (m_personId.isEmpty())
        return;
    try {
        const auto rows = ReadLastEvents(mainDb(), m_personId.toLongLong(),
                                         vessar::session::state().workstation().WiegandKeyView);
        for (const EventRow& e : rows)
            events->AddRow({e.time, e.controller, e.event, e.reader, e.key});
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "last events not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать события")), m_host.panel);
    }
}

void PersonCardView::clearCard()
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

void PersonCardView::onDepartmentButton()
{
    const auto& pick = departmentPicker();
    if (!pick)
        return;
    const qint64 preselected = m_adding ? 0 : departmentId->text().toLongLong();
    if (const auto chosen = pick(m_host.panel, preselected)) {
        department->setText(chosen->name);
        departmentId->setText(QString::number(chosen->id));
    }
}

void PersonCardView::onPasswordEdited(const QString& text)
{
    if (!m_loadingPassword && text != QLatin1String(kPasswordMask))
        storedDigest->clear();
}

void PersonCardView::setMailingDate(int item)
{
    const QDate now = today();
    QDate d = mailingUntil->date();
    if (item >= 3 && !d.isValid())
        d = now;
    switch (item) {
    case 0: d = now; break;
    case 1: d = now.addDays(1); break;
    case 2: d = QDate(d.year(), d.month(), d.daysInMonth()); break;
    case 3: d = d.addDays(1); break;
    case 4: d = d.addDays(5); break;
    case 5: d = d.addDays(10); break;
    case 6: d = d.addDays(7); break;
    case 7: d = d.addMonths(1); break;
    default: return;
    }
    mailingUntil->setDate(d);
}

void PersonCardView::startNewPerson(bool guest)
{
    m_personId.clear();
    m_adding = true;
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
            section->setCardMark(-1);
            if (!section->editPanelOpen()) {
                section->editPanelButton->setChecked(true);
                section->onEditPanelButton();
                section->cardTimer()->stop(); // the new person's card is not a row's card
            }
            break;
        }
    userType->setEnabled(false);
    for (int p : {PageTimetable, PagePass, PageEvents, PageHikvision, PageDahua, PageUface})
        m_host.pager->setTabEnabled(p, false);
    m_host.pager->setEnabled(true);
    m_host.pager->setCurrentIndex(PageProperties);
    surname->setFocus();
    m_host.saveButton->setEnabled(true);
    m_host.saveButton->setText(QStringLiteral("Добавить"));
    clearCard();
    for (QCheckBox* m : marks)
        if (m)
            m->setChecked(false);
    userType->setCurrentIndex(guest ? 1 : 0);
    m_host.caption->setText(guest ? QStringLiteral("Добавление нового гостя") : QStringLiteral("Добавление нового сотрудника"));
    m_host.pager->setTabEnabled(PageReportSchedule, !guest);
    if (vessar::session::state().workstation().TarvelpromMode)
        tabNumber->setEnabled(!guest);
    try {
        fillPositions(QString());
        fillReportSchedules();
        reportSchedule->setCurrentIndex(0);
        if (!guest)
            if (const auto def = ReadDefaultReportSchedule(mainDb()); def && reportSchedule->findData(*def) >= 0)
                reportSchedule->setCurrentIndex(reportSchedule->findData(*def));
        resetPhoto();
        const PhotoState def = ReadPhoto(imageDb(), QStringLiteral("0"));
        if (!def.bytes.isEmpty())
            setPhoto({def.bytes, false});
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "new person card not prepared:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось подготовить карточку")), m_host.panel);
    }
    documentView->clear();
    m_document.clear();
    vehicles->Clear();
    accessGrid->Clear();
    accessDigest->clear();
    // The access page's scheme side waits for the new card's first access.
    if (QWidget* page = m_host.pager->widget(PageAccess)) {
        if (auto* schemes = page->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid37"))) {
            schemes->Clear();
            schemes->setEnabled(false);
        }
        for (const char* name : {"AdvToolBarButton91", "AdvToolBarButton92", "AdvToolBarButton94"})
            if (auto* b = page->findChild<QWidget*>(QLatin1String(name)))
                b->setEnabled(false);
        for (const char* name : {"AdvToolBarButton91", "AdvToolBarButton92"}) // their hints name the access
            if (auto* b = page->findChild<QWidget*>(QLatin1String(name)))
                b->setToolTip(QString());
    }
    showSmartecFingers({});
    mailingAddresses->clear();
    mailingUntil->setDate(today());
    mailingExcluded->setChecked(false);
    setSurroundingsEnabled(false);
    m_host.deleteButton->setVisible(false);
    cancelButton->setVisible(true);
}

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

void PersonCardView::showField(CardField field)
{
    QWidget* target = nullptr;
    switch (field) {
    case CardField::None: return;
    case CardField::Surname: target = surname; break;
    case CardField::Department: target = department; break;
    case CardField::Position: target = position; break;
    case CardField::TabNumber: target = tabNumber; break;
    case CardField::WebLogin: target = webLogin; break;
    }
    for (int i = 0; i < m_host.pager->count(); ++i)
        if (m_host.pager->widget(i)->isAncestorOf(target)) {
            m_host.pager->setCurrentIndex(i);
            break;
        }
    target->setFocus(Qt::OtherFocusReason);
}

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
    PersonFields& f = s.fields;
    f.tabNumber = tabNumber->text();
    f.surname = surname->text();
    f.firstName = firstName->text();
    f.patronymic = patronymic->text();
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
    // Control characters go from the fields too, as the operator sees what is stored.
    for (QLineEdit* e : {tabNumber, surname, firstName, patronymic, props[0], props[1], props[2], props[3], phone, email, webLogin})
        e->setText(vessar::text::StripControlChars(e->text()));
    if (m_adding || pageLoaded(PageMailing))
        s.mailing = Mailing{mailingExcluded->isChecked(), mailingAddresses->toPlainText(), mailingUntil->date()};
    if (m_adding || pageLoaded(PageReportSchedule)) {
        s.reportSchedule = reportSchedule->currentIndex() > 0 ? reportSchedule->currentData().toString() : QStringLiteral("0");
        s.reportScheduleYear = reportSchedule->currentText().mid(1, 4).toInt();
    }
    if (m_adding || pageLoaded(PagePhoto)) {
        s.photo = PhotoState{m_photoBytes, ownPhoto->text() == QLatin1String("1")};
        s.photoChanged = m_photoChanged;
    }
    if (m_adding || pageLoaded(PageDocument))
        s.document = m_document;
    if (ws.ModuleSmartec && (m_adding || pageLoaded(PageFingerprints))) {
        QVector<SmartecFinger> fps;
        for (QLineEdit* slot : fingerSlots)
            fps.push_back({slot->text(), slot->property("finger").toInt()});
        s.smartecFingers = fps;
    }
    if (!m_adding && pageLoaded(PageVehicles)) {
        QStringList ids;
        for (int r = 1; r <= vehicles->DataRowCount(); ++r)
            ids << vehicles->Cells(5, r);
        s.vehicleIds = ids;
    }
    if (!m_adding)
        for (int p : {PageHikvision, PageDahua, PageTank, PageUface})
            if (const auto c = saveContributors().value(p); c && pageLoaded(p))
                c(m_host.pager->widget(p), s);
    const AccessGrid grid = accessGridRows();
    if (m_adding ? !grid.rows.isEmpty() : pageLoaded(PageAccess) && AccessGridDigest(grid) != accessDigest->text())
        s.accesses = grid;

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
    const bool wasAdding = m_adding;
    const SaveOutcome out = SavePerson(mainDb(), imageDb(), s, env);
    if (!out.error.isEmpty()) {
        // The refused field is shown first, so the message is read next to it.
        showField(out.refusedField);
        vessar::ui::message(out.error, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, m_host.panel);
    }
    if (!out.saved && out.personId.isEmpty())
        return;
    if (wasAdding)
        leaveAddingMode();
    else if (m_host.pager->currentIndex() != PagePass && marks[PagePass])
        marks[PagePass]->setChecked(false);
    else if (m_host.pager->currentIndex() == PagePass) {
        // The pass on view follows the saved fields.
        passPage->previewTimer()->setInterval(50);
        passPage->previewTimer()->start();
    }
    for (QWidget* w = m_host.panel; w; w = w->parentWidget())
        if (auto* section = qobject_cast<UsersSectionPanel*>(w)) {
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
    const bool yes = confirmDelete ? confirmDelete(dialog) : dialog->exec() == QDialog::Accepted;
    if (!yes)
        return;

    const DeleteEnvironment env = CurrentDeleteEnvironment();
    const DeleteRequest request{id, ArchiveChoice(ws.DeleteArchiveMode, dialog->archive->isChecked()),
                                row.value(ColSurname) + QLatin1Char(' ') + row.value(ColFirstName)};
    const vessar::db::ConnectionParams mainParams = vessar::session::MainConnectionParams();
    const vessar::db::ConnectionParams imageParams = vessar::session::ImageConnectionParams();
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
        vessar::ui::message(out.error, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, m_host.panel);
        return;
    }
    clearCard();
    auto* grid = table->grid();
    const int at = table->selectedRow();
    section->setCardMark(-1);
    if (at < grid->DataRowCount())
        table->jumpTo(grid->Cells(ColId, at + 1));
    else if (grid->DataRowCount() <= 1)
        table->loadFirstPage();
    else
        table->jumpTo(grid->Cells(ColId, at - 1));
    if (!out.unconfirmed.isEmpty()) {
        QStringList names;
        for (const TerminalAddress& t : out.unconfirmed)
            names << t.ip + QLatin1Char(':') + t.port;
        vessar::ui::message(QStringLiteral("Терминалы не подтвердили удаление пользователя: ") + names.join(QStringLiteral(", ")),
                            QStringLiteral("Удалить пользователя"), vessar::ui::Icon::Warning, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, m_host.panel);
    }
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

void PersonCardView::printPersonCard()
{
    if (m_adding || m_personId.isEmpty())
        return;
    vessar::printing::PersonCardDialog::open(vessar::printing::CardSource::Register, m_personId.toLongLong(), m_host.panel);
}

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
        fillReportSchedules();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "report schedules not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать графики для отчетов")), m_host.panel);
    }
}

void PersonCardView::fillReportSchedules()
{
    reportSchedule->clear();
    for (const ReportSchedule& s : ReadReportSchedules(mainDb()))
        reportSchedule->addItem(s.text, s.id);
}

void PersonCardView::onBindVehicle()
{
    // The picker is kept between openings; the links are stored by the card's save.
    static QPointer<VehiclePickerWindow> picker;
    if (!picker)
        picker = new VehiclePickerWindow(m_host.panel ? m_host.panel->window() : nullptr);
    picker->target = vehicles;
    picker->fill();
    if (runVehiclePicker)
        runVehiclePicker(picker);
    else
        picker->exec();
}

void PersonCardView::onUnbindVehicle()
{
    const int row = vehicles->Row();
    if (row >= 1 && row <= vehicles->DataRowCount())
        vehicles->RemoveRows(row);
}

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
        section->table()->loadFirstPage();
    });
    SetUsersToolbarAction(QStringLiteral("printTableButton"), [](QWidget* panel) {
        auto* section = qobject_cast<UsersSectionPanel*>(panel);
        if (!section)
            return;
        // The rows the table shows now, in its order: the other pages of the list are not printed.
        const auto* grid = section->table()->grid();
        QList<QStringList> rows;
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
