#pragma once
// "Карточка пользователя": the main fields of one person of the register or the archive, with
// tick boxes choosing what the card print holds.
#include "printing/personcardreport.h"

#include <QDialog>
#include <QImage>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vessar::report {
class PreviewWindow;
}

namespace vessar::printing {

class PersonCardDialog : public QDialog {
    Q_OBJECT
public:
    explicit PersonCardDialog(QWidget* parent = nullptr);

    // Set by the opener before showing: the mode and the id.
    void setPerson(CardSource source, qint64 personId);
    // Reads the person and the photo (the showing does this).
    void load();

    // "Печать отмеченных полей": the card in the preview window.
    vessar::report::PreviewWindow* onPrintTicked();
    void onTickAll();
    void onClearAll();

    // The window kept for the program's life; its ticks persist between openings.
    static PersonCardDialog* instance(QWidget* parent);
    // The openers: the users section's button (register) and the archive list's double click.
    static void open(CardSource source, qint64 personId, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QCheckBox*, kCardFields> m_ticks{};
    std::array<QLineEdit*, kCardFields> m_edits{};
    QCheckBox* m_photoTick = nullptr;
    QLabel* m_photo = nullptr;
    QImage m_image;
    CardSource m_source = CardSource::Register;
    qint64 m_id = 0;
    bool m_shownOnce = false;
};

} // namespace vessar::printing
