#pragma once
// Small builders shared by the tabs of the controller settings page: lists and spin boxes made in
// one line, a list entry chosen safely, a control switched together with its form caption, and the
// text a control shows (as the parameter export writes it).
#include <QString>

#include <initializer_list>

class QComboBox;
class QSpinBox;
class QWidget;

namespace vessar::devices::settingsfields {

QComboBox* makeCombo(QWidget* parent, std::initializer_list<const char*> items, const char* name = nullptr);
QSpinBox* makeSpin(QWidget* parent, int lo, int hi, const char* name = nullptr);
// Chooses the entry, or the first one when index is out of the list.
void setIndex(QComboBox* c, int index);
// A control and its caption in a form layout switched together.
void enableWithLabel(QWidget* w, bool on);
// The shown text of a list, a spin box or a decimal spin box; empty for anything else.
QString shownText(const QWidget* w);

} // namespace vessar::devices::settingsfields
