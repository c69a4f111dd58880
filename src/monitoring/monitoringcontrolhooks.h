#pragma once
// The hooks the monitoring panel's controls call into the photo monitor, the video monitor and the
// live plans, which install them.
#include "monitoring/monitoringlayout.h"

#include <QString>

#include <functional>
#include <optional>

namespace vessar::monitoring {

// What the photo monitor, the video monitor and the live plans supply to the controls; each may
// be left empty (the control then does nothing, and the layout writes zeros).
struct MonitoringControlHooks {
    // The photo monitor's state when it is shown, nothing otherwise (created hidden if needed).
    std::function<std::optional<PhotoMonitorLayout>()> photoMonitorState;
    // Opens the photo monitor (monitoring runs); true when it is shown afterwards.
    std::function<bool()> openPhotoMonitor;
    // Applies the saved options, cells and geometry (already scaled) to the shown photo monitor.
    std::function<void(const PhotoMonitorLayout& layout)> applyPhotoMonitor;
    // Empties the photo view and forgets whose photo it showed (besides the panel's own view).
    std::function<void()> clearPhotoView;
    std::function<void()> openVideoMonitor;
    // A camera's live video, from a toolbar drop-down or a live plan icon: a Linia camera by its
    // id, a Trassir camera by its guid, with the caption for the video window.
    std::function<void(const QString& id, const QString& caption)> openLiniaCamera;
    std::function<void(const QString& guid, const QString& caption)> openTrassirCamera;
    // The archive of a Linia camera ("Просмотр архива" of a live camera icon).
    std::function<void(const QString& id)> openLiniaArchive;
    // The fire panel's commands of a live Unitronik icon (menu PopupMenu1): fire extinguishing
    // in the icon's object (its id and hint, a sensor's hint beginning with "["), and the reset
    // of fires, alarms and starts.
    std::function<void(const QString& objectId, const QString& hint)> unitronikExtinguish;
    std::function<void()> unitronikReset;
    // The live plan pages (AdvOfficePager_Monitor): active page, page count, height.
    std::function<int()> planPage;
    std::function<int()> planPageCount;
    std::function<void(int page)> setPlanPage;
    std::function<int()> pagerHeight;
    std::function<void(int height)> setPagerHeight;
};
MonitoringControlHooks& monitoringControlHooks();

} // namespace vessar::monitoring
