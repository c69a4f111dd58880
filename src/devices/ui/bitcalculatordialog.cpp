/*
 * Shows one BitCalculator in a non-modal window and keeps the widgets in step with it. An edit
 * travels one way: the widget's signal stores the new value in m_calc, then recalculate() writes
 * the state back through syncControls() and redraws the views and results. m_syncing is set during
 * that write-back, so that values set by the code are not taken for the operator's.
 * OpenBitCalculator() keeps a single window and reuses it, and each showing starts again from the
 * input 0.
 */
#include "devices/ui/bitcalculatordialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::devices {

namespace {

QLabel* named(QLabel* l, const char* name)
{
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The labels draw Qt's rich text, which takes a background colour from a span's style rather
// than from the font mark.
QString shown(QString html)
{
    // The match is literal and case sensitive, so the calculator's views have to write these two
    // opening marks letter for letter. A differently spelt mark would stay as it is while its
    // closing mark still turned into a span's.
    return html.replace(QStringLiteral("<FONT bgcolor=\"#FFFF00\">"), QStringLiteral("<span style=\"background-color:#FFFF00\">"))
        .replace(QStringLiteral("</FONT>"), QStringLiteral("</span>"))
        .replace(QStringLiteral("<FONT color=\"#808080\">"), QStringLiteral("<span style=\"color:#808080\">"));
}

} // namespace

BitCalculatorDialog::BitCalculatorDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm68"));
    setWindowTitle(QStringLiteral("Битовый калькулятор"));
    setModal(false);
    auto* l = new QFormLayout(this);
    inputEdit = new QLineEdit(QStringLiteral("0"), this);
    inputEdit->setObjectName(QStringLiteral("Edit1"));
    // The star also admits an empty field, so the operator can clear it before typing; the
    // calculator then receives an empty string.
    inputEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setStyleHint(QFont::Monospace);
    frameLabel = named(new QLabel(this), "label13");
    reversedLabel = named(new QLabel(this), "label23");
    for (QLabel* v : {frameLabel, reversedLabel}) {
        v->setTextFormat(Qt::RichText);
        v->setFont(mono);
    }
    hexLabel = named(new QLabel(this), "Label14");
    hexLabel->setFont(mono);
    shiftSpin = new QSpinBox(this);
    shiftSpin->setObjectName(QStringLiteral("SpinEdit1"));
    countSpin = new QSpinBox(this);
    countSpin->setObjectName(QStringLiteral("SpinEdit2"));
    lengthList = new QComboBox(this);
    lengthList->setObjectName(QStringLiteral("ComboBox1"));
    for (int i = 0; i < kFrameLengthCount; ++i)
        lengthList->addItem(FrameLengthText(i));
    lengthList->setCurrentIndex(m_calc.frameLength());
    reverseBox = new QCheckBox(QStringLiteral("Обратный порядок байт"), this);
    reverseBox->setObjectName(QStringLiteral("CheckBox1"));
    resultBin = named(new QLabel(this), "Label10");
    resultDec = named(new QLabel(this), "Label11");
    resultHex = named(new QLabel(this), "Label12");
    for (QLabel* v : {resultBin, resultDec, resultHex})
        v->setFont(mono);

    l->addRow(QStringLiteral("Введите исходное значение (Dec):"), inputEdit);
    auto* views = new QWidget(this);
    auto* vl = new QVBoxLayout(views);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->addWidget(frameLabel);
    vl->addWidget(reversedLabel);
    l->addRow(QStringLiteral("Bin:"), views);
    l->addRow(QStringLiteral("Hex:"), hexLabel);
    l->addRow(QStringLiteral("Укажите битовый сдвиг вправо:"), shiftSpin);
    l->addRow(QStringLiteral("Укажите число значимых бит после сдвига: "), countSpin);
    l->addRow(QStringLiteral("Длина посылки:"), lengthList);
    l->addRow(QString(), reverseBox);
    auto* result = new QLabel(QStringLiteral("<b>Результат:</b>"), this);
    l->addRow(result);
    l->addRow(QStringLiteral("Bin:"), resultBin);
    l->addRow(QStringLiteral("Dec:"), resultDec);
    l->addRow(QStringLiteral("Hex:"), resultHex);

    // textEdited comes from typing only and not from setText(), which is why this slot, unlike
    // those below, needs no m_syncing check.
    connect(inputEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_calc.setInput(t);
        recalculate();
    });
    // valueChanged also fires when syncControls() sets the value or narrows the range; without the
    // check a half-written state would go back into the calculator and start recalculate() again
    // from within itself.
    connect(shiftSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_syncing)
            return;
        m_calc.setShift(v);
        recalculate();
    });
    connect(countSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_syncing)
            return;
        m_calc.setCount(v);
        recalculate();
    });
    connect(lengthList, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_syncing)
            return;
        m_calc.setFrameLength(i);
        recalculate();
    });
    connect(reverseBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_calc.setReversed(on);
        recalculate();
    });
    recalculate();
}

void BitCalculatorDialog::syncControls()
{
    m_syncing = true;
    const int w = m_calc.width();
    inputEdit->setMaxLength(FrameInputMaxLength(m_calc.frameLength()));
    // Written only when it differs, because setText() moves the cursor to the end and would
    // disturb typing in the middle of the number.
    if (inputEdit->text() != m_calc.input())
        inputEdit->setText(m_calc.input());
    // The range goes before the value, or a value above the old maximum would be clamped. With a
    // width of 32 the shift runs from 0 to 31 and the count from 1 to 32, as at least one bit has
    // to remain.
    shiftSpin->setRange(0, w - 1);
    shiftSpin->setValue(m_calc.shift());
    countSpin->setRange(1, w);
    countSpin->setValue(m_calc.count());
    lengthList->setCurrentIndex(m_calc.frameLength());
    reverseBox->setChecked(m_calc.reversed());
    m_syncing = false;
}

void BitCalculatorDialog::recalculate()
{
    syncControls();
    frameLabel->setText(shown(m_calc.frameView()));
    // With the byte order reversed the plain frame stays visible but greyed, and the reversed one
    // appears below it.
    frameLabel->setEnabled(!m_calc.reversed());
    reversedLabel->setText(shown(m_calc.reversedView()));
    reversedLabel->setVisible(m_calc.reversed());
    hexLabel->setText(m_calc.inputHex());
    resultBin->setText(m_calc.resultBinary());
    resultDec->setText(m_calc.resultDecimal());
    resultHex->setText(m_calc.resultHex());
}

void BitCalculatorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_calc.setInput(QStringLiteral("0"));
    m_calc.setFrameLength(lengthList->currentIndex());
    recalculate();
}

void OpenBitCalculator(QWidget* parent)
{
    // QPointer turns null when the window is destroyed along with its parent, so the next call
    // makes a new one instead of using a dead pointer. The parent counts only on the call that
    // makes the window.
    static QPointer<BitCalculatorDialog> window;
    if (!window)
        window = new BitCalculatorDialog(parent ? parent->window() : nullptr);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace vessar::devices
