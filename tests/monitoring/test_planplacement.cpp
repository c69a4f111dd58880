// What the plan editor offers for placing, and how icons are named, centred, dragged and turned.
#include "monitoring/planplacement.h"

#include <gtest/gtest.h>

using namespace vessar::monitoring;

namespace {

// Position, page and angle are all 0, because the placement functions tested with it go by which
// ids are placed.
PlanIcon at(IconKind kind, const QString& id) { return PlanIcon{kind, id, 0, 0, 0, 0}; }

QStringList captions(const QVector<PlacementEntry>& entries)
{
    QStringList out;
    for (const PlacementEntry& e : entries)
        out << e.caption;
    return out;
}

TEST(PlanPlacement, FirePanelEntries)
{
    // Device 1 with two sensors, device 2 with none, device 3 with one sensor.
    QVector<UnitronikObject> objects = {
        {1, 0, "ППК-1", "", 2, 0}, {11, 1, "Дым 1", "ППК-1", 25, 1}, {12, 1, "Кнопка", "ППК-1", 26, 1},
        {2, 0, "ППК-2", "", 2, 0}, {3, 0, "ППК-3", "", 2, 0},       {31, 3, "Дым 3", "ППК-3", 25, 3},
    };
    QMap<QString, PlanIcon> placed;
    // With true a device without sensors is left out, so "ППК-2" is missing; with false it is
    // listed. Sensors follow their own device and carry its name in brackets.
    EXPECT_EQ(captions(UnitronikPlacementEntries(objects, placed, true)),
              (QStringList{"ППК-1", "  —  [ППК-1] Дым 1", "  —  [ППК-1] Кнопка", "ППК-3", "  —  [ППК-3] Дым 3"}));
    EXPECT_EQ(captions(UnitronikPlacementEntries(objects, placed, false)),
              (QStringList{"ППК-1", "  —  [ППК-1] Дым 1", "  —  [ППК-1] Кнопка", "ППК-2", "ППК-3", "  —  [ППК-3] Дым 3"}));

    // A placed device hides its sensors; a placed sensor leaves the menu and blocks its device.
    placed.insert("3", at(IconKind::Unitronik, "3"));
    placed.insert("11", at(IconKind::Unitronik, "11"));
    const QVector<PlacementEntry> entries = UnitronikPlacementEntries(objects, placed, true);
    // "ППК-3" is placed and takes "Дым 3" with it, "Дым 1" is placed itself, and "ППК-2" stays out
    // for having no sensors.
    EXPECT_EQ(captions(entries), (QStringList{"ППК-1", "  —  [ППК-1] Кнопка"}));
    EXPECT_EQ(entries[0].menuPicture, 46);
    EXPECT_EQ(entries[1].menuPicture, 1);
    // Device 1 is still offered in the menu; the refusal is a separate check, caused here by its
    // placed sensor 11. Device 2 has no sensors, so its answer is empty.
    EXPECT_EQ(UnitronikPlacementRefusal(objects, placed, "1"),
              QStringLiteral("Невозможно разместить УПА при размещенных дочерних устройствах!"));
    EXPECT_EQ(UnitronikPlacementRefusal(objects, placed, "2"), QString());
}

TEST(PlanPlacement, CameraEntriesLeaveOutPlacedCameras)
{
    const QVector<CameraRow> cams = {{"1", "Вход", "srv", "g1"}, {"2", "Двор", "srv", "g2"}};
    QMap<QString, PlanIcon> placed{{"1", at(IconKind::Trassir, "1")}};
    // The flag puts the server in front of the name; placed cameras are left out either way.
    EXPECT_EQ(captions(CameraPlacementEntries(cams, placed, true)), QStringList{"[srv] Двор"});
    EXPECT_EQ(captions(CameraPlacementEntries(cams, placed, false)), QStringList{"Двор"});
}

TEST(PlanPlacement, PageNamesCentringDraggingTurning)
{
    EXPECT_EQ(NewPlanPageName({"Этаж"}), "Безымянный1");
    // Not the lowest free number: 2 is unused, yet the result is 3, which equals the count of
    // pages, as 1 does above.
    EXPECT_EQ(NewPlanPageName({"Безымянный1", "Этаж", "Безымянный7"}), "Безымянный3");

    // The given point becomes the icon's middle, so the top left corner moves by an amount that
    // depends on the kind: 100 - 16 = 84, 100 - 8 = 92, 100 - 12 = 88.
    EXPECT_EQ(CentredPosition({100, 100}, IconKind::Controller), QPoint(84, 84));
    EXPECT_EQ(CentredPosition({100, 100}, IconKind::SubDevice), QPoint(92, 92));
    EXPECT_EQ(CentredPosition({100, 100}, IconKind::Unitronik), QPoint(88, 88));

    struct Case { int stored, delta, expected; };
    // A drag may reach -1 but not go past it: 10 - 11 = -1 is taken, 10 - 12 = -2 is refused and
    // the stored 10 stays. There is no upper limit, so 5 + 2000 gives 2005.
    for (const Case& c : {Case{10, -11, -1}, Case{10, -12, 10}, Case{0, -1, -1}, Case{-1, -1, -1}, Case{5, 2000, 2005}})
        EXPECT_EQ(DragAxis(c.stored, c.delta), c.expected) << c.stored << " " << c.delta;

    // Turns go in steps of 45 and wrap: 315 + 45 = 360 becomes 0, and 0 - 45 becomes 315.
    EXPECT_EQ(RotateAngle(315, true), 0);
    EXPECT_EQ(RotateAngle(0, false), 315);
    EXPECT_EQ(RotateAngle(90, true), 135);
}

} // namespace
