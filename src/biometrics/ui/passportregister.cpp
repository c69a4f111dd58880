/*
 * Connects passport scanning with the person card and with the two module pages that hold the
 * document templates. On a card it adds one button per kit, shown while the kit's module is
 * switched on. On a module page it adds the buttons that add, edit and mark template rows; these
 * work on the grid, and the database is written when the page is saved. After a successful save
 * the module switch is updated first and the card buttons follow it.
 */
#include "biometrics/ui/passportregister.h"

#include "platform/db/operatorerror.h"
#include "biometrics/documenttemplates.h"
#include "biometrics/log.h"
#include "biometrics/ui/documenttemplateeditor.h"
#include "biometrics/ui/passportscanwindow.h"
#include "integration/ui/modulepageextension.h"
#include "integration/ui/modulessectionpanel.h"
#include "people/ui/personcardview.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/workstationstate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace vessar::biometrics {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

namespace {

// Buttons belong to their card pages and are deleted with them. The guarded pointers then turn
// null, so the list may hold dead entries that readers must skip.
std::vector<QPointer<QToolButton>>& passportCardButtons()
{
    static std::vector<QPointer<QToolButton>> list;
    return list;
}

// Any page other than Abbyy counts as Vision, so callers should pass just these two pages.
PassportKitKind passportKindOf(ModulePage page) { return page == ModulePage::Abbyy ? PassportKitKind::Reader : PassportKitKind::Vision; }

bool passportModuleOn(PassportKitKind kind)
{
    const auto& ws = vessar::session::state().workstation();
    return kind == PassportKitKind::Reader ? ws.ModuleAbbyy : ws.ModulePassVis;
}

void addPassportCardButtons(vessar::people::PersonCardView& card, QWidget* page)
{
    auto* row = new QHBoxLayout;
    for (PassportKitKind kind : {PassportKitKind::Reader, PassportKitKind::Vision}) {
        const bool reader = kind == PassportKitKind::Reader;
        auto* b = new QToolButton(page);
        b->setObjectName(reader ? QStringLiteral("AbbyyButton") : QStringLiteral("PassVisButton"));
        b->setText(reader ? QStringLiteral("ABBYY") : QStringLiteral("PassportVision"));
        b->setToolTip(reader ? QStringLiteral("Abbyy PassportReader") : QStringLiteral("PassportVision"));
        // UpdatePassportCardButtons reads this number back to learn the kit: 0 is Reader, 1 is
        // Vision.
        b->setProperty("passportKit", reader ? 0 : 1);
        // Both buttons are created even when a module is off; switching it on later just shows the
        // button on cards that already exist.
        b->setVisible(passportModuleOn(kind));
        // The card is also the context object, so the connection ends with the card and the
        // captured reference is not used after it.
        QObject::connect(b, &QToolButton::clicked, &card, [&card, kind] { OpenPassportScan(kind, card); });
        row->addWidget(b);
        passportCardButtons().push_back(b);
    }
    row->addStretch(1);
    // rowCount() is the first row below the existing ones, and a column span of -1 reaches to the
    // right edge.
    if (auto* grid = qobject_cast<QGridLayout*>(page->layout()))
        grid->addLayout(row, grid->rowCount(), 0, 1, -1);
}

struct PassportPageButtons {
    const char* add;
    const char* edit;
    const char* remove;
    const char* save;
};

PassportPageButtons passportPageButtons(ModulePage page)
{
    return page == ModulePage::Abbyy ? PassportPageButtons{"AdvGlowButton193", "AdvGlowButton195", "AdvGlowButton196", "AdvGlowButton194"}
                                     : PassportPageButtons{"AdvGlowButton218", "AdvGlowButton219", "AdvGlowButton220", "AdvGlowButton217"};
}

// The mode is 0 for a new template, otherwise the grid row to edit. Row 0 holds the headers, so 0
// cannot be confused with a template row. Nothing opens if the editor cannot be obtained.
void openTemplateEditor(ModulesSectionPanel& panel, ModulePage page, int mode)
{
    auto* grid = panel.pages[int(page)].grid;
    DocumentTemplateEditor* editor = DocumentTemplateEditor::of(passportKindOf(page), panel.window());
    if (!editor)
        return;
    editor->prepare(grid, mode);
    RunTemplateEditor(*editor);
}

void onEditTemplateRow(ModulesSectionPanel& panel, ModulePage page)
{
    auto* grid = panel.pages[int(page)].grid;
    const int row = grid->Row();
    // Skips the header, a missing selection and rows already marked as deleted.
    if (row < 1 || row >= grid->RowCount() || grid->Cells(MapColState, row) == kStateDeleted)
        return;
    openTemplateEditor(panel, page, row);
}

// Deleting is just a mark and a colour here. The row stays in the grid, because the save needs it
// to learn what to remove.
void onDeleteTemplateRow(ModulesSectionPanel& panel, ModulePage page)
{
    auto* grid = panel.pages[int(page)].grid;
    const int row = grid->Row();
    if (row < 1 || row >= grid->RowCount())
        return;
    grid->SetCells(MapColState, row, kStateDeleted);
    grid->SetRowColor(row, QColor::fromRgb(kDeletedRowColour));
}

void buildPassportPage(ModulesSectionPanel& panel, ModulePage page)
{
    auto& p = panel.pages[int(page)];
    const PassportPageButtons names = passportPageButtons(page);
    p.saveButton->setObjectName(QString::fromLatin1(names.save));
    p.grid->SetColWidth(MapColName, 220);
    // The four pattern columns must be adjacent, starting at MapColPattern1.
    for (int i = 0; i < 4; ++i)
        p.grid->SetColWidth(MapColPattern1 + i, 180);
    auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, p.widget);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    p.addButton = button(QStringLiteral("Добавить шаблон"), names.add);
    p.editButton = button(QStringLiteral("Редактировать шаблон"), names.edit);
    p.deleteButton = button(QStringLiteral("Удалить шаблон"), names.remove);
    int at = 0;
    // Inserting at 0, 1 and 2 puts the buttons in this order before whatever the row already
    // contains.
    for (QPushButton* b : {p.addButton, p.editButton, p.deleteButton})
        p.buttonRow->insertWidget(at++, b);
    ModulesSectionPanel* panelPtr = &panel;
    QObject::connect(p.addButton, &QPushButton::clicked, &panel, [panelPtr, page] { openTemplateEditor(*panelPtr, page, 0); });
    QObject::connect(p.editButton, &QPushButton::clicked, &panel, [panelPtr, page] { onEditTemplateRow(*panelPtr, page); });
    QObject::connect(p.deleteButton, &QPushButton::clicked, &panel, [panelPtr, page] { onDeleteTemplateRow(*panelPtr, page); });
    // The row argument merely screens out the header; onEditTemplateRow takes the row to edit from
    // the grid's current one.
    QObject::connect(p.grid, &vessar::ui::StringGrid::cellDoubleClicked, &panel, [panelPtr, page](int, int row) {
        if (row >= 1)
            onEditTemplateRow(*panelPtr, page);
    });
}

// Writes the switch and the rows together, then brings the running program into line. A database
// error returns before the second part, so the workstation's switch and the card buttons keep
// their old state.
void savePassportPage(ModulesSectionPanel& panel, ModulePage page)
{
    auto& p = panel.pages[int(page)];
    const bool on = p.switchBox->isChecked();
    QVector<QStringList> rows;
    // Starts below the header and includes the rows marked as deleted, whose state goes to the
    // save with their cells.
    for (int row = 1; row < p.grid->RowCount(); ++row)
        rows << p.grid->RowCells(row);
    try {
        SaveTemplateMappings(vessar::session::pFIBDatabase1(), passportKindOf(page), on, rows);
    } catch (const vessar::db::DbError& e) {
        // Nothing was written: the marks stay, so the next save writes every row once.
        qCWarning(lcBiometrics) << "template mappings not saved:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Изменения не сохранены")), QStringLiteral("Ошибка"),
                            vessar::ui::Icon::Critical);
        return;
    }
    // Must come before UpdatePassportCardButtons, which decides visibility from the workstation's
    // switches.
    vessar::integration::SetModuleSwitch(vessar::session::state().workstation(), page, on);
    UpdatePassportCardButtons();
    panel.onPageChanged(panel.pager->currentIndex());
    vessar::ui::message(QStringLiteral("Изменения успешно сохранены."), QStringLiteral("Выполнено"), vessar::ui::Icon::Information);
}

} // namespace

// Reaches the cards that are open now; a card created later checks the switch itself when its
// buttons are made.
void UpdatePassportCardButtons()
{
    for (const QPointer<QToolButton>& b : passportCardButtons())
        if (b)
            b->setVisible(passportModuleOn(b->property("passportKit").toInt() == 0 ? PassportKitKind::Reader : PassportKitKind::Vision));
}

// Repeated calls do nothing. Without the flag a second call would add the card extension again,
// and each card would get two pairs of buttons.
void RegisterPassportScanning()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    vessar::people::AddCardExtension(addPassportCardButtons);
    // Of the four hooks just building and saving are supplied; the empty ones stand for the filled
    // and leaving steps.
    for (ModulePage page : {ModulePage::Abbyy, ModulePage::PassVis})
        vessar::integration::RegisterModulePageExtension(page, {buildPassportPage, {}, savePassportPage, {}});
}

} // namespace vessar::biometrics
