/*
 * Builds the personnel officer's settings and moves them between the widgets and an account's
 * rights. The edit flag given to the constructor decides whether archiveModeChooser exists, and
 * Reset and ReadInto allow for its absence. Chooser indexes serve directly as the values read out,
 * so the item order is part of the data.
 */
#include "accounts/ui/personnelsettingsbox.h"

#include "accounts/accountactions.h"
#include "accounts/ui/accountscopelists.h"
#include "accounts/ui/accountswidgets.h"
#include "accounts/ui/departmentpickerdialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace vessar::accounts {

PersonnelSettingsBox::PersonnelSettingsBox(bool edit, const AccountsPageHost& host)
    : QGroupBox(AccountSettingsTitle())
{
    setObjectName(edit ? QStringLiteral("dop2_edt") : QStringLiteral("dop2_new"));
    auto* grid = new QGridLayout(this);

    // Load selects index 1 for forbidden loads and ReadInto hands the index on, so "нет" must stay
    // first.
    loadProhibitionChooser = AccountsComboBox(edit ? QStringLiteral("ComboBox66") : QStringLiteral("ComboBox65"),
                                              {QStringLiteral("нет"), QStringLiteral("да")}, this);
    auto* form = new QGridLayout;
    form->setColumnStretch(0, 1);
    form->setColumnStretch(1, 1);
    form->addWidget(AccountsWrappedLabel(QStringLiteral("Запретить загрузку данных в контроллеры:"), this), 0, 0);
    form->addWidget(loadProhibitionChooser, 0, 1);
    if (edit) {
        archiveModeChooser = AccountsComboBox(
            QStringLiteral("ComboBox115"),
            {QStringLiteral("спрашивать"), QStringLiteral("всегда \"да\""), QStringLiteral("всегда \"нет\"")}, this);
        form->addWidget(
            AccountsWrappedLabel(QStringLiteral("Перемещать пользователей в архивную таблицу при удалении:"), this), 1, 0);
        form->addWidget(archiveModeChooser, 1, 1);
    }
    grid->addLayout(form, 0, 0, 1, 2);

    lists = new AccountScopeLists(this, grid, 1,
                                  edit ? DepartmentPickerMode::PersonnelEdit : DepartmentPickerMode::PersonnelAdd, host);
}

void PersonnelSettingsBox::Reset()
{
    loadProhibitionChooser->setCurrentIndex(0);
    if (archiveModeChooser)
        archiveModeChooser->setCurrentIndex(0);
    lists->Reset();
}

// For the edit variant only: archiveModeChooser is null on the add page and is used here without a
// check.
void PersonnelSettingsBox::Load(const QString& uSet, const QString& uSet3)
{
    loadProhibitionChooser->setCurrentIndex(DecodeLoadsForbidden(uSet) ? 1 : 0);
    // The mode is the first field of u_set3: "2|5" gives 2. Empty or non-numeric text gives 0, and
    // the next line also turns an out-of-range "7" into 0, "спрашивать".
    const int mode = uSet3.section(QLatin1Char('|'), 0, 0).toInt();
    archiveModeChooser->setCurrentIndex(mode >= 0 && mode < 3 ? mode : 0);
}

void PersonnelSettingsBox::ReadInto(AccountRightsBoxes& boxes) const
{
    boxes.loadProhibition = loadProhibitionChooser->currentIndex();
    boxes.deleteMode = archiveModeChooser ? archiveModeChooser->currentIndex() : 0;
}

} // namespace vessar::accounts
