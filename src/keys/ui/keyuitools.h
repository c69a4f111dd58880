#pragma once
// Small pieces the key windows share: naming a control by its documented name,
// the two error boxes they show, and following a paged grid's resize.
#include <QString>

#include <functional>

class QTableView;
class QWidget;

namespace vessar::keys {

template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Whether key numbers are shown in the Wiegand form (the workstation's setting).
bool WiegandView();

// A refusal: the text, caption "Ошибка", error icon.
void ShowKeyError(const QString& text, QWidget* parent);
// A database failure: its text for the operator (vessar::db::OperatorDbErrorText), plain box.
void ShowFirebirdError(const QString& text, QWidget* parent);

// Calls onResized(topRow) after each resize of the grid, once the grid has laid itself out at
// its new size; topRow is the top visible row (1-based) the operator saw before the resize.
void FollowGridResize(QTableView* grid, std::function<void(int topRow)> onResized);

} // namespace vessar::keys
