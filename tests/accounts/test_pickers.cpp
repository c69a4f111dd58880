// The pickers of the accounts section on the demo databases: the department tree, the device
// check list and the per-controller rights table with its header popup and the rights text it
// composes.
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "accounts/ui/controllerrightsdialog.h"
#include "accounts/operatoraccounts.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::session;
using namespace vessar::accounts;

using vessar::ui::StringGrid;

namespace {

// The demo controllers by name, as the pickers list them.
const QStringList kDeviceItems = {
    "[00:00:3A:1B:2C:05] Бухгалтерия", "[00:00:3B:1B:2C:06] Въезд на парковку", "[00:00:3A:1B:2C:01] Главный вход",
    "[00:00:3D:1B:2C:04] Серверная",   "[00:00:3C:1B:2C:03] Склад",             "[00:00:3B:1B:2C:02] Служебный вход",
};

// Gives each test open main connections and an account table holding no login but admin.
class Pickers : public testsupport::DemoDatabasesSuite {
protected:
    void SetUp() override
    {
        OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
        // Accounts added by storeRights are removed here, before the next test, so it can store
        // the same login again.
        pFIBDatabase1().exec(QStringLiteral("delete from fb_uzp where u_login <> 'admin'"));
    }
    // The last test closes the connections itself, so this call also has to cope with connections
    // that are already closed.
    void TearDown() override { CloseMainConnections(); }

    // Stores an observer account with the given rights. The hexadecimal text goes through
    // DeviceRightsTextToBlob because the column holds the packed bytes, not the text.
    static void storeRights(const QString& login, const QString& rightsText)
    {
        pFIBDatabase1().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_dvsr) values (:l,'',3,'0000',:d)"),
                             {{"l", login}, {"d", DeviceRightsTextToBlob(rightsText)}});
    }

    // The ticks of a row as six "1"/"0".
    static QString ticks(ControllerRightsDialog& w, int row)
    {
        QString out;
        for (int c = ControllerRightsDialog::ColFirstRight; c <= ControllerRightsDialog::ColLastRight; ++c)
            out += w.rightsGrid->GetCheckBoxState(c, row) ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }
    // Finds a controller by the hidden id column, because the visible column holds its name. Data
    // rows are counted from 1, as the loops in the tests do.
    static int rowOf(ControllerRightsDialog& w, const QString& id) { return w.rightsGrid->FindRow(ControllerRightsDialog::ColId, id); }

};

} // namespace

// The order of the result follows the list on the screen, not the order of currentDevices or of
// the ticking.
TEST_F(Pickers, DeviceListTicksTheCurrentDevicesAndAppliesInListOrder)
{
    DevicePickerDialog w;
    w.mode = DevicePickerMode::PersonnelAdd;
    // The ids are stored without the colons that the list shows, and in the reverse of the list
    // order, so a result that merely copied this text would be noticed.
    w.currentDevices = QStringLiteral("00003C1B2C03,00003A1B2C01,");
    w.show();
    // Stops the test on a wrong count, since the checks below use fixed positions in the list.
    ASSERT_EQ(w.deviceList->count(), kDeviceItems.size());
    QStringList texts, ticked;
    for (int i = 0; i < w.deviceList->count(); ++i) {
        texts << w.deviceList->item(i)->text();
        if (w.deviceList->item(i)->checkState() == Qt::Checked)
            ticked << w.deviceList->item(i)->text();
    }
    EXPECT_EQ(texts, kDeviceItems);
    EXPECT_EQ(ticked, (QStringList{"[00:00:3A:1B:2C:01] Главный вход", "[00:00:3C:1B:2C:03] Склад"}));

    // This tick is made last but comes first in resultText, as item 0 stands at the top of the
    // list.
    w.deviceList->item(0)->setCheckState(Qt::Checked); // Бухгалтерия
    w.onApply();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.resultText, QStringLiteral("00003A1B2C05,00003A1B2C01,00003C1B2C03,"));
    EXPECT_EQ(w.resultItems, (QStringList{kDeviceItems[0], kDeviceItems[2], kDeviceItems[4]}));
    EXPECT_EQ(w.resultCount, 3);

    // Shown again: the previous result is gone; "Отметить все" / "Снять все отметки".
    w.currentDevices.clear();
    // Each show must refill the list from currentDevices and drop the old result; otherwise the
    // three earlier devices would still be in resultText.
    w.show();
    EXPECT_TRUE(w.resultText.isEmpty());
    w.onCheckAll();
    w.onApply();
    EXPECT_EQ(w.resultCount, 6);
    // The text ends with a comma, yet it must decode to six ids, not seven.
    EXPECT_EQ(DecodeDeviceList(w.resultText).size(), 6);
    w.show();
    w.onUncheckAll();
    w.onApply();
    EXPECT_EQ(w.resultText, QString());
    EXPECT_EQ(w.resultCount, 0);
}

// The dialog keeps two trees, one with names and one with ids, and finds the id of a department by
// its position. The test checks that the two match and that only a real department can be chosen.
TEST_F(Pickers, DepartmentTreeMirrorsTheIdsAndIgnoresTheRoot)
{
    DepartmentPickerDialog w;
    w.mode = DepartmentPickerMode::PersonnelAdd;
    w.show();
    ASSERT_EQ(w.departmentTree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w.departmentTree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("ОРГАНИЗАЦИЯ"));
    EXPECT_EQ(w.departmentIdTree->topLevelItem(0)->text(0), QStringLiteral("1001"));
    EXPECT_EQ(root->childCount(), 5);

    // Both trees have the same shape; the nested department sits under "ИТ-отдел".
    QStringList shown, ids;
    // The iterator visits a parent before its children, so equal indexes in the two lists mean
    // equal places in the trees. Seven entries are the root, its five children and one nested
    // department.
    for (QTreeWidgetItemIterator it(w.departmentTree); *it; ++it)
        shown << (*it)->text(0);
    for (QTreeWidgetItemIterator it(w.departmentIdTree); *it; ++it)
        ids << (*it)->text(0);
    ASSERT_EQ(shown.size(), 7);
    ASSERT_EQ(ids.size(), 7);
    const int it = shown.indexOf(QStringLiteral("ИТ-отдел"));
    // indexOf gives -1 when the name is absent, which must not reach the indexing below.
    ASSERT_GE(it, 0);
    EXPECT_EQ(ids[it], QStringLiteral("1690000000004"));
    // The nested department follows its parent directly in this order, hence the index plus one.
    EXPECT_EQ(shown[it + 1], QStringLiteral("Группа технической поддержки"));
    EXPECT_EQ(ids[it + 1], QStringLiteral("1690000000006"));

    // A double click on the root changes nothing and keeps the window open.
    w.departmentTree->setCurrentItem(root);
    w.onDepartmentDoubleClicked();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.chosenId.isEmpty());

    // The item is looked up by name, so the test does not depend on where the department stands
    // among its siblings.
    QTreeWidgetItem* nested = nullptr;
    for (QTreeWidgetItemIterator i(w.departmentTree); *i; ++i)
        if ((*i)->text(0) == QStringLiteral("Группа технической поддержки"))
            nested = *i;
    ASSERT_NE(nested, nullptr);
    w.departmentTree->setCurrentItem(nested);
    w.onDepartmentDoubleClicked();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.chosenName, QStringLiteral("Группа технической поддержки"));
    // The id comes from the second tree, at the same place as the chosen name.
    EXPECT_EQ(w.chosenId, QStringLiteral("1690000000006"));
}

TEST_F(Pickers, RightsTableReadsTheStoredWordsAndWritesOnlyIncompleteRows)
{
    // Бухгалтерия with word 0; Склад with only "Видимый" cleared; a record of a controller that no
    // longer exists; the other controllers have no record.
    storeRights(QStringLiteral("obs"), QStringLiteral("00003A1B2C050000" "00003C1B2C03003E" "AABBCCDDEEFF0001"));
    ControllerRightsDialog w;
    // The login has to be set before show, which is when the stored rights are read into the grid.
    w.rightsLogin = QStringLiteral("obs");
    w.forNewAccount = false;
    w.show();
    ASSERT_EQ(w.rightsGrid->DataRowCount(), 6);
    EXPECT_TRUE(w.rightsGrid->IsHiddenColumn(ControllerRightsDialog::ColId));
    EXPECT_EQ(w.rightsGrid->Row(), 1);
    QStringList headers;
    // The id column comes after the boxes, so stopping before it covers the name and the six
    // rights.
    for (int c = 0; c < ControllerRightsDialog::ColId; ++c)
        headers << w.rightsGrid->Header(c);
    EXPECT_EQ(headers, (QStringList{"Контроллер", "Видимый", "Мониторинг", "Изменить режим", "Охрана", "Нажать кнопку", "Отчет"}));

    EXPECT_EQ(ticks(w, rowOf(w, "00003A1B2C05")), QStringLiteral("000000"));
    EXPECT_EQ(ticks(w, rowOf(w, "00003C1B2C03")), QStringLiteral("011111"));
    // A controller without a record has every right, so its row starts fully ticked.
    EXPECT_EQ(ticks(w, rowOf(w, "00003A1B2C01")), QStringLiteral("111111"));

    // Unchanged: the two records are written again, the deleted controller's record is gone.
    w.onApply();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Only rows lacking a tick are written, in grid order. The four fully ticked rows yield
    // nothing, and the unknown id has no row to be written from.
    EXPECT_EQ(w.resultText, QStringLiteral("00003A1B2C050000" "00003C1B2C03003E"));
    EXPECT_EQ(DecodeDeviceRights(DeviceRightsTextToBlob(w.resultText)),
              (QVector<DeviceRights>{{"00003A1B2C05", 0}, {"00003C1B2C03", 0x3E}}));

    // For a new account every box starts ticked whatever is stored under the login.
    w.forNewAccount = true;
    w.show();
    for (int row = 1; row <= w.rightsGrid->DataRowCount(); ++row)
        EXPECT_EQ(ticks(w, row), QStringLiteral("111111"));
    w.onApply();
    // Full rights everywhere need no records, so the text is empty.
    EXPECT_EQ(w.resultText, QString());
}

// While "Видимый" is off, the other boxes of that row refuse changes but keep their state, so
// ticking it again brings the earlier rights back.
TEST_F(Pickers, RightsOtherThanVisibleNeedAVisibleController)
{
    ControllerRightsDialog w;
    w.forNewAccount = true;
    w.show();
    QAbstractItemModel* m = w.rightsGrid->model();
    const int row = rowOf(w, "00003B1B2C02"); // Служебный вход
    ASSERT_GT(row, 0);
    // Goes through the model's setData, whose result tells whether the edit was accepted. The
    // model does not count the header, so grid row 1 is model row 0.
    auto tick = [&](int col, bool on) {
        return m->setData(m->index(row - 1, col), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    };
    EXPECT_TRUE(tick(ControllerRightsDialog::ColFirstRight, false));       // "Видимый" is always editable
    EXPECT_FALSE(tick(ControllerRightsDialog::ColFirstRight + 2, false));  // "Изменить режим" refused while hidden
    EXPECT_EQ(ticks(w, row), QStringLiteral("011111"));     // the other ticks stay
    EXPECT_TRUE(tick(ControllerRightsDialog::ColFirstRight, true));
    EXPECT_TRUE(tick(ControllerRightsDialog::ColFirstRight + 2, false));
    EXPECT_EQ(ticks(w, row), QStringLiteral("110111"));
    w.onApply();
    // Ticks "110111" are bits 0, 1, 3, 4 and 5: 1 + 2 + 8 + 16 + 32 = 59, or 0x3B. The other five
    // controllers are complete and get no record.
    EXPECT_EQ(w.resultText, QStringLiteral("00003B1B2C02003B"));
}

// A click on a header remembers its column, and the two menu actions then work on that column in
// every row.
TEST_F(Pickers, HeaderPopupTicksOrClearsOneColumn)
{
    ControllerRightsDialog w;
    w.forNewAccount = true;
    w.show();
    w.onHeaderClicked(ControllerRightsDialog::ColName); // not a box column: no popup
    EXPECT_EQ(w.popupColumn(), -1);

    w.onHeaderClicked(ControllerRightsDialog::ColFirstRight + 5); // "Отчет"
    EXPECT_EQ(w.popupColumn(), ControllerRightsDialog::ColFirstRight + 5);
    // The menu is hidden before the action fires, so the remembered column must outlast the popup.
    w.columnMenu->hide();
    w.uncheckAllAction->trigger();
    for (int row = 1; row <= w.rightsGrid->DataRowCount(); ++row)
        EXPECT_EQ(ticks(w, row), QStringLiteral("111110"));
    w.onApply();
    // Every controller lacks "Отчет": six records with word 0x1F, in the grid's order.
    EXPECT_EQ(w.resultText.size(), 6 * 16);
    // 0x3F without bit 5, which is 0x20, leaves 0x1F.
    for (const DeviceRights& r : DecodeDeviceRights(DeviceRightsTextToBlob(w.resultText)))
        EXPECT_EQ(r.rights, 0x1F) << r.id.toStdString();

    // Showing the window again has to restore the "Отчет" ticks cleared above, or the final text
    // could not be empty.
    w.show();
    w.onHeaderClicked(ControllerRightsDialog::ColFirstRight);
    w.columnMenu->hide();
    w.uncheckAllAction->trigger();
    // The second action follows without another header click, so the first one must leave the
    // column remembered.
    w.checkAllAction->trigger();
    w.onApply();
    EXPECT_EQ(w.resultText, QString());
}

// With the connections closed the device list cannot be read. The user must get one error message,
// and the dialog must end as rejected with no result, so that a caller keeps its old devices.
TEST_F(Pickers, ADatabaseFailureIsShownAndTheWindowClosesUnchanged)
{
    // Has to exist before show, because the message is raised while the window is loading.
    vessar::ui::MessageScript script;
    CloseMainConnections();
    DevicePickerDialog w;
    w.currentDevices = QStringLiteral("00003A1B2C01,");
    w.show();
    EXPECT_EQ(script.records().size(), 1u);
    // The count check above does not stop the test, so this guard keeps the index off an empty
    // list.
    if (!script.records().empty()) {
        EXPECT_EQ(script.records()[0].caption, QStringLiteral("Ошибка"));
    }
    // Pending events are run first, as the window may close only when the event loop gets its turn
    // after show.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(w.resultText.isEmpty());
}
