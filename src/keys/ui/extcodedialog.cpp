/*
 * Edits a 16-bit value as ticks and as a decimal number kept in step. setValueText must be called
 * before each showing; it fills both views and forgets the last answer. A tick changed by the user
 * is recounted into valueEdit, and onChoose takes the answer from there, so a path that sets the
 * ticks by code has to set valueEdit too.
 */
#include "keys/ui/extcodedialog.h"

#include "keys/extcodebits.h"
#include "keys/keymodel.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vessar::keys {

ExtCodeDialog::ExtCodeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm58"));
    setWindowTitle(QStringLiteral("EXT-code"));
    auto* lay = new QGridLayout(this);
    bitList = new QListWidget(this);
    bitList->setObjectName(QStringLiteral("CheckListBox1"));
    for (int n = 16; n >= 1; --n) {
        auto* item = new QListWidgetItem(QString::number(n), bitList);
        // Not selectable, so a row offers its check box and nothing else.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    valueEdit = new QLineEdit(QStringLiteral("0"), this);
    valueEdit->setObjectName(QStringLiteral("Edit1"));
    valueEdit->setReadOnly(true);
    chooseButton = new QPushButton(QString::fromUtf8("Выбрать"), this);
    chooseButton->setObjectName(QStringLiteral("AdvGlowButton48"));
    tickAllButton = new QPushButton(QString::fromUtf8("Отметить все"), this);
    tickAllButton->setObjectName(QStringLiteral("AdvGlowButton175"));
    untickAllButton = new QPushButton(QString::fromUtf8("Снять все отметки"), this);
    untickAllButton->setObjectName(QStringLiteral("AdvGlowButton176"));
    lay->addWidget(bitList, 0, 0, 5, 1);
    lay->addWidget(valueEdit, 0, 1);
    lay->addWidget(tickAllButton, 1, 1);
    lay->addWidget(untickAllButton, 2, 1);
    lay->addWidget(chooseButton, 4, 1);
    resize(280, 420);

    connect(bitList, &QListWidget::itemChanged, this, [this] { onBitClicked(); });
    connect(chooseButton, &QPushButton::clicked, this, &ExtCodeDialog::onChoose);
    connect(tickAllButton, &QPushButton::clicked, this, [this] { onTickAll(true); });
    connect(untickAllButton, &QPushButton::clicked, this, [this] { onTickAll(false); });
}

void ExtCodeDialog::setValueText(const QString& text)
{
    const int value = ExtCodeValue(text);
    valueEdit->setText(QString::number(value));
    showTicks(value);
    m_answer = kExtCodeNotChosen;
}

void ExtCodeDialog::showTicks(int value)
{
    // Each changed row emits itemChanged; unguarded, onBitClicked would write values of a
    // half-changed list into valueEdit.
    m_filling = true;
    const QVector<bool> ticks = ExtCodeTicks(value);
    for (int i = 0; i < 16; ++i)
        bitList->item(i)->setCheckState(ticks[i] ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void ExtCodeDialog::onBitClicked()
{
    if (m_filling)
        return;
    QVector<bool> ticks(16);
    for (int i = 0; i < 16; ++i)
        ticks[i] = bitList->item(i)->checkState() == Qt::Checked;
    valueEdit->setText(QString::number(ExtCodeFromTicks(ticks)));
}

void ExtCodeDialog::onTickAll(bool on)
{
    // 65535 is 2^16 - 1, all sixteen bits set. The number is written separately because showTicks
    // keeps onBitClicked quiet.
    showTicks(on ? 65535 : 0);
    valueEdit->setText(on ? QStringLiteral("65535") : QStringLiteral("0"));
}

void ExtCodeDialog::onChoose()
{
    const int value = valueEdit->text().toInt();
    // A chosen 0 gets its own code; valueEdit is read-only and holds only numbers written here, so
    // toInt does not meet other text.
    m_answer = value == 0 ? kExtCodeChosenZero : value;
    accept();
}

} // namespace vessar::keys
