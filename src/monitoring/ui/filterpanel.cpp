#include "monitoring/ui/filterpanel.h"

#include "monitoring/monitoringfilter.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/text/convert.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace vessar::session;

namespace monitoring {

QString NormalizeCodeList(const QString& text)
{
    QString out = text;
    out.remove(u' ');
    return out;
}

bool CodeListFormatOk(const QString& normalized)
{
    if (normalized.isEmpty())
        return true;
    const QStringList parts = normalized.split(u',');
    for (const QString& p : parts)
        if (p.size() != 4)
            return false;
    return true;
}

std::optional<QChar> FilterCodeKey(QChar key)
{
    if ((key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'F') || key == u'*' || key == u',' || key == QChar(8))
        return key;
    if (key >= u'a' && key <= u'f')
        return key.toUpper();
    return std::nullopt;
}

QString FilterItemText(const QString& name, const QString& id)
{
    return name + QStringLiteral(" (") + FormatMac(id) + QStringLiteral(")");
}

bool DeviceSetShows(const QString& deviceSet, const QString& id)
{
    if (deviceSet.isEmpty())
        return true;
    if (deviceSet == QLatin1String("[none]"))
        return false;
    return deviceSet.contains(QLatin1Char('[') + id + QLatin1Char(']'));
}

QString DeviceSetFromItems(const QList<FilterListItem>& items)
{
    if (items.isEmpty())
        return {};
    QString set;
    int ticked = 0;
    for (const FilterListItem& item : items) {
        if (!item.ticked)
            continue;
        ++ticked;
        set += QLatin1Char('[') + FilterItemDeviceId(item.text) + QLatin1Char(']');
    }
    if (ticked == items.size())
        return {};
    if (ticked == 0)
        return QStringLiteral("[none]");
    return set;
}

QList<FilterListItem> LoadFilterControllerList(vessar::db::Session& db, const QString& deviceSet, quint16 operatorType)
{
    QList<FilterListItem> out;
    const vessar::db::Result r = db.query(QStringLiteral("SELECT id,name FROM fb_dvs ORDER by name"));
    const vessar::session::WorkstationState& s = vessar::session::state().workstation();
    for (const vessar::db::Row& row : r.rows) {
        const QString id = row.value(0).toString();
        if (!vessar::session::DeviceAllowed(id))
            continue;
        if (operatorType == 3 && !s.ObserverDeviceLists.isEmpty() && vessar::session::ObserverDenied(0, id))
            continue;
        out << FilterListItem{FilterItemText(row.value(1).toString(), id), DeviceSetShows(deviceSet, id)};
    }
    return out;
}

QString ExcludedControllersText(const QList<FilterListItem>& items)
{
    QString out;
    for (const FilterListItem& item : items)
        if (!item.ticked)
            out += FilterItemDeviceId(item.text).right(6);
    return out;
}

void UntickExcluded(QList<FilterListItem>& items, const QStringList& parts)
{
    for (const QString& part : parts) {
        for (FilterListItem& item : items) {
            if (FilterItemDeviceId(item.text).right(6).compare(part, Qt::CaseInsensitive) == 0) {
                item.ticked = false;
                break;
            }
        }
    }
}

// ---- FilterPanel --------------------------------------------------------------------------------

namespace {

const char* const kConditionEdits[8] = {"Edit2", "Edit27", "Edit33", "Edit34", "Edit35", "Edit40", "Edit41", "Edit42"};

QString conditionCaption(int i)
{
    switch (i) {
    case 0: return QStringLiteral("Табельный номер");
    case 1: return QStringLiteral("Фамилия");
    case 2: return QStringLiteral("Имя");
    case 3: return QStringLiteral("Отчество");
    }
    const auto& session = vessar::session::state();
    const QString captions[4] = {session.propCaption1(), session.propCaption2(), session.propCaption3(), session.propCaption4()};
    const QString& c = captions[i - 4];
    return c.isEmpty() ? QStringLiteral("Свойство #%1").arg(i - 3) : c;
}

} // namespace

FilterPanel::FilterPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FilterSetupPanel"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    FilterPages = new QTabWidget(this);
    FilterPages->setObjectName(QStringLiteral("FilterPages"));
    lay->addWidget(FilterPages);

    // Контроллеры
    auto* devPage = new QWidget(FilterPages);
    auto* devLay = new QVBoxLayout(devPage);
    CheckListBoxFilter1 = new QListWidget(devPage);
    CheckListBoxFilter1->setObjectName(QStringLiteral("CheckListBoxFilter1"));
    devLay->addWidget(CheckListBoxFilter1);
    auto* devButtons = new QHBoxLayout;
    AdvGlowButton158 = new QPushButton(QStringLiteral("Отметить все"), devPage);
    AdvGlowButton158->setObjectName(QStringLiteral("AdvGlowButton158"));
    AdvGlowButton216 = new QPushButton(QStringLiteral("Снять все отметки"), devPage);
    AdvGlowButton216->setObjectName(QStringLiteral("AdvGlowButton216"));
    devButtons->addWidget(AdvGlowButton158);
    devButtons->addWidget(AdvGlowButton216);
    devButtons->addStretch(1);
    devLay->addLayout(devButtons);
    FilterPages->addTab(devPage, QStringLiteral("Контроллеры"));
    connect(AdvGlowButton158, &QPushButton::clicked, this, &FilterPanel::AdvGlowButton158Click);
    connect(AdvGlowButton216, &QPushButton::clicked, this, &FilterPanel::AdvGlowButton216Click);

    // События
    auto* evPage = new QWidget(FilterPages);
    auto* evLay = new QGridLayout(evPage);
    ComboBox120 = new QComboBox(evPage);
    ComboBox120->setObjectName(QStringLiteral("ComboBox120"));
    ComboBox120->addItems({QStringLiteral("не показывать"), QStringLiteral("показывать")});
    ComboBox120->setCurrentIndex(0);
    connect(ComboBox120, &QComboBox::currentIndexChanged, this, &FilterPanel::syncLiveState);
    Edit28 = new QLineEdit(evPage);
    Edit28->setObjectName(QStringLiteral("Edit28"));
    Edit28->installEventFilter(this);
    evLay->addWidget(ComboBox120, 0, 0);
    evLay->addWidget(new QLabel(QStringLiteral("события с кодами:"), evPage), 0, 1);
    evLay->addWidget(Edit28, 1, 0, 1, 2);
    evLay->setRowStretch(2, 1);
    FilterPages->addTab(evPage, QStringLiteral("События"));

    // Условия
    auto* condPage = new QWidget(FilterPages);
    auto* condLay = new QGridLayout(condPage);
    for (int i = 0; i < 8; ++i) {
        chb_usl[i] = new QCheckBox(conditionCaption(i), condPage);
        chb_usl[i]->setObjectName(QStringLiteral("chb_usl%1").arg(i + 1));
        uslEdits[i] = new QLineEdit(condPage);
        uslEdits[i]->setObjectName(QString::fromLatin1(kConditionEdits[i]));
        condLay->addWidget(chb_usl[i], i % 4, (i / 4) * 2);
        condLay->addWidget(uslEdits[i], i % 4, (i / 4) * 2 + 1);
        connect(chb_usl[i], &QCheckBox::toggled, this, &FilterPanel::syncLiveState);
        connect(uslEdits[i], &QLineEdit::textChanged, this, &FilterPanel::syncLiveState);
    }
    condLay->setRowStretch(4, 1);
    FilterPages->addTab(condPage, QStringLiteral("Условия"));

    // Направление
    auto* dirPage = new QWidget(FilterPages);
    auto* dirLay = new QVBoxLayout(dirPage);
    CheckListBox1 = new QListWidget(dirPage);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    for (const QString& t : {QStringLiteral("Вход"), QStringLiteral("Выход")}) {
        auto* item = new QListWidgetItem(t, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    dirLay->addWidget(CheckListBox1);
    FilterPages->addTab(dirPage, QStringLiteral("Направление"));
    connect(CheckListBox1, &QListWidget::itemChanged, this, &FilterPanel::syncLiveState);

    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    AdvGlowButton5 = new QPushButton(QStringLiteral("ОК"), this);
    AdvGlowButton5->setObjectName(QStringLiteral("AdvGlowButton5"));
    okRow->addWidget(AdvGlowButton5);
    lay->addLayout(okRow);
    connect(AdvGlowButton5, &QPushButton::clicked, this, [this] { AdvGlowButton5Click(); });
    setMaximumHeight(260); // the grid keeps most of the section
    hide();
}

bool FilterPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit28 && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Left
            || ke->key() == Qt::Key_Right || ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End
            || ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab || ke->text().isEmpty())
            return false;
        if (ke->text().size() != 1)
            return true;
        const std::optional<QChar> c = FilterCodeKey(ke->text().at(0));
        if (c)
            Edit28->insert(QString(*c));
        return true; // inserted here (upper case) or swallowed
    }
    return QWidget::eventFilter(watched, event);
}

QList<FilterListItem> FilterPanel::items() const
{
    QList<FilterListItem> out;
    for (int i = 0; i < CheckListBoxFilter1->count(); ++i) {
        const QListWidgetItem* it = CheckListBoxFilter1->item(i);
        out << FilterListItem{it->text(), it->checkState() == Qt::Checked};
    }
    return out;
}

void FilterPanel::setItems(const QList<FilterListItem>& items)
{
    CheckListBoxFilter1->clear();
    for (const FilterListItem& f : items) {
        auto* it = new QListWidgetItem(f.text, CheckListBoxFilter1);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(f.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void FilterPanel::AdvToolBarButton7Click(bool showPanel)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    CheckListBoxFilter1->clear();
    setItems(LoadFilterControllerList(pFIBDatabase1(), MonitoringFilter().FilterDeviceSet, vessar::session::state().operatorType()));
    if (showPanel)
        show();
}

bool FilterPanel::AdvGlowButton5Click()
{
    const QString codes = NormalizeCodeList(Edit28->text());
    if (!CodeListFormatOk(codes)) {
        vessar::ui::message(QString::fromUtf8(kCodeListFormatError), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical,
                            {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
        return false;
    }
    Edit28->setText(codes);
    MonitoringFilterState& f = MonitoringFilter();
    f.codeList = codes;
    f.FilterDeviceSet = DeviceSetFromItems(items());
    syncLiveState();
    hide();
    return true;
}

void FilterPanel::AdvGlowButton158Click()
{
    for (int i = 0; i < CheckListBoxFilter1->count(); ++i)
        CheckListBoxFilter1->item(i)->setCheckState(Qt::Checked);
}

void FilterPanel::AdvGlowButton216Click()
{
    for (int i = 0; i < CheckListBoxFilter1->count(); ++i)
        CheckListBoxFilter1->item(i)->setCheckState(Qt::Unchecked);
}

void FilterPanel::syncLiveState()
{
    MonitoringFilterState& f = MonitoringFilter();
    f.codeMode = ComboBox120->currentIndex() == 1 ? kCodeModeShow : kCodeModeHide;
    f.entryTicked = CheckListBox1->item(0)->checkState() == Qt::Checked;
    f.exitTicked = CheckListBox1->item(1)->checkState() == Qt::Checked;
    for (int i = 0; i < 8; ++i)
        f.conditions[size_t(i)] = FilterCondition{chb_usl[i]->isChecked(), uslEdits[i]->text()};
}

} // namespace monitoring
