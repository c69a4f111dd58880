#pragma once
// "Групповое добавление (безнал)", TForm32: a batch of numbered guests of one organisation and
// position, with their passes printed.
#include "platform/report/reportmodel.h"
#include "people/guests.h"

#include <QDialog>
#include <QVector>

#include <functional>
#include <memory>

class QComboBox;
class QPrinter;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace vessar::ui {
class FileJob;
}

namespace vessar::people {

class GuestBatchDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuestBatchDialog(QWidget* parent = nullptr);

    // FormShow: the lists from the database, count 1, no category.
    void prepare();
    // "OK": adds the guests, prints their passes, closes.
    void onOk();

    // The clock and the ids (tests set them) and the printer of the passes.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    std::function<QString()> newId;
    std::function<void(const QVector<GuestPass>&)> print;

    QComboBox* organisation;   // ComboBox1 (ids as item data)
    QComboBox* position;       // ComboBox2
    QLineEdit* category;       // Edit1 "Категория ТС:"
    QSpinBox* count;           // "Количество:"
    QListWidget* created;      // the numbers created (hidden)
};

// The guest pass report with one pass per created guest.
vessar::report::Report GuestBatchReport(const QVector<GuestPass>& passes);
// Prints the passes on that printer on a worker, with the progress panel over the owner's window
// (vessar::ui::FileJob); null when nothing was started (no passes, or a print of that owner still
// running, which the operator is told).
vessar::ui::FileJob* PrintGuestPasses(const QVector<GuestPass>& passes, QWidget* owner, std::shared_ptr<QPrinter> printer);
// The same on a printer the operator chooses.
void PrintGuestPassesOnPrinter(const QVector<GuestPass>& passes, QWidget* owner);

} // namespace vessar::people
