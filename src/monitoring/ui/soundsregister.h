#pragma once
class QWidget;

namespace vessar::monitoring {

// Event sounds: the real audio output, the sound step of the main window's creation, the sound
// hooks of the live events and the confirmation window, and the settings button
// "Настройка звукового сопровождения событий" (AdvToolBarButton62) of the monitoring toolbar.
void RegisterEventSounds();

// AdvToolBarButton62: nothing while the output did not start; otherwise the settings window
// (made once), and afterwards the kinds whose file now exists may sound.
void OpenSoundSettings(QWidget* parent);

} // namespace vessar::monitoring
