#pragma once
// What the test-ad network puts on screen for a shown ad: a banner strip, or a full-screen
// interstitial, rewarded ad, app-open ad or the ad inspector, all built from our own UI and
// plainly marked "Test ad". It lives in the world's persistent scene, over every canvas.
//
// Full-screen creatives count down in real time (a paused game does not stop an ad) and then
// offer their close control; a rewarded one's reward is due when its countdown ends. With an
// auto-close time (headless runs, where nobody can click) it closes itself after that time, and
// never before its countdown.

#include "engine/core/Ref.h"
#include "engine/services/AdPosition.h"
#include "engine/services/AdSize.h"

#include <string>
#include <vector>

namespace tq {

class GameObject;
class Text;
class UiImage;
class World;

enum class TestAdKind { Banner, Interstitial, Rewarded, AppOpen, Inspector };

class TestAdCreative {
public:
  /// Label terms of the close control of full-screen creatives (the app-open ad's reads
  /// "Continue"); used only when the loaded language tables have them.
  static constexpr const char* kCloseTerm = "TestAd_Close";
  static constexpr const char* kContinueTerm = "TestAd_Continue";

  struct Spec {
    TestAdKind kind = TestAdKind::Interstitial;
    std::string adUnitId;
    AdSize size; ///< banners
    AdPosition position = AdPosition::Top;
    float countdownSeconds = 5.0f;  ///< interstitial and rewarded
    float autoCloseSeconds = 0.0f;  ///< 0 = only the player closes it
    std::vector<std::string> lines; ///< the inspector's report
  };

  /// Builds the creative's objects in `world`'s persistent scene. Main thread.
  TestAdCreative(World& world, Spec spec);
  /// Removes them.
  ~TestAdCreative();
  TestAdCreative(const TestAdCreative&) = delete;
  TestAdCreative& operator=(const TestAdCreative&) = delete;

  /// Advances the countdown by real seconds.
  void Update(float realSeconds);
  /// The player pressed close, or the auto-close time has come.
  bool CloseRequested() const { return m_closeRequested; }
  /// True once, in the Update that ended the countdown (the rewarded ad's reward).
  bool TakeCountdownFinished();
  /// True once per tap on a banner.
  bool TakeClicked();
  void SetVisible(bool visible);
  /// The root object ("TestAd Banner", "TestAd Interstitial", ...), none once gone.
  GameObject* Root() const { return m_root.Get(); }
  TestAdKind Kind() const { return m_spec.kind; }
  const std::string& RootName() const;

private:
  void BuildBanner();
  void BuildFullScreen();
  void RefreshCountdown();

  World& m_world;
  Spec m_spec;
  Ref<GameObject> m_root;
  Ref<GameObject> m_close;
  Ref<Text> m_countdown;
  Ref<UiImage> m_progress;
  float m_elapsed = 0.0f;
  bool m_countdownDone = false;
  bool m_countdownReported = false;
  bool m_closeRequested = false;
  bool m_clicked = false;
};

} // namespace tq
