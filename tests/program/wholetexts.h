#pragma once
// Whole texts: what of a window's captions, tabs, buttons, labels, group titles, column headers and
// grid cells the operator cannot read whole as the window stands (narrower than its text at its
// font, or clipped by the widgets around it; a grid cell only where the grid has room for it). Only what is shown counts: a hidden page is looked at when a
// row turns to it.
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// One line per cut text: the window, the widget's objectName, its kind, the text, and the widths
// shown and needed. `checked` (when given) counts the texts looked at.
QStringList CutTexts(QWidget* window, int* checked = nullptr);

// Only the titles of the shown horizontal headers (grids, trees) under `root`.
QStringList CutHeaderTitles(QWidget* root, int* checked = nullptr);

// The same as CutTexts, looked at again for a short while until nothing is cut (grids size their columns and
// lists fill a few turns of the event loop after a window shows).
QStringList CutTextsOnceSettled(QWidget* window, int* checked = nullptr, int waitMs = 1500);

} // namespace testsupport
