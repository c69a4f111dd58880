#pragma once
// Registers the sections of the integration module ("Модули и интеграция", "Рассылка
// уведомлений", "Уведомления") and the photo monitor's hooks of the monitoring panel.

namespace vessar::integration {

class PhotoMonitorWindow;

void RegisterIntegrationSections();
// The monitoring panel's photo monitor hooks (part of RegisterIntegrationSections).
void RegisterPhotoMonitorHooks();
// The photo monitor window, made hidden on first use and kept until the main window closes.
PhotoMonitorWindow* PhotoMonitor();

} // namespace vessar::integration
