/*
 * Shows which access schemes hold one controller as a list of ticks, and writes the ticked set
 * back when the operator saves. showodo fills two lists in step, names on view and ids hidden, and
 * the row index is the link between them in saving, copying and pasting. Ticks change only on
 * screen until onSave stores them; a copied set sits in a list shared by all instances of the tab.
 * Database work runs through RunGuarded, which shows the error and returns false.
 * ShowControllerKeyCounts stands apart from the tab: it counts a controller's keys and can export
 * them to a file.
 */
#include "access/ui/controllerschemestab.h"

#include "access/schemestore.h"
#include "access/ui/guardedaction.h"
#include "access/ui/panelparts.h"
#include "devices/changequeue.h"
#include "platform/dialogs/messages.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace vessar::access {

namespace {

// The list is a function-local static, created at first use and shared by every tab object, which
// is how a set copied for one controller is still there when another is shown.
QVector<qint64>& copiedSchemes()
{
    static QVector<qint64> ids;
    return ids;
}

} // namespace

ControllerSchemesTab::ControllerSchemesTab(QWidget* parent) : QWidget(parent)
{
    idLabel = Named(new QLabel(this), "Label372");
    schemeList = Named(new QListWidget(this), "CheckListBox8");
    schemeIds = Named(new QListWidget(this), "ListBox19");
    // Row i of this hidden list is the id of row i in schemeList. Sorting, inserting or removing
    // in one list alone would attach ids to the wrong schemes.
    schemeIds->hide();
    counter = Named(new QLabel(this), "Label374");
    saveButton = Named(new QPushButton(QStringLiteral("Изменить"), this), "AdvGlowButton203");
    tickAllButton = Named(new QPushButton(QStringLiteral("Отметить все"), this), "AdvGlowButton204");
    untickAllButton = Named(new QPushButton(QStringLiteral("Снять все отметки"), this), "AdvGlowButton205");
    pasteButton = Named(new QPushButton(QStringLiteral("Вставить выбранные схемы доступа из буфера обмена"), this), "AdvGlowButton206");
    copyButton = Named(new QPushButton(QStringLiteral("Копировать выбранные схемы доступа в буфер обмена"), this), "AdvGlowButton207");
    // Nothing enables paste here; onCopy or setControlsEnabled does so once copied ids exist.
    pasteButton->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(QStringLiteral("MAC адрес:"), this));
    idRow->addWidget(idLabel, 1);
    layout->addLayout(idRow);
    layout->addWidget(new QLabel(QStringLiteral("Контроллер закреплен за следующими схемами доступа:"), this));
    layout->addWidget(schemeList, 1);
    auto* bottom = new QGridLayout;
    bottom->addWidget(counter, 0, 0);
    bottom->addWidget(tickAllButton, 0, 1);
    bottom->addWidget(untickAllButton, 0, 2);
    bottom->addWidget(saveButton, 0, 3);
    bottom->addWidget(copyButton, 1, 0, 1, 2);
    bottom->addWidget(pasteButton, 1, 2, 1, 2);
    layout->addLayout(bottom);

    // Each tick the operator changes refreshes the counter through this signal. The methods that
    // set many ticks block it and call recount themselves.
    connect(schemeList, &QListWidget::itemChanged, this, &ControllerSchemesTab::recount);
    connect(saveButton, &QPushButton::clicked, this, &ControllerSchemesTab::onSave);
    connect(tickAllButton, &QPushButton::clicked, this, &ControllerSchemesTab::onTickAll);
    connect(untickAllButton, &QPushButton::clicked, this, &ControllerSchemesTab::onUntickAll);
    connect(copyButton, &QPushButton::clicked, this, &ControllerSchemesTab::onCopy);
    connect(pasteButton, &QPushButton::clicked, this, &ControllerSchemesTab::onPaste);
}

void ControllerSchemesTab::showodo(const QString& controllerLabel)
{
    idLabel->setText(controllerLabel);
    // Setting the check state of an item already in the list emits itemChanged, so without the
    // block recount would run for every row while the lists are still being filled.
    const QSignalBlocker block(schemeList);
    schemeList->clear();
    schemeIds->clear();
    // The schemes are read before the first row is added, so a failed read leaves both lists empty
    // and the counter at "Выбрано 0 из 0".
    RunGuarded(this, QStringLiteral("Схемы доступа контроллера не прочитаны"), [&] {
        for (const ControllerScheme& c : LoadControllerSchemes(MainDb(), text::RemoveColons(controllerLabel))) {
            auto* item = new QListWidgetItem(c.name, schemeList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(c.member ? Qt::Checked : Qt::Unchecked);
            // The id is added in the same pass as the name, which keeps the two lists aligned by
            // row.
            schemeIds->addItem(QString::number(c.id));
        }
    });
    recount();
}

void ControllerSchemesTab::setControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{schemeList, saveButton, tickAllButton, untickAllButton, copyButton})
        w->setEnabled(on);
    // Paste needs both the tab to be enabled and something copied, so it is set apart from the
    // other controls.
    pasteButton->setEnabled(on && !copiedSchemes().isEmpty());
}

void ControllerSchemesTab::recount()
{
    int ticked = 0;
    for (int i = 0; i < schemeList->count(); ++i)
        ticked += schemeList->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // The total is taken from the id list, which has as many rows as the visible one. With 3 ticks
    // among 12 schemes the text is "Выбрано 3 из 12".
    counter->setText(QStringLiteral("Выбрано %1 из %2").arg(ticked).arg(schemeIds->count()));
}

void ControllerSchemesTab::onTickAll()
{
    // With the signal blocked the counter is computed once at the end; otherwise 200 rows would
    // cause up to 200 recounts of 200 rows each.
    const QSignalBlocker block(schemeList);
    for (int i = 0; i < schemeList->count(); ++i)
        schemeList->item(i)->setCheckState(Qt::Checked);
    recount();
}

void ControllerSchemesTab::onUntickAll()
{
    const QSignalBlocker block(schemeList);
    for (int i = 0; i < schemeList->count(); ++i)
        schemeList->item(i)->setCheckState(Qt::Unchecked);
    recount();
}

// Collects the ids and names of the ticked rows in the same order, so ticked[i] and names[i]
// describe one scheme, then stores them as the controller's set.
void ControllerSchemesTab::onSave()
{
    QVector<qint64> ticked;
    QStringList names;
    for (int i = 0; i < schemeList->count(); ++i)
        if (schemeList->item(i)->checkState() == Qt::Checked) {
            ticked.append(schemeIds->item(i)->text().toLongLong());
            names.append(schemeList->item(i)->text());
        }
    const QString label = idLabel->text();
    // On failure the error has already been shown; returning here leaves the ticks on screen so
    // the operator can try again.
    if (!RunGuarded(this, QStringLiteral("Схемы доступа контроллера не сохранены"), [&] { SaveControllerSchemes(MainDb(), text::RemoveColons(label), label, ticked, names); }))
        return;
    // The schemes are stored by now, so the result of this refresh is ignored on purpose: if it
    // fails, its own message says the change was saved, and the completion box still follows.
    RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::waitupdate(); });
    ShowDone(this, QStringLiteral("Изменения успешно внесены."), QStringLiteral("Выполнено"));
}

void ControllerSchemesTab::onCopy()
{
    // A copy replaces the previous one. Copying with no ticks therefore empties the set and
    // disables paste.
    copiedSchemes().clear();
    for (int i = 0; i < schemeList->count(); ++i)
        if (schemeList->item(i)->checkState() == Qt::Checked)
            copiedSchemes().append(schemeIds->item(i)->text().toLongLong());
    // The save button's state stands for the state of the whole tab, because setControlsEnabled
    // switches them together.
    pasteButton->setEnabled(saveButton->isEnabled() && !copiedSchemes().isEmpty());
    ShowDone(this, QStringLiteral("Выбранные схемы доступа успешно скопированы!"), QStringLiteral("Копировать"));
}

// Replaces the ticks instead of adding to them: with ids 3 and 7 copied and only 5 ticked here, 3
// and 7 end up ticked and 5 does not. Copied ids without a row in this list have no effect, and
// nothing is stored until onSave.
void ControllerSchemesTab::onPaste()
{
    if (schemeList->count() == 0)
        return;
    {
        const QSignalBlocker block(schemeList);
        for (int i = 0; i < schemeList->count(); ++i)
            schemeList->item(i)->setCheckState(copiedSchemes().contains(schemeIds->item(i)->text().toLongLong()) ? Qt::Checked
                                                                                                                 : Qt::Unchecked);
    }
    recount();
    ShowDone(this, QStringLiteral("Схемы доступа вставлены из буфера обмена!"), QStringLiteral("Вставить"));
}

void ShowControllerKeyCounts(QWidget* parent, const QString& controllerLabel)
{
    const QString id = text::RemoveColons(controllerLabel);
    // One moment is taken for both the counts and the export, so a key that expires while the
    // question is open is judged the same way in both.
    const QDateTime now = QDateTime::currentDateTime();
    ControllerKeyCounts counts;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = RunGuarded(parent, QStringLiteral("Ключи контроллера не подсчитаны"), [&] { counts = CountControllerKeys(MainDb(), id, now); });
    QGuiApplication::restoreOverrideCursor();
    if (!read)
        return;
    if (ui::message(ControllerKeyCountsQuestion(counts), QStringLiteral("Количество ключей"), ui::Icon::Information,
                    {ui::Button::Yes, ui::Button::No}, ui::Button::No, parent)
        != ui::Button::Yes)
        return;
    QStringList lines;
    // A failed read and an empty export both end here, before a file name is asked for.
    if (!RunGuarded(parent, QStringLiteral("Ключи контроллера не выгружены в файл"), [&] { lines = ControllerKeyExportLines(MainDb(), id, now); }) || lines.isEmpty())
        return;
    QString path = ui::saveFileName(QStringLiteral("Сохранить"), {}, QStringLiteral("CSV (*.csv)"), parent);
    if (path.isEmpty())
        return;
    // The suffix test ignores case: "keys" becomes "keys.csv", while "KEYS.CSV" stays as typed.
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QLatin1String(".csv");
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    // Every line ends in CRLF, the last one too: lines a and b give "a\r\nb\r\n". The text is
    // encoded first so that the size compared below is in bytes, not characters.
    const QByteArray body = (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        ShowError(parent, QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                              + file.errorString());
        return;
    }
    ShowDone(parent, QStringLiteral("Выполнено"), QStringLiteral("Выполнено"));
}

} // namespace vessar::access
