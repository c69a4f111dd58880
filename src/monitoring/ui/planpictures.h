#pragma once
// The pictures of plan icons, drawn by the program itself: controller states, CAN controllers,
// sub-device plates off and lit, both camera kinds in eight directions, fire-panel devices and
// sensors (coloured and grey), and the small menu pictures.
#include "monitoring/planmodel.h"

#include <QPixmap>
#include <QString>

class QLabel;
class QScrollArea;

namespace vessar::monitoring {

// The picture of a name the plans use ("Image_lib", "image_lib_open_sec_alarm", "image_linia45",
// "image_unitronik2", "image_unitronik2_grey", "menu0", ...); names are matched without regard to
// case. An unknown name gives a null pixmap.
QPixmap PlanPicture(const QString& name);

// The picture name of an icon as first shown (a controller in control, a plate off, a camera at
// its angle, a fire-panel object by its kind).
QString PlanIconPictureName(const PlanIcon& icon);

// A plan page: a borderless scroll box in the plans' page colour holding the plan picture at
// (0, 0), sized to the picture (or `emptySize` without one). `picture` receives the picture label.
QScrollArea* MakePlanPageBox(const QByteArray& jpeg, const QSize& emptySize, QLabel** picture);

} // namespace vessar::monitoring
