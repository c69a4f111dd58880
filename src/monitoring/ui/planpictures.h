#pragma once
// The pictures of plan icons, drawn by the program itself: controller states, CAN controllers,
// sub-device plates off and lit, both camera kinds in eight directions, fire-panel devices and
// sensors (coloured and grey), and the small menu pictures.
#include <QPixmap>
#include <QString>

namespace vessar::monitoring {

// The picture of a name the plans use ("Image_lib", "image_lib_open_sec_alarm", "image_linia45",
// "image_unitronik2", "image_unitronik2_grey", "menu0", ...); names are matched without regard to
// case. An unknown name gives a null pixmap.
QPixmap PlanPicture(const QString& name);

} // namespace vessar::monitoring
