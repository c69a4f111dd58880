#pragma once
// Small pieces the key windows share: naming a control by its documented name
// and the two error boxes they show.
#include <QString>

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
// A database failure: "Ошибка Firebird: " + the database's text (plain box).
void ShowFirebirdError(const QString& text, QWidget* parent);

} // namespace vessar::keys
