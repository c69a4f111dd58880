// Colours as settings and templates write them: names, "$00BBGGRR", decimal numbers, no colour.
#include "platform/text/colortext.h"

#include <gtest/gtest.h>

using namespace vessar::text;

TEST(ColorText, ReadsAndWritesTheStoredForms) {
    struct Case {
        const char* text;
        QColor color;       // invalid: no colour
        const char* written; // what ColorToString gives back
    };
    const Case cases[] = {
        {"clRed", QColor(255, 0, 0), "clRed"},
        {"CLWHITE", QColor(255, 255, 255), "clWhite"},
        {"clNone", QColor(), "clNone"},
        {"$00C0FFC0", QColor(192, 255, 192), "$00C0FFC0"},
        {"$0000FFFF", QColor(255, 255, 0), "clYellow"},
        {"255", QColor(255, 0, 0), "clRed"},          // red in the lowest byte
        {"16711680", QColor(0, 0, 255), "clBlue"},
        {"536870911", QColor(), "clNone"},            // the designer's "no colour"
        {"-16777208", QColor(0, 0, 0), "clBlack"},    // a system colour (window text)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = StringToColor(QString::fromLatin1(c.text));
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(color->isValid(), c.color.isValid());
        if (c.color.isValid()) EXPECT_EQ(*color, c.color);
        EXPECT_EQ(ColorToString(*color), QString::fromLatin1(c.written));
    }
    for (const char* bad : {"", "красный", "$GG", "clSomething"}) EXPECT_FALSE(StringToColor(QString::fromUtf8(bad)).has_value()) << bad;
}
