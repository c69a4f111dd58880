#pragma once
// A tool-bar button of the monitoring subsystem's panels: flat, a 24-pixel standard picture, the
// documented name as objectName and the hint as tool tip.
#include <QStyle>

class QToolButton;
class QWidget;

namespace vessar::monitoring {

QToolButton* MakeToolBarButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon);

} // namespace vessar::monitoring
