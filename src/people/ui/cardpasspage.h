#pragma once
// The person card's " Печать пропуска " page: the pass print page for the person on the card and
// the button that opens the pass print window for the person of the table row.
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace vessar::printing { class PassPrintPage; }

namespace vessar::people {

class CardPassPage : public QWidget {
    Q_OBJECT
public:
    explicit CardPassPage(QWidget* parent = nullptr);

    // The person of the users table's row on the pass. Within a card load (`inCardLoad`) a page
    // loaded before keeps its settings: only the colour and the preview follow.
    void load(const QStringList& row, bool inCardLoad);
    // The pass on view follows the saved fields.
    void refreshPreview();

    vessar::printing::PassPrintPage* passPage;
    QPushButton* passWindowButton; // AdvGlowButton70

signals:
    // AdvGlowButton70: the pass print window for the person of the current table row.
    void passWindowRequested();

private:
    bool m_ready = false; // loaded once (its settings are on it)
};

} // namespace vessar::people
