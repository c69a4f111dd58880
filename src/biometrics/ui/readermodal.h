#pragma once
// How the fingerprint-reader windows run their modal dialogs: exec() by default; tests install a
// runner that works the dialog and answers for the operator, so no test blocks on a modal window.
#include <functional>

class QDialog;

namespace vessar::biometrics {

using ReaderDialogRunner = std::function<int(QDialog& dialog)>;
// An empty runner restores exec().
void SetReaderDialogRunner(ReaderDialogRunner runner);
int RunReaderDialog(QDialog& dialog);

} // namespace vessar::biometrics
