/*
 * Runs a modal dialog through one process-wide replaceable function, falling back to the dialog's
 * own exec() while that function is empty.
 */
#include "biometrics/ui/readermodal.h"

#include <QDialog>

namespace vessar::biometrics {

namespace {
ReaderDialogRunner& readerDialogRunner()
{
    static ReaderDialogRunner r;
    return r;
}
} // namespace

void SetReaderDialogRunner(ReaderDialogRunner r) { readerDialogRunner() = std::move(r); }

int RunReaderDialog(QDialog& dialog) { return readerDialogRunner() ? readerDialogRunner()(dialog) : dialog.exec(); }

} // namespace vessar::biometrics
