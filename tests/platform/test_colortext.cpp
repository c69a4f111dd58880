// Colours stored as text: names, "$00BBGGRR" and decimal values, and back.
#include "platform/text/colortext.h"

#include <gtest/gtest.h>

using namespace vessar::text;

// Pins how stored colour texts are read and written. Two readers differ in strictness:
// TryTextToColor refuses "no colour" and system colours, while StringToColor takes them and
// reports only unreadable text as missing. ColorToText writes a name when the colour has one and
// "$00BBGGRR" otherwise, so a text may come back in another spelling that means the same colour.
TEST(ColorText, TextsAndColours)
{
    struct Case { const char* text; bool valid; QColor color; };
    const Case cases[] = {
        {"clWhite", true, QColor(255, 255, 255)},
        {"clwhite", true, QColor(255, 255, 255)},
        {"clRed", true, QColor(255, 0, 0)},
        {"clSkyBlue", true, QColor(0xA6, 0xCA, 0xF0)},
        {"$000000FF", true, QColor(255, 0, 0)},   // 00BBGGRR: red
        {"$00C0FFC0", true, QColor(0xC0, 0xFF, 0xC0)},
        {"$00ffe0c0", true, QColor(0xC0, 0xE0, 0xFF)},
        {"16711680", true, QColor(0, 0, 255)},    // decimal 0xFF0000: blue
        {" clBlack ", true, QColor(0, 0, 0)},
        {"", false, {}},
        {"clNoSuch", false, {}},
        {"$1FFFFFFF", false, {}},                 // a system colour, not a stored one
        {"$GG", false, {}},
        {"-1", false, {}},
    };
    for (const auto& c : cases) {
        QColor got;
        EXPECT_EQ(TryTextToColor(QString::fromUtf8(c.text), got), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(got, c.color) << c.text;
        }
        // Where reading fails, this variant gives white, so callers always have a colour to draw
        // with.
        EXPECT_EQ(ColorFromTextOrWhite(QString::fromUtf8(c.text)), c.valid ? c.color : QColor(Qt::white)) << c.text;
    }
    EXPECT_EQ(ColorToText(QColor(255, 255, 255)), QStringLiteral("clWhite"));
    EXPECT_EQ(ColorToText(QColor(0xC0, 0xC0, 0xC0)), QStringLiteral("clSilver"));
    // The bytes are written blue first: red 12, green 34, blue 56 become 56 34 12. The next check
    // reads the text back to the same colour.
    EXPECT_EQ(ColorToText(QColor(0x12, 0x34, 0x56)), QStringLiteral("$00563412"));
    EXPECT_EQ(TextToColor(ColorToText(QColor(0x12, 0x34, 0x56))), QColor(0x12, 0x34, 0x56));
    // An alias for reading only: the same colour is written back as clSilver.
    EXPECT_EQ(TextToColor("clLtGray"), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(ColorFromTextOrWhite("clNone"), QColor(Qt::white));
}

TEST(ColorText, TemplateFormsWithNumbersOfSystemColours) {
    struct Case {
        const char* text;
        QColor color;       // invalid: no colour
        const char* written; // what ColorToText gives back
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
        // There are three outcomes to tell apart: a valid colour, an invalid QColor for "no
        // colour", and an empty optional for text that cannot be read.
        EXPECT_EQ(color->isValid(), c.color.isValid());
        if (c.color.isValid()) {
            EXPECT_EQ(*color, c.color);
        }
        EXPECT_EQ(ColorToText(*color), QString::fromLatin1(c.written));
    }
    // Unreadable text must give an empty optional, not an invalid colour, which would pass for
    // clNone.
    for (const char* bad : {"", "красный", "$GG", "clSomething"}) EXPECT_FALSE(StringToColor(QString::fromUtf8(bad)).has_value()) << bad;
}
