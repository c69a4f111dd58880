#pragma once
// The one seam through which every message box, question and file dialog of the program goes.
// Tests install a script: answers are taken from a queue and every text is recorded, so no test
// ever blocks on a modal box. The seam itself needs no widgets, so the modules' logic may use it;
// the application installs the presenter that shows real boxes (platform/ui/messagebox.h).
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vessar::ui {

enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class Icon { None, Information, Warning, Critical, Question };

struct MessageRecord {
    QString kind;    // "message", "input", "open", "save", "folder"
    QString text;
    QString caption;
    Icon icon = Icon::None;
};

// Shows a modal message box with the given buttons; returns the button pressed (the Escape
// button, or the last button, when the box is closed).
Button message(const QString& text, const QString& caption = {}, Icon icon = Icon::Information,
               const std::vector<Button>& buttons = {Button::Ok}, Button defaultButton = Button::Ok,
               QWidget* parent = nullptr);
void info(const QString& text, QWidget* parent = nullptr);
void warning(const QString& text, QWidget* parent = nullptr);
void error(const QString& text, QWidget* parent = nullptr);
// Yes/No question; true for Yes.
bool ask(const QString& text, QWidget* parent = nullptr, const QString& caption = {});

// File dialogs; an empty text when cancelled.
QString openFileName(const QString& caption, const QString& dir = {}, const QString& filter = {},
                     QWidget* parent = nullptr);
QString saveFileName(const QString& caption, const QString& dir = {}, const QString& filter = {},
                     QWidget* parent = nullptr);
QString folderName(const QString& caption, const QString& dir = {}, QWidget* parent = nullptr);

// A one-line text question (caption, prompt, the text offered). Returns the text typed, or
// nothing when cancelled. maxLength 0 leaves the length free.
std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial = {},
                                 int maxLength = 0, QWidget* parent = nullptr);

// A font with its colour, as a font dialog gives it.
struct FontChoice {
    QFont font;
    QColor colour;
};
// The font dialog (caption, the font offered). Nothing when cancelled.
std::optional<FontChoice> chooseFont(const QString& caption, const FontChoice& initial, QWidget* parent = nullptr);

// What shows a box or a file dialog for real. Without one (and without a script) a message is
// only logged and answered with its default button, a file dialog with the empty text.
struct MessagePresenter {
    std::function<Button(const QString& text, const QString& caption, Icon icon, const std::vector<Button>& buttons,
                         Button defaultButton, QWidget* parent)>
        message;
    // kind: "open", "save" or "folder".
    std::function<QString(const QString& kind, const QString& caption, const QString& dir, const QString& filter,
                          QWidget* parent)>
        file;
    std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& initial,
                                         int maxLength, QWidget* parent)>
        input;
    std::function<std::optional<FontChoice>(const QString& caption, const FontChoice& initial, QWidget* parent)> font;
};
void SetMessagePresenter(MessagePresenter presenter);

// The test script. While installed, no dialog is shown: message() returns the next queued
// button (or the default button when the queue is empty), file dialogs return the next queued
// file name (or empty), and everything shown is recorded.
class MessageScript {
public:
    MessageScript();  // installs itself
    ~MessageScript(); // uninstalls
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    void answer(Button b) { m_buttons.push_back(b); }
    void file(const QString& name) { m_files.push_back(name); }
    // Answers for inputText(): a text typed, or a cancel (nothing). With the queue empty the
    // question is cancelled.
    void text(const QString& typed) { m_texts.push_back(typed); }
    void cancelText() { m_texts.push_back(std::nullopt); }
    // Answers for chooseFont(): a font chosen, or a cancel. With the queue empty it is cancelled.
    void font(const FontChoice& chosen) { m_fonts.push_back(chosen); }
    void cancelFont() { m_fonts.push_back(std::nullopt); }
    // Called for every message box when set (after recording); may return a button to override.
    std::function<Button(const MessageRecord&)> onMessage;

    const std::vector<MessageRecord>& records() const { return m_records; }
    QStringList texts() const;
    QString lastText() const { return m_records.empty() ? QString() : m_records.back().text; }
    bool contains(const QString& text) const { return texts().contains(text); }
    void clear() { m_records.clear(); }
    // Drops the answers queued for questions that have not come.
    void dropAnswers() { m_buttons.clear(); }

    static MessageScript* current();
    // Records a file dialog and returns the next queued file name (empty when none).
    QString takeFile(const QString& kind, const QString& caption);

private:
    friend Button message(const QString&, const QString&, Icon, const std::vector<Button>&, Button, QWidget*);
    friend QString openFileName(const QString&, const QString&, const QString&, QWidget*);
    friend QString saveFileName(const QString&, const QString&, const QString&, QWidget*);
    friend QString folderName(const QString&, const QString&, QWidget*);
    friend std::optional<QString> inputText(const QString&, const QString&, const QString&, int, QWidget*);
    friend std::optional<FontChoice> chooseFont(const QString&, const FontChoice&, QWidget*);
    std::deque<Button> m_buttons;
    std::deque<QString> m_files;
    std::deque<std::optional<QString>> m_texts;
    std::deque<std::optional<FontChoice>> m_fonts;
    std::vector<MessageRecord> m_records;
    MessageScript* m_previous = nullptr;
};

} // namespace vessar::ui
