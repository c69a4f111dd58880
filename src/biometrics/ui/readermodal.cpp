#include "biometrics/ui/readermodal.h"

#include <QDialog>

namespace vessar::biometrics {

namespace {
ReaderDialogRunner& runner()
{
    static ReaderDialogRunner r;
    return r;
}
} // namespace

void SetReaderDialogRunner(ReaderDialogRunner r) { runner() = std::move(r); }

int RunReaderDialog(QDialog& dialog) { return runner() ? runner()(dialog) : dialog.exec(); }

} // namespace vessar::biometrics
