/*
 * Adds a batch of guests in one go and prints a pass for each number the batch returned. The
 * dialog expects prepare() to fill its lists before it is shown; OK then creates the guests, turns
 * their numbers into passes and hands these to the replaceable print callable. By default that
 * asks for a printer and starts a background job, which builds the report, lays it out and prints
 * it.
 */
#include "people/ui/guestbatchdialog.h"
#include "platform/db/operatorerror.h"

#include "people/guestpassprint.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/reportpreview.h"
#include "printing/guestpassreport.h"
#include "people/log.h"
#include "people/peoplelists.h"
#include "people/personcard.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/filejob.h"
#include "session/dbconnections.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::people {

// The list is captured by value, so the report does not depend on the caller's vector. The bands
// come from the manualBuild callback: the fields are filled before each showBand, so every band
// carries its own pass.
vessar::report::Report GuestBatchReport(const QVector<GuestPass>& passes)
{
    vessar::report::Report report = vessar::printing::GuestPassReport();
    report.manualBuild = [passes](vessar::report::ReportEngine& e) {
        for (const GuestPass& p : passes) {
            // The batch knows the number, the organisation and the vehicle category only.
            vessar::printing::FillGuestPass(e.report(), {p.number.trimmed(), {}, {}, p.organisation.trimmed(), {}, p.letter, {}});
            e.showBand(QStringLiteral("MasterData1"));
        }
    };
    return report;
}

// Null comes back in two cases: an empty list, which passes silently, and a job that could not be
// started, which is told to the user. Otherwise the result is the running job, and printing may
// not have finished yet.
vessar::ui::FileJob* PrintGuestPasses(const QVector<GuestPass>& passes, QWidget* owner, std::shared_ptr<QPrinter> printer)
{
    if (passes.isEmpty())
        return nullptr;
    // Laid out and printed on a worker, one page a pass, while the window goes on; the printer,
    // set up by the caller, is used by the worker alone from now on.
    vessar::ui::FileJob* job = vessar::ui::FileJob::start(
        owner, QStringLiteral("Печать пропусков"), QStringLiteral("Страница"), int(passes.size()),
        [passes, printer](vessar::ui::JobControl& control) {
            vessar::report::Report report = GuestBatchReport(passes);
            const vessar::report::PreparedReport prepared = vessar::report::PrepareReport(report);
            // A stop during the layout ends the job before anything goes to the printer. The empty
            // string means there is no error to show.
            if (control.stopRequested())
                return QString();
            return vessar::report::ReportPreview::printTo(prepared, *printer, [&control](int done) { return control.step(done); })
                       ? QString()
                       : QStringLiteral("Не удалось напечатать пропуска.");
        },
        [owner = QPointer<QWidget>(owner)](const QString& error, bool stopped) {
            // A stopped job shows nothing, even if the worker returned an error text. The owner is
            // held in a QPointer because it may be destroyed while the worker runs; the box then
            // gets a null parent.
            if (!stopped && !error.isEmpty())
                vessar::ui::error(error, owner);
        });
    if (!job)
        vessar::ui::info(QStringLiteral("Печать пропусков ещё не закончена. Дождитесь её окончания или нажмите \"Отмена\"."), owner);
    return job;
}

void PrintGuestPassesOnPrinter(const QVector<GuestPass>& passes, QWidget* owner)
{
    // Shared ownership keeps the printer alive for the worker after this function has returned. If
    // the dialog is cancelled, no job starts and the printer is released here.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Пропуска гостей")); // the file name a print to a file proposes
    QPrintDialog dialog(printer.get(), owner);
    if (dialog.exec() == QDialog::Accepted)
        PrintGuestPasses(passes, owner, printer);
}

GuestBatchDialog::GuestBatchDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm32"));
    setWindowTitle(QStringLiteral("Групповое добавление (безнал)"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    organisation = new QComboBox(this);
    organisation->setObjectName(QStringLiteral("ComboBox1"));
    position = new QComboBox(this);
    position->setObjectName(QStringLiteral("ComboBox2"));
    category = new QLineEdit(this);
    category->setObjectName(QStringLiteral("Edit1"));
    count = new QSpinBox(this);
    count->setObjectName(QStringLiteral("AdvSpinEdit1"));
    // The spin box bounds the batch, so onOk() gets a count from 1 to 1000 and never zero.
    count->setRange(1, 1000);
    created = new QListWidget(this);
    created->setObjectName(QStringLiteral("ListBox1"));
    created->setVisible(false);
    f->addRow(QStringLiteral("Организация:"), organisation);
    f->addRow(QStringLiteral("Должность:"), position);
    f->addRow(QStringLiteral("Категория ТС:"), category);
    f->addRow(QStringLiteral("Количество:"), count);
    v->addLayout(f);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("AdvGlowButton51"));
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &GuestBatchDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    v->addWidget(buttons);
    // The print outlives the dialog, which closes once the guests are added: its panel stands over
    // the window that opened the dialog.
    print = [this](const QVector<GuestPass>& passes) { PrintGuestPassesOnPrinter(passes, parentWidget() ? parentWidget() : this); };
}

// Resets the form for a new batch. Both lists are read in one try block, so a failure on the
// departments leaves the positions unread too; the error is shown and the dialog can still open
// with whatever was loaded.
void GuestBatchDialog::prepare()
{
    organisation->clear();
    position->clear();
    try {
        auto& db = vessar::session::pFIBDatabase1();
        for (const DepartmentRecord& d : LoadDepartmentRecordsByName(db))
            organisation->addItem(d.name, d.id);
        for (const Position& p : ReadPositions(db))
            position->addItem(p.name, p.id);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "batch dialog lists not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать списки")), this);
    }
    // Qt selects the first item added to an empty combo box, so the selection is cleared after
    // filling. Index -1 is what onOk() takes as "nothing chosen".
    organisation->setCurrentIndex(-1);
    position->setCurrentIndex(-1);
    count->setValue(1);
    category->clear();
}

void GuestBatchDialog::onOk()
{
    created->clear();
    // A combo box without a selection gives an empty string; otherwise the id stored with the item
    // is passed, not its name.
    const GuestOutcome out = AddGuestBatch(vessar::session::pFIBDatabase1(), count->value(),
                                           position->currentIndex() >= 0 ? position->currentData().toString() : QString(),
                                           organisation->currentIndex() >= 0 ? organisation->currentData().toString() : QString(),
                                           category->text(), today(), newId);
    if (!out.error.isEmpty()) {
        vessar::ui::message(out.error, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
        // The dialog stays open with its fields untouched, so the operator can correct them and
        // press OK again.
        return;
    }
    created->addItems(out.numbers);
    vessar::ui::message(QStringLiteral("Пользователи успешно добавлены!"), QStringLiteral("Добавить пользователя"),
                        vessar::ui::Icon::Information, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, this);
    QVector<GuestPass> passes;
    // The leading blank goes into the number and the organisation, and GuestBatchReport trims it
    // off again: "17" is stored as " 17" and printed as "17". A replaced print callable receives
    // the untrimmed values. The letter is passed as typed.
    const QString blank = QStringLiteral(" ");
    for (const QString& n : out.numbers) {
        GuestPass p;
        p.number = blank + n;
        p.organisation = blank + organisation->currentText();
        p.letter = category->text();
        passes.push_back(p);
    }
    if (print)
        print(passes);
    // Closing comes after print has returned. With the default callable the printer dialog is
    // closed by then, while the job itself may still be running.
    accept();
}

} // namespace vessar::people
