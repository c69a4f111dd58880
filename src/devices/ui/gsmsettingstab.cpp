/*
 * Builds a form with a server address and a link channel, and sets both back to blank on request.
 */
#include "devices/ui/gsmsettingstab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace vessar::devices {

GsmSettingsTab::GsmSettingsTab(QWidget* parent) : QWidget(parent)
{
    auto* f = new QFormLayout(this);
    gsmAddressEdit = new QLineEdit(this);
    gsmChannelCombo = new QComboBox(this);
    // The blank entry at index 0 is the one clear() goes back to.
    gsmChannelCombo->addItem(QString());
    f->addRow(QStringLiteral("IP-адрес сервера:"), gsmAddressEdit);
    f->addRow(QStringLiteral("Канал связи:"), gsmChannelCombo);
}

void GsmSettingsTab::clear()
{
    gsmAddressEdit->clear();
    gsmChannelCombo->setCurrentIndex(0);
}

} // namespace vessar::devices
