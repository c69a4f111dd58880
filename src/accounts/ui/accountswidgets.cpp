/*
 * Builds the Qt controls of the accounts pages, giving each its text, parent and starting look in
 * one call. The parent owns the control, so callers keep the returned pointers without freeing
 * them. Placing a control in a layout and connecting its signals stays with the caller.
 */
#include "accounts/ui/accountswidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vessar::accounts {

QString AccountSettingsTitle() { return QStringLiteral(" Дополнительные настройки "); }

QLabel* AccountsLabel(const QString& text, QWidget* parent, const QString& name)
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QLabel* AccountsWrappedLabel(const QString& text, QWidget* parent)
{
    QLabel* l = AccountsLabel(text, parent);
    l->setWordWrap(true);
    // A wrapping label can shrink a lot, so this floor keeps it from becoming a column of single
    // words.
    l->setMinimumWidth(160);
    return l;
}

QPushButton* AccountsButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* AccountsLineEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QComboBox* AccountsComboBox(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    // The size hint follows 12 characters plus an icon, not the longest item, so a long entry does
    // not widen the page.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

QListWidget* AccountsListWidget(const QString& name, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->setMinimumHeight(90);
    return l;
}

QCheckBox* AccountsCheckBox(const QString& name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(true);
    return c;
}

} // namespace vessar::accounts
