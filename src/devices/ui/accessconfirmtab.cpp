/*
 * Shows and edits the access confirmation settings of two readers, one grid column each, with
 * index 0 for reader 1 and 1 for reader 2 in all the widget arrays. load fills the widgets from a
 * DvsRow and store writes them back. The wait time governs the rest of a column: at 0 its other
 * settings are disabled. m_class must be set before load, which takes the wait limit and the port
 * rule from it.
 */
#include "devices/ui/accessconfirmtab.h"

#include "devices/controllerpagerules.h"
#include "devices/controllersettingscodec.h"
#include "devices/ui/settingsfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace vessar::devices {

using namespace settingsfields;

AccessConfirmTab::AccessConfirmTab(QWidget* parent) : QWidget(parent)
{
    auto* g = new QGridLayout(this);
    const char* captions[] = {"Время ожидания подтверждения  (секунд):", "Ожидать подтверждение для:",
                              "По окончании ожидания (таймаут):", "Кнопка во время ожидания:",
                              "Термодатчик во время ожидания:", "Отправлять запрос на UDP-порт:"};
    // Row 0 is kept for the reader headings, so caption n stands in grid row n + 1, matching the
    // rows used for the widgets below.
    for (int row = 0; row < 6; ++row)
        g->addWidget(new QLabel(QString::fromUtf8(captions[row]), this), row + 1, 0);
    for (int r = 0; r < 2; ++r) {
        const int col = r + 1;
        confirmHeads[r] = new QLabel(this);
        g->addWidget(confirmHeads[r], 0, col);
        auto* waitRow = new QHBoxLayout;
        waitSpins[r] = makeSpin(this, 0, 600);
        waitOffLinks[r] = new QLabel(QStringLiteral("0 = <a href=\"off\">отключить</a>"), this);
        waitRow->addWidget(waitSpins[r]);
        waitRow->addWidget(waitOffLinks[r]);
        g->addLayout(waitRow, 1, col);
        filterCombos[r] = makeCombo(this, {"всех ключей", "изымаемых ключей", "не изымаемых ключей", "неизвестных ключей"});
        timeoutCombos[r] = makeCombo(this, {"доступ разрешить", "доступ запретить"});
        buttonCombos[r] = makeCombo(this, {"не используется", "используется для разрешения", "используется для запрета"});
        thermoCombos[r] = makeCombo(this, {"не используется", "используется"});
        g->addWidget(filterCombos[r], 2, col);
        g->addWidget(timeoutCombos[r], 3, col);
        g->addWidget(buttonCombos[r], 4, col);
        g->addWidget(thermoCombos[r], 5, col);
        auto* udpRow = new QHBoxLayout;
        udpChecks[r] = new QCheckBox(this);
        udpPortSpins[r] = makeSpin(this, 6000, 7999);
        udpRow->addWidget(udpChecks[r]);
        udpRow->addWidget(udpPortSpins[r], 1);
        g->addLayout(udpRow, 6, col);
        // Setting 0 goes through valueChanged, so the link also disables the rest of the column.
        connect(waitOffLinks[r], &QLabel::linkActivated, this, [this, r] { waitSpins[r]->setValue(0); });
        connect(waitSpins[r], &QSpinBox::valueChanged, this, [this, r] { onWaitChanged(r); });
        // The class is not tested here, so load has to call onWaitChanged after setting the tick.
        connect(udpChecks[r], &QCheckBox::toggled, this, [this, r](bool on) {
            udpPortSpins[r]->setEnabled(on && waitSpins[r]->value() > 0);
        });
        // activated fires only on the operator's own choice, so values set by load do not trigger
        // the exclusion in onThermoChosen.
        connect(thermoCombos[r], &QComboBox::activated, this, [this, r] { onThermoChosen(r); });
    }
    // Never placed in the grid, so it is hidden to keep it from lying over the tab; load and store
    // still pass cfr_t through it.
    confirmTypeCombo = makeCombo(this, {"диалоговое окно"});
    confirmTypeCombo->hide();
    g->setRowStretch(7, 1);
}

void AccessConfirmTab::load(const DvsRow& r)
{
    // One byte holds both filters, reader 1 in the high half: 0x21 gives 2 for reader 1 and 1 for
    // reader 2. KeyFilterPosition then maps the digit to a list position.
    const int filters[2] = {(r.flag7 >> 4) & 0xF, r.flag7 & 0xF};
    const int waits[2] = {r.cfr_T1, r.cfr_T2};
    const int timeouts[2] = {r.cfr_A1, r.cfr_A2};
    const int buttons[2] = {r.cfr_b, r.cfr_b2};
    const int thermos[2] = {r.cfr_td, r.cfr_td2};
    const int ports[2] = {r.cfr_port, r.cfr_port2};
    for (int i = 0; i < 2; ++i) {
        // The limit goes first, because setValue clamps to the current range. For class 1 a stored
        // 30 is shown as 10.
        waitSpins[i]->setMaximum(m_class == 1 ? 10 : 600);
        waitSpins[i]->setValue(waits[i]);
        setIndex(filterCombos[i], KeyFilterPosition(filters[i]));
        setIndex(timeoutCombos[i], timeouts[i]);
        setIndex(buttonCombos[i], buttons[i]);
        setIndex(thermoCombos[i], thermos[i]);
        // Class 1 is read by the class 2 rule; its port widgets stay disabled in any case.
        const UdpPortView port = UdpPortFromColumn(ports[i], m_class == 1 ? 2 : m_class);
        udpPortSpins[i]->setValue(port.port);
        udpChecks[i]->setChecked(port.ticked);
        // Called explicitly because valueChanged stays silent when the new value equals the old
        // one, and the class may have changed meanwhile. It comes last so that it sees the final
        // tick.
        onWaitChanged(i);
    }
    setIndex(confirmTypeCombo, r.cfr_t);
}

// With o at 0 reader 1 is the entrance and reader 2 the exit, 1 swaps them, and any other value
// leaves the direction out. The headings are blank until this is called.
void AccessConfirmTab::updateHeads(int o)
{
    confirmHeads[0]->setText(o == 0 ? QStringLiteral("Считыватель №1 (вход)") : o == 1 ? QStringLiteral("Считыватель №1 (выход)")
                                                                                        : QStringLiteral("Считыватель №1"));
    confirmHeads[1]->setText(o == 0 ? QStringLiteral("Считыватель №2 (выход)") : o == 1 ? QStringLiteral("Считыватель №2 (вход)")
                                                                                         : QStringLiteral("Считыватель №2"));
}

// Disabled widgets are stored as well, so switching the wait to 0 does not lose the column's other
// choices.
void AccessConfirmTab::store(DvsRow& r) const
{
    r.cfr_T1 = waitSpins[0]->value();
    r.cfr_T2 = waitSpins[1]->value();
    // The reverse of the split in load: digits 2 and 1 give 2 * 16 + 1 = 33, which is 0x21.
    r.flag7 = KeyFilterDigit(filterCombos[0]->currentIndex()) * 16 + KeyFilterDigit(filterCombos[1]->currentIndex());
    r.cfr_A1 = timeoutCombos[0]->currentIndex();
    r.cfr_A2 = timeoutCombos[1]->currentIndex();
    r.cfr_b = buttonCombos[0]->currentIndex();
    r.cfr_b2 = buttonCombos[1]->currentIndex();
    r.cfr_td = thermoCombos[0]->currentIndex();
    r.cfr_td2 = thermoCombos[1]->currentIndex();
    r.cfr_t = confirmTypeCombo->currentIndex();
    r.cfr_port = UdpPortColumn(udpPortSpins[0]->value(), udpChecks[0]->isChecked());
    r.cfr_port2 = UdpPortColumn(udpPortSpins[1]->value(), udpChecks[1]->isChecked());
}

// Texts come in pairs, reader 1 before reader 2 for each setting. The UDP ticks and the hidden
// type are not among them.
QStringList AccessConfirmTab::exportTexts() const
{
    return {shownText(waitSpins[0]),     shownText(waitSpins[1]),     shownText(filterCombos[0]), shownText(filterCombos[1]),
            shownText(timeoutCombos[0]), shownText(timeoutCombos[1]), shownText(buttonCombos[0]), shownText(buttonCombos[1]),
            shownText(thermoCombos[0]),  shownText(thermoCombos[1]),  shownText(udpPortSpins[0]), shownText(udpPortSpins[1])};
}

void AccessConfirmTab::onWaitChanged(int r)
{
    const bool on = waitSpins[r]->value() > 0;
    for (QWidget* w : {static_cast<QWidget*>(filterCombos[r]), static_cast<QWidget*>(timeoutCombos[r]),
                       static_cast<QWidget*>(buttonCombos[r]), static_cast<QWidget*>(thermoCombos[r])})
        w->setEnabled(on);
    udpChecks[r]->setEnabled(on && m_class != 1);
    // The port needs three things at once: a wait above 0, a class other than 1 and the tick.
    udpPortSpins[r]->setEnabled(on && m_class != 1 && udpChecks[r]->isChecked());
}

// At most one reader may use the thermo sensor: choosing it for one resets the other to "не
// используется". Choosing "не используется" leaves the other reader alone.
void AccessConfirmTab::onThermoChosen(int r)
{
    if (thermoCombos[r]->currentIndex() == 1)
        thermoCombos[1 - r]->setCurrentIndex(0);
}

} // namespace vessar::devices
