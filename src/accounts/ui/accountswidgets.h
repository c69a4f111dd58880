#pragma once
// The small builders of the controls of the accounts section's pages: each control is made with
// its documented objectName and the look the section gives it.
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace vessar::accounts {

// The caption of the settings box of every account type.
QString AccountSettingsTitle();

QLabel* AccountsLabel(const QString& text, QWidget* parent, const QString& name = {});
// A long caption that wraps when the section is narrow.
QLabel* AccountsWrappedLabel(const QString& text, QWidget* parent);
QPushButton* AccountsButton(const QString& name, const QString& text, QWidget* parent);
QLineEdit* AccountsLineEdit(const QString& name, QWidget* parent);
QComboBox* AccountsComboBox(const QString& name, const QStringList& items, QWidget* parent);
QListWidget* AccountsListWidget(const QString& name, QWidget* parent);
// A box that starts ticked.
QCheckBox* AccountsCheckBox(const QString& name, const QString& text, QWidget* parent);

} // namespace vessar::accounts
