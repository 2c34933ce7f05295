/*
 * Builds small object trees under a canvas and compares the rectangles they take on screen with
 * numbers worked out by hand, with y running upwards from the bottom of the screen. The first half
 * covers rectangles placed by anchors, pivot, offset and size; these are read straight after a
 * change, with no frame step between. The second half covers groups, which write positions into
 * their children, and fitters, which write a size back to their own object. Those take effect only
 * once Arrange, Fit or a frame step has run, so each check there follows such a call.
 */
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectSpace.h"
#include "tests/engine/ui/UiFixture.h"

#include <cmath>

namespace tq::test {
namespace {

class LayoutTest : public UiFixture {};

// One row of the placement table. The braces of a placement hold the lower anchor, upper anchor,
// pivot, anchored position and size delta, in that order.
struct PlacementCase {
  const char* name;
  Placement placement;
  Rect expected; // on the 1920 x 1080 screen at scale 1
};

TEST_F(LayoutTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
  // The size is the span between the anchors plus the size delta, and the pivot lands on the
  // anchor point plus the offset. For "stretched and shifted" the size is 1920 - 20 by 1080 - 40;
  // the pivot is at (960 + 30, 540 - 10), so the lower left corner is (990 - 950, 530 - 520) =
  // (40, 10).
  const PlacementCase cases[] = {
      {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {910, 515, 100, 50}},
      {"bottom-left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {10, 20, 100, 50}},
      {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}}, {1810, 1010, 100, 50}},
      {"pivot top-left at the centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {5, 5}, {100, 50}}, {965, 495, 100, 50}},
      {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {10, 20, 1900, 1040}},
      {"stretched and shifted", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {30, -10}, {-20, -40}}, {40, 10, 1900, 1040}},
      {"top bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}}, {0, 980, 1920, 100}},
      {"left half", {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}}, {0, 0, 960, 1080}},
      {"pivot outside the rectangle", {{0, 0}, {0, 0}, {2, 0}, {300, 0}, {100, 50}}, {100, 0, 100, 50}},
  };
  GameObject& canvas = MakeCanvas();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rectangles pile up as siblings on one canvas. That is harmless because without a layout
    // group siblings have no influence on each other.
    ExpectRectNear(ScreenRectOf(MakeRect(canvas, c.name, c.placement)), c.expected);
  }
}

TEST_F(LayoutTest, ChildrenArePlacedInTheirParentsRectangle) {
  GameObject& canvas = MakeCanvas();
  GameObject& panel = MakeRect(canvas, "Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 300}});
  GameObject& inner = MakeRect(panel, "Inner", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}});
  // The upper right corner of the inner rectangle is (120 + 360, 220 + 260) = (480, 480), and the
  // pivot hangs the 50 x 50 box from it, giving (430, 430).
  GameObject& corner = MakeRect(inner, "Corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}});
  ExpectRectNear(ScreenRectOf(inner), {120, 220, 360, 260});
  ExpectRectNear(ScreenRectOf(corner), {430, 430, 50, 50});

  // Moving the parent carries the children along at once.
  panel.GetComponent<RectTransform>()->anchoredPosition = {0, 0};
  // The panel moved by (-100, -200), and the grandchild follows by the same amount although
  // neither it nor the rectangle between them was touched.
  ExpectRectNear(ScreenRectOf(corner), {330, 230, 50, 50});
}

TEST_F(LayoutTest, LocalScaleScalesAboutThePivotAndCarriesToChildren) {
  GameObject& canvas = MakeCanvas();
  GameObject& panel = MakeRect(canvas, "Panel", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {500, 500}, {200, 100}});
  // Unscaled, the panel covers x 400 to 600 and y 450 to 550. Scaling about the pivot at (500,
  // 500) doubles the half width to 200 and halves the half height to 25, hence the corner (300,
  // 475).
  panel.GetTransform().SetLocalScale({2, 0.5f, 1});
  GameObject& child = MakeRect(panel, "Child", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
  ExpectRectNear(ScreenRectOf(panel), {300, 475, 400, 50});
  // The child sits in the scaled corner and its own 10 x 10 size is multiplied by the panel's
  // scale as well, giving 20 x 5.
  ExpectRectNear(ScreenRectOf(child), {300, 475, 20, 5});
}

TEST_F(LayoutTest, ObjectWithoutRectTransformTakesItsParentsRectangle) {
  GameObject& canvas = MakeCanvas();
  GameObject& panel = MakeRect(canvas, "Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}});
  // The object in the middle has no rectangle, so the child's anchors must resolve against the
  // panel, whose upper right corner is (300, 300). Less the child's size of 10 that is 290.
  GameObject& group = Scene::CreateChild(panel, "Plain");
  GameObject& child = MakeRect(group, "Child", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
  ExpectRectNear(ScreenRectOf(child), {290, 290, 10, 10});
}

TEST_F(LayoutTest, OffsetsMoveOneCornerAndKeepTheOther) {
  GameObject& canvas = MakeCanvas();
  // With a pivot away from the centre, changing one offset alters both the size and the anchored
  // position. A setter that adjusted only the size would shift the opposite corner too.
  GameObject& box = MakeRect(canvas, "Box", {{0, 0}, {1, 1}, {0.25f, 0.75f}, {0, 0}, {0, 0}});
  auto& rt = *box.GetComponent<RectTransform>();
  rt.SetOffsetMin({10, 20});
  rt.SetOffsetMax({-30, -40});
  // Read after the upper corner was set, so this shows that the second setter left the first
  // corner alone.
  EXPECT_NEAR(rt.OffsetMin().x, 10, 1e-4);
  EXPECT_NEAR(rt.OffsetMin().y, 20, 1e-4);
  ExpectRectNear(rt.ScreenRect(), {10, 20, 1920 - 40, 1080 - 60});
  // The anchors span the whole width, so the size delta has to become 500 - 1920 = -1420 for the
  // rectangle to end up 500 wide.
  rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
  EXPECT_NEAR(rt.ScreenRect().width, 500, 1e-3);
}

TEST_F(LayoutTest, ScreenPointsMapToLocalUnitsAndBack) {
  Screen::Set(1280, 720, 96.0f);
  GameObject& canvas = MakeCanvas();
  GameObject& box = MakeRect(canvas, "Box", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 200}});
  const auto& rt = *box.GetComponent<RectTransform>();
  // The pivot sits at 300 units = 200 px; 10 px right of it is 15 units.
  const glm::vec2 local = rt.ScreenToLocalPoint({210, 200});
  EXPECT_NEAR(local.x, 15, 1e-3);
  EXPECT_NEAR(local.y, 0, 1e-3);
  // The inverse mapping has to return the same pixel; a scale or pivot applied in only one
  // direction would show up here.
  const glm::vec2 back = rt.LocalToScreenPoint(local);
  EXPECT_NEAR(back.x, 210, 1e-3);
  EXPECT_NEAR(back.y, 200, 1e-3);
}

// One screen size and blend weight with the scale they must give. A weight of 0 follows the width
// and 1 follows the height, each relative to 1920 x 1080.
struct ScaleCase {
  int width;
  int height;
  float match;
  float expected;
};

TEST_F(LayoutTest, CanvasScaleBlendsWidthAndHeightInLogSpace) {
  // Blending logarithms amounts to multiplying powers of the two ratios. At 3840 x 540 with weight
  // 0.5 that is sqrt(2 * 0.5) = 1, whereas a plain average of 2 and 0.5 would give 1.25.
  const ScaleCase cases[] = {
      {1920, 1080, 0.5f, 1.0f},        {1280, 720, 0.5f, 2.0f / 3.0f}, {3840, 2160, 0.0f, 2.0f},
      {1280, 1080, 0.0f, 2.0f / 3.0f}, {1280, 1080, 1.0f, 1.0f},       {1280, 1080, 0.5f, std::sqrt(2.0f / 3.0f)},
      {3840, 540, 0.5f, 1.0f},  // twice as wide, half as high
      {1280, 1080, 7.0f, 1.0f}, // the blend is clamped to 0..1
  };
  // The index only dereferences the returned pointer; it does not pick from a list of canvases.
  Canvas& canvas = MakeCanvas().GetComponent<Canvas>()[0];
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.ScaleFactorFor(c.width, c.height), c.expected, 1e-5);
  }
  // In this mode the screen size and the blend weight no longer matter. The same 1280 x 720 gave
  // 2/3 in the table above.
  canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas.scaleFactor = 1.5f;
  EXPECT_FLOAT_EQ(canvas.ScaleFactorFor(1280, 720), 1.5f);
}

TEST_F(LayoutTest, CanvasAt1280x720ScalesReferenceUnitsToTwoThirds) {
  // Both ratios are 2/3 at this size, so the result does not depend on the canvas's blend weight.
  Screen::Set(1280, 720, 96.0f);
  GameObject& canvas = MakeCanvas();
  GameObject& corner = MakeRect(canvas, "Corner", {{0, 0}, {0, 0}, {0, 0}, {30, 60}, {300, 150}});
  GameObject& topRight = MakeRect(canvas, "TopRight", {{1, 1}, {1, 1}, {1, 1}, {-60, -30}, {600, 90}});
  GameObject& full = MakeRect(canvas, "Full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  ExpectRectNear(ScreenRectOf(corner), {20, 40, 200, 100});
  // The offset and the size both scale: 60 units become 40 px and 600 become 400, measured back
  // from the right edge of the screen.
  ExpectRectNear(ScreenRectOf(topRight), {1280 - 40 - 400, 720 - 20 - 60, 400, 60});
  ExpectRectNear(ScreenRectOf(full), {0, 0, 1280, 720});
  // The canvas reads the reference area whatever the screen.
  ExpectRectNear(full.GetComponent<RectTransform>()->LocalRect(), {-960, -540, 1920, 1080});
}

TEST_F(LayoutTest, NestedCanvasLaysOutAsPartOfItsParent) {
  Screen::Set(1280, 720, 96.0f);
  GameObject& canvas = MakeCanvas();
  GameObject& panel = MakeRect(canvas, "Panel", {{0, 0}, {0, 0}, {0, 0}, {300, 300}, {600, 600}});
  Canvas& nested = panel.AddComponent<Canvas>();
  nested.scaleMode = CanvasScaleMode::ConstantPixelSize;
  // The factor is far from 2/3 so that a nested canvas applying its own scale would be obvious.
  // Only the root's scale counts: 300 units become 200 px and 600 become 400.
  nested.scaleFactor = 5.0f;
  EXPECT_FALSE(nested.IsRoot());
  ExpectRectNear(ScreenRectOf(panel), {200, 200, 400, 400});
}

TEST_F(LayoutTest, RectangleOutsideAnyCanvasUsesScreenPixels) {
  GameObject& loose = ActiveScene().CreateObject("Loose");
  // No canvas lies above this object, so one unit is one pixel. With both anchors and the pivot at
  // zero, the offset is directly the lower left corner.
  auto& rt = RectTransform::Ensure(loose);
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  rt.anchoredPosition = {5, 6};
  rt.sizeDelta = {7, 8};
  ExpectRectNear(rt.ScreenRect(), {5, 6, 7, 8});
}

// ---- Layout groups and fitters ----------------------------------------------------------

class LayoutGroupTest : public UiFixture {
protected:
  // Makes a 300 x 50 list hung from its upper left corner at (100, 1080 - 100) = (100, 980), so
  // that a change of height moves only the lower edge. The padding is given as left, right, top,
  // bottom; the unequal values expose any mix-up of sides.
  GameObject& MakeList(LayoutAxis axis) {
    GameObject& canvas = MakeCanvas();
    GameObject& list = MakeRect(canvas, "List", {{0, 1}, {0, 1}, {0, 1}, {100, -100}, {300, 50}});
    auto& group = list.AddComponent<LayoutGroup>();
    group.axis = axis;
    group.padding = {10, 20, 5, 15};
    group.spacing = 4;
    return list;
  }
};

TEST_F(LayoutGroupTest, VerticalGroupStacksChildrenFromTheTop) {
  GameObject& list = MakeList(LayoutAxis::Vertical);
  GameObject& a = MakeRect(list, "A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 30}});
  GameObject& hidden = MakeRect(list, "Hidden", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 999}});
  // An inactive child must take neither room nor a gap. If it counted, B would sit 999 + 4 lower
  // and the preferred height would grow by as much.
  hidden.SetActive(false);
  GameObject& b = MakeRect(list, "B", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});
  // Stretched over the 300 x 50 list: 50 x 70 now, which it keeps when pinned.
  b.GetComponent<RectTransform>()->sizeDelta = {-250, 20};
  list.GetComponent<LayoutGroup>()->Arrange(1.0f);
  // The list's top-left corner is at (100, 980); children start at the padding.
  ExpectRectNear(ScreenRectOf(a), {110, 980 - 5 - 30, 100, 30});
  ExpectRectNear(ScreenRectOf(b), {110, 980 - 5 - 30 - 4 - 70, 50, 70});

  // The width comes from the widest active child, A, and not from the 300 the list has now. The
  // height adds up to 124, more than the list's 50, so preferred size is independent of current
  // size.
  const glm::vec2 preferred = list.GetComponent<LayoutGroup>()->PreferredSize(1.0f);
  EXPECT_FLOAT_EQ(preferred.x, 10 + 100 + 20);
  EXPECT_FLOAT_EQ(preferred.y, 5 + 30 + 4 + 70 + 15);
}

TEST_F(LayoutGroupTest, ControlledWidthFillsTheLineAndAlignmentCentresTheBlock) {
  GameObject& list = MakeList(LayoutAxis::Vertical);
  auto& group = *list.GetComponent<LayoutGroup>();
  group.childControlWidth = true;
  group.childAlignment = TextAnchor::MiddleCenter;
  // Makes the list taller than its content, as centring needs spare height to share out.
  list.GetComponent<RectTransform>()->sizeDelta = {300, 200};
  GameObject& a = MakeRect(list, "A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}});
  group.Arrange(1.0f);
  // Inner height 180, block 40: 70 above it. Width 300 - 30 of padding.
  ExpectRectNear(ScreenRectOf(a), {110, 980 - 5 - 70 - 40, 270, 40});
}

TEST_F(LayoutGroupTest, HorizontalGroupLinesChildrenUpFromTheLeft) {
  GameObject& row = MakeList(LayoutAxis::Horizontal);
  auto& group = *row.GetComponent<LayoutGroup>();
  group.childAlignment = TextAnchor::LowerRight;
  GameObject& a = MakeRect(row, "A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 10}});
  GameObject& b = MakeRect(row, "B", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {70, 20}});
  group.Arrange(1.0f);
  // Inner width 270, block 134: 136 before it; lower edge at the bottom padding (y 930 + 15).
  ExpectRectNear(ScreenRectOf(a), {110 + 136, 945, 60, 10});
  // B starts after A's 60 and the gap of 4, and ends at 380, which is the right edge 400 less the
  // padding of 20. Both children rest on the same lower edge despite their different heights.
  ExpectRectNear(ScreenRectOf(b), {110 + 136 + 64, 945, 70, 20});
}

TEST_F(LayoutGroupTest, FitterMakesAListAsLongAsItsItemsEachFrame) {
  GameObject& list = MakeList(LayoutAxis::Vertical);
  auto& fitter = list.AddComponent<ContentSizeFitter>();
  fitter.verticalFit = FitMode::PreferredSize;
  for (int i = 0; i < 3; ++i) MakeRect(list, "Item" + std::to_string(i), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {80, 25}});
  // The frame step alone has to run the fitter, since nothing here calls Arrange or Fit.
  Step();
  EXPECT_NEAR(ScreenRectOf(list).height, 5 + 3 * 25 + 2 * 4 + 15, 1e-3);
  EXPECT_NEAR(ScreenRectOf(list).width, 300, 1e-3); // not fitted horizontally
  // Top stays where it was: the pivot is at the top.
  EXPECT_NEAR(ScreenRectOf(list).Max().y, 980, 1e-3);

  // A child added after the first fit must be picked up by the next step: 5 + 100 + 12 + 15 = 132.
  MakeRect(list, "Item3", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {80, 25}});
  Step();
  EXPECT_NEAR(ScreenRectOf(list).height, 5 + 4 * 25 + 3 * 4 + 15, 1e-3);
}

TEST_F(LayoutGroupTest, NestedFittersSizeInnermostFirst) {
  GameObject& canvas = MakeCanvas();
  GameObject& outer = MakeRect(canvas, "Outer", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
  outer.AddComponent<LayoutGroup>();
  outer.AddComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
  GameObject& inner = MakeRect(outer, "Inner", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
  inner.AddComponent<LayoutGroup>();
  inner.AddComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
  for (int i = 0; i < 2; ++i) MakeRect(inner, "Leaf" + std::to_string(i), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 30}});
  // One step must settle both levels. If the outer fitter ran first, it would measure the inner
  // list at its old height of 10 and be a frame behind.
  Step();
  EXPECT_NEAR(ScreenRectOf(inner).height, 60, 1e-3);
  EXPECT_NEAR(ScreenRectOf(outer).height, 60, 1e-3);
}

TEST_F(LayoutGroupTest, FitterWithoutGroupTakesTheBoxAroundItsChildren) {
  GameObject& canvas = MakeCanvas();
  GameObject& box = MakeRect(canvas, "Box", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
  auto& fitter = box.AddComponent<ContentSizeFitter>();
  fitter.horizontalFit = fitter.verticalFit = FitMode::PreferredSize;
  MakeRect(box, "A", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 20}});
  MakeRect(box, "B", {{0, 0}, {0, 0}, {0, 0}, {100, 40}, {30, 30}});
  // Without a group the children stay where they are and the fitter spans them: B reaches to 100 +
  // 30 = 130 across and 40 + 30 = 70 up. The empty space between A and B is included.
  fitter.Fit();
  ExpectRectNear(ScreenRectOf(box), {0, 0, 130, 70});
}

} // namespace
} // namespace tq::test
