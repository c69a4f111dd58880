/*
 * Collects an address, a mask and a gateway in three rows of four octet editors and closes with OK
 * once they pass IsValidIp. Rows are numbered from 1 outside the class and from 0 in the array, so
 * the accessors subtract one. The entered values stay in the rows, where text() reads them.
 */
#include "devices/ui/networksettingsdialog.h"

#include "devices/networksearch.h"
#include "devices/ui/ipoctetedit.h"
#include "platform/dialogs/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vessar::devices {

NetworkSettingsDialog::NetworkSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm65"));
    setWindowTitle(QStringLiteral("Сетевые настройки"));
    setModal(true);
    auto* l = new QGridLayout(this);
    const char* captions[3] = {"Укажите IP-адрес:", "Укажите маску подсети:", "Укажите основной шлюз:"};
    const QStringList initial[3] = {{"192", "168", "0", "77"}, {"255", "255", "255", "0"}, {"192", "168", "0", "1"}};
    for (int r = 0; r < 3; ++r) {
        QStringList names;
        // The names follow row and octet, from ipEdit1_1 to ipEdit3_4.
        for (int k = 0; k < 4; ++k)
            names << QStringLiteral("ipEdit%1_%2").arg(r + 1).arg(k + 1);
        rows[r] = new IpOctetEdit(names, initial[r], this);
        l->addWidget(new QLabel(QString::fromUtf8(captions[r]), this), r, 0);
        l->addWidget(rows[r], r, 1);
    }
    executeButton = new QPushButton(QStringLiteral("Выполнить"), this);
    executeButton->setObjectName(QStringLiteral("AdvGlowButton128"));
    l->addWidget(executeButton, 3, 0, 1, 2, Qt::AlignCenter);
    connect(executeButton, &QPushButton::clicked, this, &NetworkSettingsDialog::onExecute);
}

void NetworkSettingsDialog::ShowNetworkSettings(const QString& dotted, int row)
{
    // Any other number would index outside rows, so it is ignored.
    if (row < 1 || row > 3)
        return;
    // Parts after the fourth are dropped: "10.0.0.5.9" passes on 10, 0, 0 and 5. A shorter text
    // passes on fewer parts.
    rows[row - 1]->setOctets(dotted.split(QLatin1Char('.')).mid(0, 4));
}

QString NetworkSettingsDialog::text(int row) const { return row >= 1 && row <= 3 ? rows[row - 1]->text() : QString(); }

// Checks in the order address, mask, gateway and stops at the first failure, so one message
// appears per click and the dialog stays open with the input kept. The second argument of
// IsValidIp is true just for the mask.
void NetworkSettingsDialog::onExecute()
{
    const QString caption = QStringLiteral("Ошибка");
    if (!IsValidIp(text(Address), false)) {
        vessar::ui::message(QStringLiteral("Укажите правильный IP-адрес"), caption, vessar::ui::Icon::Critical);
        return;
    }
    if (!IsValidIp(text(Mask), true)) {
        vessar::ui::message(QStringLiteral("Укажите правильную маску подсети"), caption, vessar::ui::Icon::Critical);
        return;
    }
    if (!IsValidIp(text(Gateway), false)) {
        vessar::ui::message(QStringLiteral("Укажите правильный основной шлюз"), caption, vessar::ui::Icon::Critical);
        return;
    }
    accept();
}

} // namespace vessar::devices
