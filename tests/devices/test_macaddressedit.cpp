// The six-field MAC address editor of the add page, driven by keys as the operator types.
#include "devices/ui/macaddressedit.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using vessar::devices::MacAddressEdit;

TEST(MacAddressEditor, TypingFiltersRaisesAndMovesOn)
{
    MacAddressEdit edit;
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.fields[0]->setFocus();
    QTest::keyClicks(edit.fields[0], QStringLiteral("0g1"));   // g refused
    EXPECT_EQ(edit.fields[0]->text(), QStringLiteral("01"));
    EXPECT_TRUE(edit.fields[1]->hasFocus());                   // a full field moves on
    QTest::keyClicks(edit.fields[1], QStringLiteral("3b"));    // raised
    EXPECT_EQ(edit.fields[1]->text(), QStringLiteral("3B"));
    QTest::keyClicks(edit.fields[5], QStringLiteral("ff"));
    QTest::keyClicks(edit.fields[5], QStringLiteral("1"));     // no third digit
    EXPECT_EQ(edit.fields[5]->text(), QStringLiteral("FF"));
    edit.fields[5]->selectAll();
    QTest::keyClicks(edit.fields[5], QStringLiteral("a"));     // a selection is replaced
    EXPECT_EQ(edit.fields[5]->text(), QStringLiteral("A"));

    edit.fields[2]->setFocus();
    edit.fields[2]->setCursorPosition(0);
    QTest::keyClick(edit.fields[2], Qt::Key_Left);
    EXPECT_TRUE(edit.fields[1]->hasFocus());
    edit.fields[1]->setCursorPosition(2);
    QTest::keyClick(edit.fields[1], Qt::Key_Right);
    EXPECT_TRUE(edit.fields[2]->hasFocus());
    EXPECT_EQ(edit.text(), QStringLiteral("013BA"));
}
