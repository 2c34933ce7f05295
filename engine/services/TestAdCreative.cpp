/*
 * Builds the UI tree of one shown ad in code and runs its countdown. The constructor picks the
 * banner or the full-screen layout, and the helpers Node, Panel and Label place elements through a
 * Box. After that the owner drives it: Update adds elapsed time and refreshes the labels, and the
 * owner then fetches the results through TakeCountdownFinished, CloseRequested and TakeClicked.
 * Button listeners just set flags, so an ad is never torn down from inside its own click callback.
 */
#include "engine/services/TestAdCreative.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace tq {

namespace {

// Over every canvas of the game.
constexpr int kSortingOrder = 32000;

constexpr Color Hex(unsigned rgb, float alpha = 1.0f) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}

constexpr Color kBadge = Hex(0xffd23f);
constexpr Color kInk = Hex(0x1b1f27);
constexpr Color kPaper = Hex(0xf4f6f9);

// Where a node sits in its parent. Anchors are fractions of the parent's size; when they coincide,
// `size` is the node's own size, and when they span the parent, `size` is added to that span, so a
// negative value leaves margins.
struct Box {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
};

GameObject& Node(GameObject& parent, const std::string& name, const Box& box) {
  GameObject& object = Scene::CreateChild(parent, name);
  RectTransform& rect = RectTransform::Ensure(object);
  rect.anchorMin = box.anchorMin;
  rect.anchorMax = box.anchorMax;
  rect.pivot = box.pivot;
  rect.anchoredPosition = box.position;
  rect.sizeDelta = box.size;
  return object;
}

Box Fill() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}; }
// The anchor doubles as the pivot, so a node is pinned by the matching corner or edge: anchor {1,
// 0} with position {-40, 100} puts its lower right corner 40 left of and 100 above the parent's.
Box At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) { return {anchor, anchor, anchor, position, size}; }

UiImage& Panel(GameObject& parent, const std::string& name, const Box& box, Color color, const char* sprite = nullptr) {
  auto& image = Node(parent, name, box).AddComponent<UiImage>();
  image.color = color;
  if (sprite) image.SetSprite(Sprite::Builtin(sprite));
  return image;
}

Text& Label(GameObject& parent, const std::string& name, const Box& box, std::string text, int size, Color color,
            TextAnchor alignment = TextAnchor::MiddleLeft) {
  auto& label = Node(parent, name, box).AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = size;
  label.color = color;
  label.alignment = alignment;
  return label;
}

// The "Test ad" marker every creative carries.
void Badge(GameObject& parent, const Box& box, int fontSize, const char* text = "Test ad") {
  UiImage& badge = Panel(parent, "Badge", box, kBadge);
  badge.raycastTarget = false;
  Label(badge.GetGameObject(), "Label", Fill(), text, fontSize, kInk, TextAnchor::MiddleCenter);
}

// The advertised product: a wheel with its tyre, rim, spokes and hub, all discs and rings.
void Wheel(GameObject& parent, glm::vec2 anchor, glm::vec2 position, float diameter) {
  GameObject& wheel = Node(parent, "Wheel", At(anchor, position, {diameter, diameter}));
  Panel(wheel, "Tyre", Fill(), Hex(0x22252b), "Builtin/Circle").raycastTarget = false;
  Panel(wheel, "Tread", Fill(), Hex(0x3a3e46), "Builtin/Ring").raycastTarget = false;
  const float rim = diameter * 0.62f;
  Panel(wheel, "Rim", At({0.5f, 0.5f}, {0, 0}, {rim, rim}), Hex(0xc9ced6), "Builtin/Circle").raycastTarget = false;
  Panel(wheel, "RimLip", At({0.5f, 0.5f}, {0, 0}, {rim, rim}), Hex(0x8e949e), "Builtin/Ring").raycastTarget = false;
  for (int i = 0; i < 5; ++i) {
    const float angle = static_cast<float>(i) * 2.0f * 3.14159265f / 5.0f;
    const glm::vec2 at{std::sin(angle) * rim * 0.3f, std::cos(angle) * rim * 0.3f};
    Panel(wheel, fmt::format("Spoke{}", i), At({0.5f, 0.5f}, at, {rim * 0.2f, rim * 0.2f}), Hex(0x6d737d),
          "Builtin/Circle")
        .raycastTarget = false;
  }
  const float hub = diameter * 0.16f;
  Panel(wheel, "Hub", At({0.5f, 0.5f}, {0, 0}, {hub, hub}), Hex(0xe4e7ec), "Builtin/Circle").raycastTarget = false;
}

Color Accent(TestAdKind kind) {
  switch (kind) {
  case TestAdKind::Rewarded:
    return Hex(0x23a565);
  case TestAdKind::AppOpen:
    return Hex(0x3d7be0);
  case TestAdKind::Inspector:
    return Hex(0x5b6472);
  default:
    return Hex(0xe8681c);
  }
}

glm::vec2 Anchor(AdPosition position) {
  switch (position) {
  case AdPosition::Top:
    return {0.5f, 1.0f};
  case AdPosition::Bottom:
    return {0.5f, 0.0f};
  case AdPosition::TopLeft:
    return {0.0f, 1.0f};
  case AdPosition::TopRight:
    return {1.0f, 1.0f};
  case AdPosition::BottomLeft:
    return {0.0f, 0.0f};
  case AdPosition::BottomRight:
    return {1.0f, 0.0f};
  case AdPosition::Center:
    return {0.5f, 0.5f};
  }
  return {0.5f, 1.0f};
}

} // namespace

// The countdown is zeroed here whatever the caller set, because the app-open ad and the inspector
// can be closed at once. m_root has to be set before the build functions, which dereference it,
// and the final refresh gives the close control and the labels their first state. Listeners
// capture `this`, so the creative must stay at one address.
TestAdCreative::TestAdCreative(World& world, Spec spec) : m_world(world), m_spec(std::move(spec)) {
  if (m_spec.kind == TestAdKind::AppOpen || m_spec.kind == TestAdKind::Inspector) m_spec.countdownSeconds = 0.0f;
  GameObject& root = world.PersistentScene().CreateObject(RootName());
  RectTransform::Ensure(root);
  m_root = root;
  if (m_spec.kind == TestAdKind::Banner)
    BuildBanner();
  else
    BuildFullScreen();
  RefreshCountdown();
}

// The root may already have gone with its scene; the reference then yields null and nothing is
// destroyed twice.
TestAdCreative::~TestAdCreative() {
  if (GameObject* root = m_root.Get()) m_world.Destroy(*root);
}

// Indexed by the enum's value, so the names must keep the order of TestAdKind.
const std::string& TestAdCreative::RootName() const {
  static const std::string kNames[] = {"TestAd Banner", "TestAd Interstitial", "TestAd Rewarded", "TestAd AppOpen",
                                       "TestAd Inspector"};
  return kNames[static_cast<int>(m_spec.kind)];
}

void TestAdCreative::BuildBanner() {
  GameObject& root = *m_root;
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = kSortingOrder;
  // Banner sizes are density-independent pixels: 160 of them to the inch, never below one pixel.
  canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
  // At 320 dpi one unit is 2 pixels; at 96 dpi the quotient 0.6 is raised to 1.
  canvas.scaleFactor = std::max(1.0f, Screen::Dpi() / 160.0f);

  const glm::vec2 anchor = Anchor(m_spec.position);
  glm::vec2 size{static_cast<float>(m_spec.size.width), static_cast<float>(m_spec.size.height)};
  // A full-width banner spans the screen in canvas units and ignores the requested size. A
  // 1920x1080 screen at 320 dpi has scale 2, so the strip is 960 wide and, as 540 is not over 720,
  // 50 high; at 160 dpi the height of 1080 gives 90.
  if (m_spec.size.fullWidth) {
    const float heightPixels = static_cast<float>(Screen::Height());
    size = {Screen::Width() / canvas.scaleFactor, heightPixels / canvas.scaleFactor > 720.0f ? 90.0f : 50.0f};
  }
  UiImage& strip = Panel(root, "Strip", At(anchor, {0, 0}, size), kPaper);
  strip.GetGameObject().AddComponent<Button>().onClick.AddListener([this] { m_clicked = true; });
  GameObject& s = strip.GetGameObject();
  Panel(s, "Edge", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 2}}, Hex(0xe8681c)).raycastTarget = false;

  if (size.y >= 150.0f) {
    // Medium rectangle and other tall sizes: badge on top, the wheel, the line of copy below.
    Badge(s, At({0, 1}, {8, -8}, {110, 30}), 18);
    Wheel(s, {0.5f, 0.55f}, {0, 0}, std::min(size.x, size.y) * 0.5f);
    Label(s, "Headline", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 34}, {-16, 30}}, "Torqway Tyres", 22, kInk,
          TextAnchor::MiddleCenter);
    Label(s, "Copy", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-16, 22}},
          fmt::format("{}x{} test banner", m_spec.size.width, m_spec.size.height), 14, Hex(0x5b6472),
          TextAnchor::MiddleCenter);
    return;
  }
  // Low strip: badge left, wheel right, headline between. At height 50 the headline starts at 96,
  // past the badge's end at 86, and is 96 + 50 + 8 = 154 narrower than the strip, which keeps 58
  // free for the wheel's 42 plus its margin of 4.
  const float h = size.y;
  Badge(s, At({0, 0.5f}, {6, 0}, {80, h - 14}), static_cast<int>(h * 0.32f));
  Wheel(s, {1, 0.5f}, {-4, 0}, h - 8);
  Label(s, "Headline", {{0, 0}, {1, 1}, {0, 0.5f}, {96, 0}, {-96 - h - 8, 0}},
        size.x >= 400.0f ? "Torqway Tyres: grip that lasts" : "Torqway Tyres", static_cast<int>(h * 0.36f), kInk);
}

void TestAdCreative::BuildFullScreen() {
  GameObject& root = *m_root;
  // One above the banners, so a full-screen ad covers a banner strip that is up at the same time.
  root.AddComponent<Canvas>().sortingOrder = kSortingOrder + 1;
  // Catches every pointer, so nothing of the game underneath reacts while the ad is up.
  Panel(root, "Backdrop", Fill(), Hex(0x0b0e13, 0.94f));

  const TestAdKind kind = m_spec.kind;
  const Color accent = Accent(kind);
  GameObject& card = Panel(root, "Card", At({0.5f, 0.5f}, {0, 0}, {1240, 800}), Hex(0x1d2430)).GetGameObject();
  GameObject& header = Panel(card, "Header", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 110}}, accent).GetGameObject();
  if (kind == TestAdKind::Inspector)
    Badge(header, At({0, 0.5f}, {40, 0}, {200, 64}), 30, "Test network");
  else
    Badge(header, At({0, 0.5f}, {40, 0}, {200, 64}), 36);
  const char* titles[] = {"Banner", "Interstitial", "Rewarded ad", "App-open ad", "Ad inspector"};
  Label(header, "Title", {{0, 0}, {1, 1}, {0, 0.5f}, {270, 0}, {-560, 0}}, titles[static_cast<int>(kind)], 46,
        Color::White());
  m_countdown =
      Label(header, "Countdown", At({1, 0.5f}, {-40, 0}, {360, 80}), "", 34, Color::White(), TextAnchor::MiddleRight);

  if (kind == TestAdKind::Inspector) {
    std::string report;
    for (const std::string& line : m_spec.lines) report += line + "\n";
    Label(card, "Report", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -40}, {-120, -260}}, report, 30, kPaper,
          TextAnchor::UpperLeft);
  } else {
    Wheel(card, {0.25f, 0.5f}, {20, -20}, 430);
    const bool rewarded = kind == TestAdKind::Rewarded;
    const bool appOpen = kind == TestAdKind::AppOpen;
    Label(card, "Headline", At({0.5f, 0.5f}, {260, 150}, {600, 80}), appOpen ? "Welcome back!" : "Torqway Tyres", 64,
          Color::White());
    Label(card, "Copy", At({0.5f, 0.5f}, {260, 10}, {600, 180}),
          rewarded  ? "Watch to the end to earn your reward. This is a test creative of the desktop ad network."
          : appOpen ? "Your workshop is ready. This is a test creative of the desktop ad network."
                    : "Grip that lasts, in every weather. This is a test creative of the desktop ad network.",
          32, Hex(0xc4cad4), TextAnchor::UpperLeft);
    if (rewarded) {
      Panel(card, "Track", At({0.5f, 0.5f}, {260, -150}, {600, 22}), Hex(0x343d4c));
      // Same box as the track and added after it, so the bar fills over it. m_progress stays empty
      // for the other kinds, and RefreshCountdown then skips the bar.
      UiImage& bar = Panel(card, "Progress", At({0.5f, 0.5f}, {260, -150}, {600, 22}), accent);
      bar.type = ImageType::Filled;
      bar.fillAmount = 0.0f;
      m_progress = bar;
    }
  }
  Label(card, "Unit", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-80, 40}},
        m_spec.adUnitId.empty() ? "Torqway test-ad network"
                                : "Ad unit " + m_spec.adUnitId + " - Torqway test-ad network",
        24, Hex(0x8d96a5), TextAnchor::MiddleCenter);

  const char* closeText = kind == TestAdKind::AppOpen ? "Continue to the game" : "Close";
  const float closeWidth = kind == TestAdKind::AppOpen ? 420.0f : 240.0f;
  UiImage& close = Panel(card, "Close", At({1, 0}, {-40, 100}, {closeWidth, 84}), accent);
  // The control is inactive until the countdown ends; the test in the listener holds the rule even
  // if a click gets through before that.
  close.GetGameObject().AddComponent<Button>().onClick.AddListener([this] {
    if (m_countdownDone) m_closeRequested = true;
  });
  Text& closeLabel =
      Label(close.GetGameObject(), "Label", Fill(), closeText, 36, Color::White(), TextAnchor::MiddleCenter);
  // The close control reads in the player's language when the game's tables have its term; the
  // term is also how a player who only reads labels (the automatic player) finds it.
  const char* closeTerm = kind == TestAdKind::AppOpen ? kContinueTerm : kCloseTerm;
  if (Localization::TryTranslate(closeTerm))
    closeLabel.GetGameObject().AddComponent<LocalizedLabel>().SetTerm(closeTerm);
  m_close = close.GetGameObject();
}

// The countdown is settled before the auto-close test, so both can fall in one Update. With a 5 s
// countdown and a 3 s auto-close nothing happens at 3 s, and at 5 s the countdown ends and the
// close is requested together. Negative time counts as zero, and a close request is not taken
// back.
void TestAdCreative::Update(float realSeconds) {
  m_elapsed += std::max(0.0f, realSeconds);
  if (!m_countdownDone && m_elapsed >= m_spec.countdownSeconds) m_countdownDone = true;
  if (m_spec.autoCloseSeconds > 0.0f && m_countdownDone && m_elapsed >= m_spec.autoCloseSeconds &&
      m_spec.kind != TestAdKind::Banner)
    m_closeRequested = true;
  RefreshCountdown();
}

// Brings labels, bar and close control in line with the elapsed time. The constructor calls it
// too, so a zero countdown is finished before the first Update.
void TestAdCreative::RefreshCountdown() {
  if (m_spec.kind == TestAdKind::Banner) return;
  if (m_spec.countdownSeconds <= 0.0f) m_countdownDone = true;
  if (GameObject* close = m_close.Get()) close->SetActive(m_countdownDone);
  // Rounded up: with a 5 s countdown it shows 5 after 0.2 s and 1 after 4.5 s.
  const int left = static_cast<int>(std::ceil(std::max(0.0f, m_spec.countdownSeconds - m_elapsed)));
  if (Text* countdown = m_countdown.Get()) {
    if (m_spec.kind == TestAdKind::Rewarded)
      countdown->SetText(m_countdownDone ? "Reward earned" : fmt::format("Reward in {} s", left));
    else if (m_spec.kind == TestAdKind::Interstitial)
      countdown->SetText(m_countdownDone ? "" : fmt::format("Close in {} s", left));
  }
  if (UiImage* progress = m_progress.Get())
    progress->SetFillAmount(m_spec.countdownSeconds > 0.0f ? std::min(1.0f, m_elapsed / m_spec.countdownSeconds)
                                                           : 1.0f);
}

// m_countdownReported makes the result one-shot, so a reward is granted once although
// m_countdownDone stays true. With a zero countdown the first call returns true.
bool TestAdCreative::TakeCountdownFinished() {
  if (!m_countdownDone || m_countdownReported) return false;
  m_countdownReported = true;
  return true;
}

// Reads and clears in one step; several taps between two calls count as one.
bool TestAdCreative::TakeClicked() { return std::exchange(m_clicked, false); }

// Switches the root on or off and keeps the tree, so a hidden banner can return without being
// rebuilt.
void TestAdCreative::SetVisible(bool visible) {
  if (GameObject* root = m_root.Get()) root->SetActive(visible);
}

} // namespace tq
