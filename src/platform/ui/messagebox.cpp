/*
 * Shows modal Qt dialogs for messages, file and folder choice, text input and font choice, and
 * turns their outcome into the program's own types. The four show functions are reached through
 * the presenter that InstallMessageBoxes() registers. Each passes the given parent through
 * DialogOwner() and blocks until the operator has answered. Cancelling comes back as an empty path
 * from the file dialogs and as nullopt from the input and font dialogs.
 */
#include "platform/ui/messagebox.h"
#include "platform/ui/windows.h"

#include "platform/dialogs/messages.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>

namespace vessar::ui {
namespace {

QMessageBox::StandardButton toStandard(Button b)
{
    switch (b) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::None: break;
    }
    return QMessageBox::NoButton;
}

// Set over Qt's own captions, so the labels do not depend on a loaded Qt translation. The switch
// must cover the same buttons as toStandard(), or a button would appear with an empty text.
QString buttonText(Button b)
{
    switch (b) {
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Отмена");
    case Button::Yes: return QStringLiteral("Да");
    case Button::No: return QStringLiteral("Нет");
    case Button::Abort: return QStringLiteral("Прервать");
    case Button::Retry: return QStringLiteral("Повторить");
    case Button::Ignore: return QStringLiteral("Пропустить");
    case Button::None: break;
    }
    return {};
}

Button showBox(const QString& text, const QString& caption, Icon icon, const std::vector<Button>& buttons,
               Button defaultButton, QWidget* parent)
{
    QMessageBox box(DialogOwner(parent));
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
    box.setText(text);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    // Leads from the clicked widget back to the caller's Button, so no reverse of toStandard() is
    // needed.
    QMap<QAbstractButton*, Button> map;
    for (Button b : buttons) {
        QPushButton* pb = box.addButton(toStandard(b));
        pb->setText(buttonText(b));
        map[pb] = b;
        // If defaultButton is not in the list, no default is set here and the choice is left to
        // Qt.
        if (b == defaultButton)
            box.setDefaultButton(pb);
    }
    // Must come before exec(), which does not return until the box is closed.
    KeepAboveOpenPopUps(&box);
    box.exec();
    auto it = map.find(box.clickedButton());
    if (it != map.end())
        return it.value();
    // Reached when the clicked button is not in the map, a null one included. The last listed
    // button then counts as the answer, so the order of the list matters to callers. With an empty
    // list Qt adds an OK button of its own, and the result is None.
    return buttons.empty() ? Button::None : buttons.back();
}

QString showFileDialog(const QString& kind, const QString& caption, const QString& dir, const QString& filter,
                       QWidget* parent)
{
    QWidget* owner = DialogOwner(parent);
    if (kind == QLatin1String("open"))
        return QFileDialog::getOpenFileName(owner, caption, dir, filter);
    if (kind == QLatin1String("save"))
        return QFileDialog::getSaveFileName(owner, caption, dir, filter);
    // Any kind other than "open" and "save" ends in the folder chooser, where filter has no use.
    return QFileDialog::getExistingDirectory(owner, caption, dir);
}

std::optional<QString> showInput(const QString& caption, const QString& prompt, const QString& initial, int maxLength,
                                 QWidget* parent)
{
    QDialog dialog(DialogOwner(parent));
    dialog.setObjectName(QStringLiteral("InputQuery"));
    dialog.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt, &dialog));
    auto* edit = new QLineEdit(initial, &dialog);
    // Zero or a negative maxLength leaves the QLineEdit limit as it is. A longer initial text is
    // cut: "abcdef" with maxLength 4 starts as "abcd".
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setMinimumWidth(300);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(buttonText(Button::Ok));
    buttons->button(QDialogButtonBox::Cancel)->setText(buttonText(Button::Cancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // With the text selected, the first key typed replaces the offered value.
    edit->selectAll();
    KeepAboveOpenPopUps(&dialog);
    // nullopt keeps a cancelled dialog apart from an empty text confirmed with OK.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

// The font dialog has no colour of its own: the colour offered is kept.
std::optional<FontChoice> showFontDialog(const QString& caption, const FontChoice& initial, QWidget* parent)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial.font, DialogOwner(parent), caption);
    // getFont() returns the initial font on cancel, so only ok tells whether the operator chose
    // one.
    if (!ok)
        return std::nullopt;
    return FontChoice{font, initial.colour};
}

} // namespace

// The braces are filled by position, so each function has to stand in the slot that
// SetMessagePresenter's argument has for it.
void InstallMessageBoxes()
{
    SetMessagePresenter({showBox, showFileDialog, showInput, showFontDialog});
}

} // namespace vessar::ui
