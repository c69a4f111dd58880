/*
 * Routes message boxes, file dialogs, text questions and font choices to one of two places. An
 * installed MessageScript comes first: the call is recorded and answered from the script's queues,
 * and no presenter is called. Otherwise the matching function of the MessagePresenter is used, and
 * where that is not set the call returns its default button or a cancelled result. The script
 * pointer and the presenter are shared by the whole process.
 */
#include "platform/dialogs/messages.h"

#include "platform/log.h"

namespace vessar::ui {
namespace {

MessageScript* g_script = nullptr;

MessagePresenter& presenter()
{
    static MessagePresenter p;
    return p;
}

} // namespace

// Scripts nest: the newest one answers, and its destructor puts back the one before. They must
// therefore end in reverse order of creation; if the older ended first, the newer would later
// restore a pointer to a destroyed script.
MessageScript::MessageScript() : m_previous(g_script) { g_script = this; }
MessageScript::~MessageScript() { g_script = m_previous; }
MessageScript* MessageScript::current() { return g_script; }

// contains() searches this list, so it finds whole texts only, not parts of them.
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
        g_script->m_records.push_back(rec);
        if (g_script->onMessage) {
            const Button b = g_script->onMessage(rec);
            // None means no override, and the queue is asked next. Any other button from the
            // handler leaves the queue untouched for later messages.
            if (b != Button::None)
                return b;
        }
        if (!g_script->m_buttons.empty()) {
            const Button b = g_script->m_buttons.front();
            g_script->m_buttons.pop_front();
            return b;
        }
        return defaultButton;
    }
    if (presenter().message)
        return presenter().message(text, caption, icon, buttons, defaultButton, parent);
    qCWarning(vessar::platform::lcPlatform) << "message without a presenter:" << caption << text;
    return defaultButton;
}

void SetMessagePresenter(MessagePresenter p)
{
    // Replaces all four functions at once, so a presenter with one left empty also removes the
    // earlier one.
    presenter() = std::move(p);
}

void info(const QString& text, QWidget* parent) { message(text, {}, Icon::Information, {Button::Ok}, Button::Ok, parent); }
void warning(const QString& text, QWidget* parent) { message(text, {}, Icon::Warning, {Button::Ok}, Button::Ok, parent); }
void error(const QString& text, QWidget* parent) { message(text, {}, Icon::Critical, {Button::Ok}, Button::Ok, parent); }

bool ask(const QString& text, QWidget* parent, const QString& caption)
{
    // Yes is also the default button, so an empty script queue or a missing presenter answers
    // true.
    return message(text, caption, Icon::Question, {Button::Yes, Button::No}, Button::Yes, parent) == Button::Yes;
}

QString MessageScript::takeFile(const QString& kind, const QString& caption)
{
    // A file dialog has no text of its own, so the caption fills both fields and lastText() and
    // contains() can find it.
    m_records.push_back({kind, caption, caption, Icon::None});
    if (m_files.empty())
        return {};
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString openFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (g_script)
        return g_script->takeFile(QStringLiteral("open"), caption);
    return presenter().file ? presenter().file(QStringLiteral("open"), caption, dir, filter, parent) : QString();
}

QString saveFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (g_script)
        return g_script->takeFile(QStringLiteral("save"), caption);
    return presenter().file ? presenter().file(QStringLiteral("save"), caption, dir, filter, parent) : QString();
}

QString folderName(const QString& caption, const QString& dir, QWidget* parent)
{
    if (g_script)
        return g_script->takeFile(QStringLiteral("folder"), caption);
    return presenter().file ? presenter().file(QStringLiteral("folder"), caption, dir, QString(), parent) : QString();
}

std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                 int maxLength, QWidget* parent)
{
    if (g_script) {
        g_script->m_records.push_back({QStringLiteral("input"), prompt, caption, Icon::Question});
        if (g_script->m_texts.empty())
            return std::nullopt;
        // The entry may itself be empty, a queued cancel; it still uses up its place in the queue.
        std::optional<QString> typed = g_script->m_texts.front();
        g_script->m_texts.pop_front();
        if (typed && maxLength > 0)
            typed->truncate(maxLength); // the real line edit takes no more
        return typed;
    }
    if (presenter().input)
        return presenter().input(caption, prompt, initial, maxLength, parent);
    qCWarning(vessar::platform::lcPlatform) << "text question without a presenter:" << caption << prompt;
    return std::nullopt;
}

std::optional<FontChoice> chooseFont(const QString& caption, const FontChoice& initial, QWidget* parent)
{
    if (g_script) {
        // The record has an empty text, so lastText() is empty after a font question; the caption
        // is what identifies it in records().
        g_script->m_records.push_back({QStringLiteral("font"), QString(), caption, Icon::None});
        if (g_script->m_fonts.empty())
            return std::nullopt;
        std::optional<FontChoice> chosen = g_script->m_fonts.front();
        g_script->m_fonts.pop_front();
        return chosen;
    }
    if (presenter().font)
        return presenter().font(caption, initial, parent);
    qCWarning(vessar::platform::lcPlatform) << "font dialog without a presenter:" << caption;
    return std::nullopt;
}

} // namespace vessar::ui
