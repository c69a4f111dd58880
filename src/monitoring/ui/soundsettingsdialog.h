#pragma once
// "Настройка звукового сопровождения событий": one row per event sound kind with the file to use
// ("..." chooses an mp3 file) and a play button; "Применить" copies the changed files into the
// sound folder, "Отмена" closes. Made once and kept.
#include "monitoring/eventsounds.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vessar::monitoring {

class SoundSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SoundSettingsDialog(QWidget* parent = nullptr);

    void onChooseFile(EventSoundKind kind);
    void onPlay(EventSoundKind kind);
    void onApply();
    void onCancel();

    QLineEdit* fileEdit(EventSoundKind kind) const { return m_edits[static_cast<int>(kind)]; }
    QPushButton* playButton(EventSoundKind kind) const { return m_play[static_cast<int>(kind)]; }
    QPushButton* applyButton;   // AdvGlowButton1
    QPushButton* cancelButton;  // AdvGlowButton2

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    std::array<QLineEdit*, kEventSoundKindCount> m_edits{};
    std::array<QPushButton*, kEventSoundKindCount> m_play{};
};

} // namespace vessar::monitoring
