/*
 * Ties the event sounds to the program through hooks. RegisterEventSounds only stores callbacks;
 * the player, the preparation and the toolbar button come when the main window's Created hook
 * runs. OpenSoundSettings is what that button calls.
 */
#include "monitoring/ui/soundsregister.h"

#include "monitoring/confirmation.h"
#include "monitoring/eventsounds.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/soundsettingsdialog.h"
#include "monitoring/ui/toolbarbutton.h"
#include "mainwindow/ui/sectionregistry.h"
#include "platform/media/qtsoundplayer.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace vessar::monitoring {

void OpenSoundSettings(QWidget* parent)
{
    EventSounds& sounds = EventSounds::instance();
    if (!sounds.ready())
        return;
    // QPointer turns null when the dialog is destroyed with its parent, so the next call makes a
    // new one instead of using a dangling pointer.
    static QPointer<SoundSettingsDialog> dialog;
    if (!dialog)
        dialog = new SoundSettingsDialog(parent);
    dialog->exec();
    // exec() returns only once the dialog has closed, so this sees the files as apply left them;
    // it runs after a cancel too.
    sounds.refreshPresent();
}

void RegisterEventSounds()
{
    // A sound that maps to no kind is silently dropped.
    monitoringHooks().playSound = [](EventSound sound) {
        if (const auto kind = EventSoundKindOf(sound))
            EventSounds::instance().playIfPresent(*kind);
    };
    confirmHooks().playSound = [](const QString& name) {
        if (const auto kind = EventSoundKindByName(name))
            EventSounds::instance().playIfPresent(*kind);
    };
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        EventSounds& sounds = EventSounds::instance();
        // A player set earlier is kept.
        if (!sounds.player())
            sounds.setPlayer(std::make_shared<vessar::media::QtSoundPlayer>());
        // Comes before the panel check, so sounds are prepared even for a window without a
        // monitoring panel.
        sounds.prepare();
        MonitoringPanel* panel = MonitoringPanel::of(mainWindow);
        if (!panel)
            return;
        QToolButton* button = MakeToolBarButton(panel->toolBar, "AdvToolBarButton62",
                                                QStringLiteral("Настройка звукового сопровождения событий"),
                                                QStyle::SP_MediaVolume);
        // Inserts before the layout's last item.
        if (auto* lay = qobject_cast<QHBoxLayout*>(panel->toolBar->layout()))
            lay->insertWidget(lay->count() - 1, button);
        QObject::connect(button, &QToolButton::clicked, button, [button] { OpenSoundSettings(button->window()); });
    });
}

} // namespace vessar::monitoring
