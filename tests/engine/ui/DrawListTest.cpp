/*
 * Checks what the UI puts in its draw list: which quads, in which order, and with what rectangle,
 * colour, texture and clip. A test builds canvases and boxes through the fixture, steps the world
 * so that the UI lays them out and fills the list, then reads the quads back. Most order checks
 * give each box its own red value and compare the row of reds. Later tests change the tree, the
 * screen size or the scale between steps and look at the list again, and the text tests also watch
 * the font atlas for newly added glyphs.
 */
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

#include <algorithm>
#include <functional>

namespace tq::test {
namespace {

// Reads the list the UI filled at the last step, so a change to the tree shows here after another
// Step.
class DrawListTest : public UiFixture {
protected:
  const std::vector<Quad2D>& Quads() const { return ui.DrawList().Quads(); }
  /// The solid (untextured) quads' colours' red channel, in drawing order: boxes are told apart by red.
  std::vector<float> Reds() const {
    std::vector<float> out;
    for (const Quad2D& q : Quads())
      if (!q.texture) out.push_back(q.color.r);
    return out;
  }
};

TEST_F(DrawListTest, ImageDrawsOneQuadOverItsRectangleInItsColour) {
  GameObject& canvas = MakeCanvas();
  // The corner is the lower left one, so a size of 300 x 50 from (100, 200) ends at (400, 250).
  MakeBox(canvas, "Box", {100, 200}, {300, 50}, {1.0f, 0.5f, 0.25f, 0.8f});
  Step();
  ASSERT_EQ(Quads().size(), 1u);
  const Quad2D& q = Quads()[0];
  EXPECT_EQ(q.min, glm::vec2(100, 200));
  EXPECT_EQ(q.max, glm::vec2(400, 250));
  EXPECT_EQ(q.color, (Color{1.0f, 0.5f, 0.25f, 0.8f}));
  EXPECT_EQ(q.texture, nullptr);
  // An all-zero clip is how a quad says that it is not clipped.
  EXPECT_EQ(q.clip, glm::vec4(0.0f));
}

TEST_F(DrawListTest, TreeOrderAndSortingOrderDecideWhatIsDrawnFirst) {
  // Made first but with the higher sorting order, so the order of creation and the sorting order
  // disagree and only the latter can give the expected result.
  GameObject& over = MakeCanvas("Over", 3);
  GameObject& under = MakeCanvas("Under", -1);
  MakeBox(over, "OverBox", {0, 0}, {10, 10}, {0.9f, 0, 0});
  GameObject& parent = MakeBox(under, "Parent", {0, 0}, {10, 10}, {0.1f, 0, 0});
  MakeBox(parent, "Child", {0, 0}, {10, 10}, {0.2f, 0, 0});
  // A parent is drawn before its child, and the child before the parent's next sibling, which
  // gives 0.1, 0.2, 0.3. The hidden object and the disabled graphic leave no quad at all.
  MakeBox(under, "Sibling", {0, 0}, {10, 10}, {0.3f, 0, 0});
  GameObject& hidden = MakeBox(under, "Hidden", {0, 0}, {10, 10}, {0.4f, 0, 0});
  hidden.SetActive(false);
  GameObject& disabled = MakeBox(under, "Disabled", {0, 0}, {10, 10}, {0.5f, 0, 0});
  disabled.GetComponent<Graphic>()->SetEnabled(false);
  Step();
  EXPECT_EQ(Reds(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.9f}));

  over.GetComponent<Canvas>()->sortingOrder = -5;
  Step();
  EXPECT_EQ(Reds(), (std::vector<float>{0.9f, 0.1f, 0.2f, 0.3f}));
}

TEST_F(DrawListTest, GroupAlphaMultipliesDownTheTree) {
  GameObject& canvas = MakeCanvas();
  GameObject& outer = MakeBox(canvas, "Outer", {0, 0}, {10, 10}, {0.1f, 0, 0, 1.0f});
  // A group also fades the graphic on its own object: Outer's colour has alpha 1 and is drawn with
  // 0.5.
  outer.AddComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& inner = MakeBox(outer, "Inner", {0, 0}, {10, 10}, {0.2f, 0, 0, 0.8f});
  inner.AddComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& free = MakeBox(inner, "Free", {0, 0}, {10, 10}, {0.3f, 0, 0, 1.0f});
  auto& own = free.AddComponent<CanvasGroup>();
  own.alpha = 0.9f;
  // Cuts Free off from both groups above it, so its alpha is 1.0 * 0.9 and not 0.9 * 0.25.
  own.ignoreParentGroups = true;
  Step();
  ASSERT_EQ(Quads().size(), 3u);
  EXPECT_FLOAT_EQ(Quads()[0].color.a, 0.5f);
  // The image's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(Quads()[1].color.a, 0.8f * 0.25f);
  EXPECT_FLOAT_EQ(Quads()[2].color.a, 0.9f);

  // Quads that end up fully transparent are left out of the list rather than drawn with alpha 0.
  outer.GetComponent<CanvasGroup>()->alpha = 0.0f;
  Step();
  EXPECT_EQ(Reds(), (std::vector<float>{0.3f})) << "only the group that ignores its parents is left";
}

// Frames between changes reuse what the UI found in the tree; every kind of change between two
// frames must show in the next one.
TEST_F(DrawListTest, EveryChangeOfTheTreeShowsInTheNextFrame) {
  GameObject& canvas = MakeCanvas("Main", 0);
  GameObject& a = MakeBox(canvas, "A", {0, 0}, {10, 10}, {0.1f, 0, 0});
  GameObject& b = MakeBox(canvas, "B", {0, 0}, {10, 10}, {0.2f, 0, 0});
  GameObject& late = MakeCanvas("Late", 5);
  MakeBox(late, "LateBox", {0, 0}, {10, 10}, {0.9f, 0, 0});
  late.SetActive(false);
  // Two steps, so that the first change below meets a tree the UI has already gone through more
  // than once.
  Step(2);
  ASSERT_EQ(Reds(), (std::vector<float>{0.1f, 0.2f}));

  // The rows build on each other: each starts from the tree the one before it left, so they can't
  // be reordered or dropped singly without working out the later reds again. Destroying B, for
  // example, changes nothing visible because its group had already been given alpha 0.
  const struct {
    const char* change;
    std::function<void()> apply;
    std::vector<float> reds;
  } rows[] = {
      {"a canvas activated", [&] { late.SetActive(true); }, {0.1f, 0.2f, 0.9f}},
      {"a graphic disabled", [&] { a.GetComponent<Graphic>()->SetEnabled(false); }, {0.2f, 0.9f}},
      {"a graphic enabled", [&] { a.GetComponent<Graphic>()->SetEnabled(true); }, {0.1f, 0.2f, 0.9f}},
      {"siblings reordered", [&] { b.GetTransform().SetSiblingIndex(0); }, {0.2f, 0.1f, 0.9f}},
      {"a graphic destroyed", [&] { world.DestroyImmediate(*a.GetComponent<Graphic>()); }, {0.2f, 0.9f}},
      {"a graphic added",
       [&] {
         // Takes the place of the graphic destroyed one row earlier. A still stands after B, which
         // was moved to the front, so 0.3 follows 0.2.
         a.AddComponent<UiImage>().color = {0.3f, 0, 0};
       },
       {0.2f, 0.3f, 0.9f}},
      {"a group added", [&] { b.AddComponent<CanvasGroup>().alpha = 0.0f; }, {0.3f, 0.9f}},
      {"an object reparented", [&] { a.GetTransform().SetParent(&late.GetTransform()); }, {0.9f, 0.3f}},
      {"a child made",
       [&] {
         // Goes into the main canvas, whose sorting order of 0 puts it before everything in Late
         // at 5, where A now lives.
         MakeBox(canvas, "New", {0, 0}, {10, 10}, {0.4f, 0, 0});
       },
       {0.4f, 0.9f, 0.3f}},
      {"an object destroyed", [&] { world.DestroyImmediate(b); }, {0.4f, 0.9f, 0.3f}},
      {"canvases reordered", [&] { late.GetComponent<Canvas>()->sortingOrder = -1; }, {0.9f, 0.3f, 0.4f}},
      {"a canvas disabled", [&] { late.GetComponent<Canvas>()->SetEnabled(false); }, {0.4f}},
  };
  for (const auto& row : rows) {
    row.apply();
    Step();
    EXPECT_EQ(Reds(), row.reds) << row.change;
  }
}

TEST_F(DrawListTest, PointersHitWhatTheTreeHoldsNowAfterAGraphicIsDestroyed) {
  GameObject& canvas = MakeCanvas();
  GameObject& under = MakeBox(canvas, "Under", {0, 0}, {100, 100});
  GameObject& over = MakeBox(canvas, "Over", {0, 0}, {100, 100});
  Step();
  EXPECT_EQ(ui.Raycast({50, 50}), &over);
  world.DestroyImmediate(*over.GetComponent<Graphic>()); // between frames: the last layout is stale
  // Asked without a step in between, so the answer can't come from the last layout alone; it has
  // to notice that Over's graphic is gone.
  EXPECT_EQ(ui.Raycast({50, 50}), &under);
  Step();
  EXPECT_EQ(ui.Raycast({50, 50}), &under);
}

TEST_F(DrawListTest, FilledImageShowsItsShareFromTheOrigin) {
  GameObject& canvas = MakeCanvas();
  GameObject& bar = MakeBox(canvas, "Bar", {100, 100}, {200, 20});
  auto& image = *bar.GetComponent<UiImage>();
  image.type = ImageType::Filled;
  image.SetFillAmount(0.25f);
  Step();
  ASSERT_EQ(Quads().size(), 1u);
  // A quarter of the 200 px width is 50, so the quad ends at x 150. The texture range is cut by
  // the same share, which keeps the picture from being squeezed.
  EXPECT_EQ(Quads()[0].max, glm::vec2(150, 120));
  EXPECT_FLOAT_EQ(Quads()[0].uvMax.x, 0.25f);

  image.fillOrigin = 1;
  image.fillMethod = FillMethod::Vertical;
  image.SetFillAmount(1.5f); // clamped
  EXPECT_FLOAT_EQ(image.fillAmount, 1.0f);
  // Set directly this time, without the clamping setter. Filled from the top, half of the 20 px
  // height leaves y 110 to 120 and the upper half of the texture.
  image.fillAmount = 0.5f;
  Step();
  EXPECT_EQ(Quads()[0].min, glm::vec2(100, 110));
  EXPECT_EQ(Quads()[0].max, glm::vec2(300, 120));
  EXPECT_FLOAT_EQ(Quads()[0].uvMin.y, 0.5f);

  image.fillAmount = 0.0f;
  Step();
  // An empty fill gives no quad, not one of zero width.
  EXPECT_TRUE(Quads().empty());
}

TEST_F(DrawListTest, SpriteImageDrawsItsTextureAndKeepsItsAspectWhenAsked) {
  GameObject& canvas = MakeCanvas();
  GameObject& icon = MakeBox(canvas, "Icon", {0, 0}, {200, 100});
  auto& image = *icon.GetComponent<UiImage>();
  image.SetSprite(Sprite::Builtin("Builtin/Circle"));
  image.preserveAspect = true;
  Step();
  ASSERT_EQ(Quads().size(), 1u);
  EXPECT_EQ(Quads()[0].texture, &image.sprite.Get()->GetTexture());
  // The circle's texture is square, so in a 200 x 100 box it is drawn 100 x 100 and centred, with
  // 50 px left free on either side.
  EXPECT_EQ(Quads()[0].min, glm::vec2(50, 0));
  EXPECT_EQ(Quads()[0].max, glm::vec2(150, 100));
}

TEST_F(DrawListTest, ButtonTintShowsInTheDrawnColour) {
  GameObject& canvas = MakeCanvas();
  GameObject& go = MakeBox(canvas, "Button", {100, 100}, {200, 100}, {0.2f, 0.6f, 1.0f, 1.0f});
  auto& button = go.AddComponent<Button>();
  button.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  const int finger = FingerDown({150, 150});
  ASSERT_EQ(Quads().size(), 1u);
  // The state's tint multiplies the image's own colour: 0.6 * 0.5 = 0.3. It must show in the very
  // frame of the press, and be gone in that of the release.
  EXPECT_FLOAT_EQ(Quads()[0].color.g, 0.3f);
  FingerUp(finger, {150, 150});
  EXPECT_FLOAT_EQ(Quads()[0].color.g, 0.6f);
}

TEST_F(DrawListTest, TextDrawsCoverageQuadsFromTheFontAtlasInsideItsRectangle) {
  GameObject& canvas = MakeCanvas();
  GameObject& go = MakeRect(canvas, "Label", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {600, 100}});
  auto& text = go.AddComponent<Text>();
  text.SetText("Torqway Ünï");
  text.fontSize = 40;
  text.color = {0.1f, 0.2f, 0.3f, 1.0f};
  text.alignment = TextAnchor::MiddleCenter;
  Step();
  // Eleven characters, but the space has nothing to draw. The accented letters count as one glyph
  // each, although they take more than one byte in UTF-8.
  ASSERT_EQ(Quads().size(), 10u) << "one quad per visible glyph";
  const Texture* page = Quads()[0].texture;
  // Stops here on failure because the page is dereferenced below.
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->format, TextureFormat::R8);
  // One byte of coverage per texel, so the buffer is exactly width times height.
  EXPECT_EQ(page->pixels.size(), static_cast<size_t>(page->width) * page->height);
  EXPECT_TRUE(std::any_of(page->pixels.begin(), page->pixels.end(), [](uint8_t v) { return v > 0; }));
  float minX = 1e9f, maxX = -1e9f, maxHeight = 0.0f;
  for (const Quad2D& q : Quads()) {
    EXPECT_EQ(q.texture, page);
    EXPECT_EQ(q.color, text.color);
    EXPECT_GE(q.min.y, 100.0f);
    EXPECT_LE(q.max.y, 200.0f);
    EXPECT_GT(q.uvMin.y, q.uvMax.y) << "v runs down the atlas: the glyph's bottom takes the larger v";
    minX = std::min(minX, q.min.x);
    maxX = std::max(maxX, q.max.x);
    maxHeight = std::max(maxHeight, q.max.y - q.min.y);
  }
  // The rectangle runs from x 100 to 700. The slack of 4 px is for the glyphs' own side bearings,
  // which differ between the first and the last letter.
  EXPECT_NEAR((minX + maxX) * 0.5f, 400.0f, 4.0f) << "centred";

  // The same text on a smaller screen is drawn with smaller glyphs, not scaled bitmaps.
  const std::uint64_t revision = page->revision;
  // The height falls from 1080 to 720, two thirds, so the glyphs must come out below the three
  // quarters checked here.
  Screen::Set(1280, 720, 96.0f);
  Step();
  float smallHeight = 0.0f;
  for (const Quad2D& q : Quads()) smallHeight = std::max(smallHeight, q.max.y - q.min.y);
  EXPECT_LT(smallHeight, maxHeight * 0.75f);
  EXPECT_GT(page->revision, revision) << "new glyphs were copied to the page texture";
}

TEST_F(DrawListTest, TextUnderAScaleTweenTakesGlyphsFromAFewSizesAndIsExactOnceStill) {
  GameObject& canvas = MakeCanvas();
  GameObject& go = MakeRect(canvas, "Title", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {700, 300}, {1200, 300}});
  auto& text = go.AddComponent<Text>();
  text.SetText("Torqway");
  text.fontSize = 120;
  text.alignment = TextAnchor::MiddleCenter;
  // Reads the list afresh at each call, so it gives the height for the latest step.
  const auto tallest = [&] {
    float h = 0.0f;
    for (const Quad2D& q : Quads()) h = std::max(h, q.max.y - q.min.y);
    return h;
  };
  Step();
  const Font* font = FontCache::Get(text.font);
  ASSERT_NE(font, nullptr);
  const float restHeight = tallest();
  ASSERT_GT(restHeight, 60.0f);

  int framesAddingGlyphs = 0;
  for (int i = 0; i <= 60; ++i) {
    // The scale runs from 0.6 to 1.0 in 61 frames, so the 120 px text passes through sizes from 72
    // to 120.
    const float s = 0.6f + 0.4f * static_cast<float>(i) / 60.0f;
    go.GetTransform().SetLocalScale({s, s, 1});
    // Taken just before the step, so a difference afterwards means that this one frame added
    // glyphs to the atlas.
    const std::uint64_t before = font->Atlas().Revision();
    Step();
    if (font->Atlas().Revision() != before) ++framesAddingGlyphs;
    // While moving, glyphs of a nearby size are stretched to fit, so the height may be off by up
    // to 7 percent but must still follow the scale.
    EXPECT_NEAR(tallest(), restHeight * s, restHeight * 0.07f) << "drawn at its size at scale " << s;
  }
  EXPECT_LE(framesAddingGlyphs, 6) << "a few stepped sizes, not one per pixel size";

  // The text has to keep its scale for this many frames before it goes back to glyphs of its exact
  // size.
  for (int i = 0; i < Text::kSettleFrames; ++i) Step();
  const TextLayoutResult& layout = text.LastLayout();
  ASSERT_EQ(layout.quads.size(), Quads().size());
  for (std::size_t i = 0; i < Quads().size(); ++i) {
    // A drawn quad as large as its quad in the layout means that the glyph is not being stretched.
    EXPECT_FLOAT_EQ(Quads()[i].max.x - Quads()[i].min.x, layout.quads[i].x1 - layout.quads[i].x0);
    EXPECT_FLOAT_EQ(Quads()[i].max.y - Quads()[i].min.y, layout.quads[i].y1 - layout.quads[i].y0);
  }
  EXPECT_FLOAT_EQ(tallest(), restHeight) << "still again: its own glyphs, texel for texel";
}

TEST(TextSteppedSize, SmallSizesStayExactAndLargeOnesFallOnAFewSteps) {
  for (int size = 1; size <= Text::kExactUpTo; ++size) EXPECT_EQ(Text::SteppedPixelSize(size), size);
  std::vector<int> steps;
  // The same range of sizes that the scale test passes through: 49 sizes that must share at most
  // six steps, none of them more than 6.5 percent away from the size asked for.
  for (int size = 72; size <= 120; ++size) {
    const int stepped = Text::SteppedPixelSize(size);
    EXPECT_NEAR(stepped, size, size * 0.065f);
    if (std::find(steps.begin(), steps.end(), stepped) == steps.end()) steps.push_back(stepped);
  }
  EXPECT_LE(steps.size(), 6u);
  // However large the request, the result stops at the largest size the font allows.
  EXPECT_EQ(Text::SteppedPixelSize(100000), Font::kMaxPixelSize);
}

TEST_F(DrawListTest, ScrollViewClipsItsContentToTheViewport) {
  GameObject& canvas = MakeCanvas();
  GameObject& view = MakeBox(canvas, "View", {100, 100}, {300, 200}, {0.1f, 0, 0});
  auto& scroll = view.AddComponent<ScrollRect>();
  // Anchored and pivoted at the view's top edge, so its 600 px hang down from screen y 300.
  GameObject& content = MakeRect(view, "Content", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 600}});
  scroll.content = Ref<RectTransform>(content.GetComponent<RectTransform>());
  // The content spans screen y -300..300; the view shows 100..300.
  MakeBox(content, "Visible", {0, 500}, {300, 100}, {0.2f, 0, 0});
  // Half covers screen y 50 to 150, across the view's lower edge, so it is kept and clipped. Gone
  // covers -300 to -200, wholly outside, and gets no quad.
  MakeBox(content, "Half", {0, 350}, {300, 100}, {0.3f, 0, 0});
  MakeBox(content, "Gone", {0, 0}, {300, 100}, {0.4f, 0, 0});
  Step();
  EXPECT_EQ(Reds(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
  ASSERT_EQ(Quads().size(), 3u);
  EXPECT_EQ(Quads()[0].clip, glm::vec4(0.0f)) << "the viewport itself is not clipped";
  // The clip holds two corners, lower left and upper right, not a corner and a size.
  EXPECT_EQ(Quads()[2].clip, glm::vec4(100, 100, 400, 300));
}

} // namespace
} // namespace tq::test
