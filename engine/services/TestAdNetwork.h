#pragma once
// The desktop ad network: every operation of AdNetwork, served by a local test network instead of
// an ad server. Loads succeed or fail after the configured delay and fill rate; callbacks arrive
// on the network's own thread (TestAdWorker), as a real SDK's do, so the game must hand them to
// the main thread through ExecuteInUpdate. Shown ads are TestAdCreatives drawn over the game.
//
// A load fails with a message when the ad unit id is empty or not of the form
// "ca-app-pub-<publisher>/<unit>" ("Invalid request: ..."), or when the fill draw misses
// ("No fill."). Every call and every callback is written to the log at debug level.
//
// Runs at SystemRank::Services: OnInput applies what the network thread decided (a loaded banner
// appears), advances the creatives and reports their closes, taps and rewards, then lets the
// network thread deliver what fell due on the world's unscaled clock, waiting for it (at most
// 50 ms) so that results reach the executor in the same frame every run.

#include "engine/core/FrameSystem.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/TestAdConfig.h"

#include <memory>
#include <thread>

namespace tq {

class MainThreadExecutor;
class TestAdCreative;
enum class TestAdKind;

class TestAdNetwork final : public AdNetwork, public FrameSystem {
public:
  /// Draws its creatives in `world`; callbacks posted through ExecuteInUpdate go to `executor`.
  TestAdNetwork(World& world, MainThreadExecutor& executor, TestAdConfig config);
  /// Removes the creatives, drops the callbacks not yet due and stops the network thread.
  ~TestAdNetwork() override;
  TestAdNetwork(const TestAdNetwork&) = delete;
  TestAdNetwork& operator=(const TestAdNetwork&) = delete;

  void SetiOSAppPauseOnBackground(bool pause) override;
  void SetRequestConfiguration(const RequestConfiguration& configuration) override;
  RequestConfiguration GetRequestConfiguration() const override;
  void Initialize(InitCallback done) override;
  void ExecuteInUpdate(std::function<void()> action) override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
  void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                     AppOpenCallback done) override;
  void OpenAdInspector(InspectorCallback closed) override;

  void OnInput(World& world) override;
  void OnQuit(World& world) override;

  /// The network thread (tests check callbacks arrive there).
  std::thread::id NetworkThread() const;
  /// Callbacks and results not yet delivered (tests wait for 0).
  std::size_t PendingWork() const;
  /// The full-screen creative on screen, or nullptr.
  const TestAdCreative* FullScreenCreative() const;
  /// Banners on screen.
  std::size_t VisibleBanners() const;
  bool IsInitialized() const;

  struct Core;

private:
  std::shared_ptr<Core> m_core;
};

} // namespace tq
