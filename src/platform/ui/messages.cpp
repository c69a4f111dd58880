/*
 * Asks the operator through Qt dialogs or, while a MessageScript exists, answers from that script
 * without showing anything. g_script points to the script in force, and the public functions check
 * it first. A scripted call is recorded and then takes its answer from the callback or the queues
 * of the script. info(), warning(), error() and ask() all go through message(), so they follow the
 * same path.
 */
#include "platform/ui/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vessar::ui {
namespace {

MessageScript* g_script = nullptr;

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

} // namespace

// Scripts nest through m_previous and must be destroyed in reverse order of creation. With A and
// then B alive, B answers; destroying B brings A back, and destroying A restores what was there
// before it.
MessageScript::MessageScript() : m_previous(g_script) { g_script = this; }
MessageScript::~MessageScript() { g_script = m_previous; }
MessageScript* MessageScript::current() { return g_script; }

// Holds the captions of file and folder requests too, because takeFile() records the caption as
// the text.
QStringList MessageScript::texts() const
{
    QStringList out;
    for (const auto& r : m_records)
        out << r.text;
    return out;
}

Button message(const QString& text, const QString& caption, Icon icon, const std::vector<Button>& buttons,
               Button defaultButton, QWidget* parent)
{
    if (g_script) {
        MessageRecord rec{QStringLiteral("message"), text, caption, icon};
        // Recorded before the callback runs, so the callback already finds this message in the
        // records. The caption is kept as passed, without the application name put in for an empty
        // one.
        g_script->m_records.push_back(rec);
        if (g_script->onMessage) {
            const Button b = g_script->onMessage(rec);
            // None from the callback means "no answer" and lets the queue decide.
            if (b != Button::None)
                return b;
        }
        // Each message takes one queued button, info() and its like included, and the button is
        // not checked against the offered ones. With No and Yes queued, the first call gets No,
        // the second Yes, the third its defaultButton.
        if (!g_script->m_buttons.empty()) {
            const Button b = g_script->m_buttons.front();
            g_script->m_buttons.pop_front();
            return b;
        }
        return defaultButton;
    }
    // Without a parent the active window becomes the owner; the file dialogs below pass their
    // parent on unchanged.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
    box.setText(text);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    QMap<QAbstractButton*, Button> map;
    for (Button b : buttons) {
        QPushButton* pb = box.addButton(toStandard(b));
        pb->setText(buttonText(b));
        map[pb] = b;
        if (b == defaultButton)
            box.setDefaultButton(pb);
    }
    box.exec();
    auto it = map.find(box.clickedButton());
    if (it != map.end())
        return it.value();
    // Stands in when no listed button was clicked: the last one in the list counts as the answer.
    return buttons.empty() ? Button::None : buttons.back();
}

void info(const QString& text, QWidget* parent) { message(text, {}, Icon::Information, {Button::Ok}, Button::Ok, parent); }
void warning(const QString& text, QWidget* parent) { message(text, {}, Icon::Warning, {Button::Ok}, Button::Ok, parent); }
void error(const QString& text, QWidget* parent) { message(text, {}, Icon::Critical, {Button::Ok}, Button::Ok, parent); }

bool ask(const QString& text, QWidget* parent, const QString& caption)
{
    // Yes is also the default, so a script without a queued answer or callback makes this true.
    return message(text, caption, Icon::Question, {Button::Yes, Button::No}, Button::Yes, parent) == Button::Yes;
}

QString MessageScript::takeFile(const QString& kind, const QString& caption)
{
    m_records.push_back({kind, caption, caption, Icon::None});
    // An empty queue gives an empty string, the same result as a cancelled file dialog.
    if (m_files.empty())
        return {};
    // Open, save and folder requests share this one queue, so the names must be queued in the
    // order of the calls, whatever their kind.
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString openFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (g_script)
        return g_script->takeFile(QStringLiteral("open"), caption);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString saveFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (g_script)
        return g_script->takeFile(QStringLiteral("save"), caption);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString folderName(const QString& caption, const QString& dir, QWidget* parent)
{
    if (g_script)
        return g_script->takeFile(QStringLiteral("folder"), caption);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

} // namespace vessar::ui
