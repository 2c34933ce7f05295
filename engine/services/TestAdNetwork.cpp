/*
 * Imitates an ad network with a worker thread, timed loads and creatives drawn in the game. A load
 * is scheduled on the worker, where its outcome is drawn and its events fire; work on creatives
 * runs on the main thread, directly or through a queue. OnInput ties the two together: Core::Frame
 * does the main-thread work, then the worker's clock advances and its due jobs are awaited. The
 * network, its ads and their jobs share Core through shared pointers, so an ad can outlive the
 * network object, and work it schedules after that is dropped.
 */
#include "engine/services/TestAdNetwork.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/MainThreadExecutor.h"
#include "engine/services/Settings.h"
#include "engine/services/TestAdCreative.h"
#include "engine/services/TestAdWorker.h"

#include <atomic>
#include <cctype>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace tq {

namespace {

// Where an ad stands. LoadAd may start again from any state but a banner's Destroyed. An
// interstitial or rewarded ad reaches Shown only from Loaded, which is why it needs a fresh load
// for each show.
enum class AdState { Created, Loading, Loaded, Failed, Shown, Destroyed };

const char* StateName(AdState state) {
  switch (state) {
  case AdState::Created:
    return "created";
  case AdState::Loading:
    return "loading";
  case AdState::Loaded:
    return "loaded";
  case AdState::Failed:
    return "failed to load";
  case AdState::Shown:
    return "shown";
  case AdState::Destroyed:
    return "destroyed";
  }
  return "?";
}

std::string Keywords(const AdRequest& request) {
  if (request.Keywords().empty()) return "none";
  std::string joined;
  for (const auto& k : request.Keywords()) joined += (joined.empty() ? "" : ", ") + k;
  return joined;
}

// Checks the form of the id, not whether such a unit exists. "ca-app-pub-1/2" passes;
// "ca-app-pub-1" has no slash and "ca-app-pub-1/" has nothing after it, so both fail. The npos
// test has to come before slash + 1.
std::optional<AdError> CheckAdUnit(const std::string& unit) {
  if (unit.empty()) return AdError("Invalid request: the ad unit id is empty.", 1);
  const auto slash = unit.find('/');
  if (!unit.starts_with("ca-app-pub-") || slash == std::string::npos || slash + 1 == unit.size())
    return AdError(fmt::format("Invalid request: '{}' is not an ad unit id.", unit), 1);
  return std::nullopt;
}

const AdReward kReward{"coins", 10.0};       // a std::string member: not a constant expression everywhere
constexpr std::int64_t kPaidMicros = 12'000; // what one test impression "earns": 0.012 USD

} // namespace

// Brings the settings into the ranges the network relies on: times not negative, the fill rate
// within 0 to 1, a negative seed turned into 0. The headless close time is kept at 0.01 or more
// because 0 would mean that an ad stays up.
TestAdConfig TestAdConfig::FromSettings(const Settings& settings, bool headless) {
  TestAdConfig config;
  config.loadSeconds = std::max(0.0f, settings.GetFloat("TestAdsLoadSeconds", 1.0f));
  config.fillRate = std::clamp(settings.GetFloat("TestAdsFillRate", 1.0f), 0.0f, 1.0f);
  config.seed = static_cast<std::uint32_t>(std::max(0, settings.GetInt("TestAdsSeed", 0)));
  config.countdownSeconds = std::max(0.0f, settings.GetFloat("TestAdsCountdownSeconds", 5.0f));
  config.autoCloseSeconds = headless ? std::max(0.01f, settings.GetFloat("TestAdsHeadlessCloseSeconds", 3.0f)) : 0.0f;
  return config;
}

class TestBanner;

// State shared by the network object, its ads and the jobs in flight. The mutex is not recursive,
// so a method that locks it must not be called with it held, and jobs are run with it released.
// The constructing thread is recorded as the main one, so the network has to be created there.
struct TestAdNetwork::Core {
  Core(World& w, MainThreadExecutor& e, TestAdConfig c)
      : world(w), executor(e), config(c), worker(std::make_unique<TestAdWorker>()),
        rng(c.seed ? c.seed : std::random_device{}()), mainThread(std::this_thread::get_id()) {}

  World& world;
  MainThreadExecutor& executor;
  const TestAdConfig config;

  mutable std::mutex mutex; // everything below up to the main-thread part
  std::unique_ptr<TestAdWorker> worker;
  std::mt19937 rng;
  std::vector<std::function<void()>> mainQueue;
  RequestConfiguration configuration;
  std::map<std::string, std::string> units; // "<kind> <unit>" → its last state, for the inspector
  std::atomic<bool> initialized{false};
  const std::thread::id mainThread;

  // Main thread only.
  struct FullScreen {
    std::unique_ptr<TestAdCreative> creative;
    std::function<void()> onCountdown;
    std::function<void()> onClosed;
  };
  std::optional<FullScreen> fullScreen;
  // The slot shares ownership of its banner, so a banner on screen lives on even if the game lets
  // go of it, and the map's raw key stays valid.
  struct BannerSlot {
    std::shared_ptr<TestBanner> banner;
    std::unique_ptr<TestAdCreative> creative;
  };
  std::map<const TestBanner*, BannerSlot> banners;

  bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }

  /// Runs `job` on the network thread after `delay` seconds; dropped once the network is gone.
  void OnWorker(double delay, std::function<void()> job) {
    std::lock_guard lock(mutex);
    if (worker) worker->Schedule(delay, std::move(job));
  }
  /// Runs `job` on the main thread in the network's next frame.
  void OnMain(std::function<void()> job) {
    std::lock_guard lock(mutex);
    mainQueue.push_back(std::move(job));
  }
  /// The result of a load: why it failed, or nothing when it filled. Network thread.
  std::optional<AdError> DrawLoad(const std::string& unit) {
    // An invalid id is refused before the random draw, so it does not shift the sequence a fixed
    // seed produces.
    if (auto invalid = CheckAdUnit(unit)) return invalid;
    std::lock_guard lock(mutex);
    // The draw runs from 0 up to but not including 1: a rate of 1 fills each time, a rate of 0
    // fails each time, and with 0.25 a draw of 0.3 is no fill.
    if (std::uniform_real_distribution<double>(0.0, 1.0)(rng) >= config.fillRate) return AdError("No fill.", 3);
    return std::nullopt;
  }
  // Keeps one row per kind and unit, so two ads with the same unit overwrite each other's state.
  // The first letter is raised because callers pass names such as "interstitial".
  void Note(const char* kind, const std::string& unit, AdState state) {
    std::string name = kind;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    std::lock_guard lock(mutex);
    units[fmt::format("{} {}", name, unit.empty() ? "(empty id)" : unit)] = StateName(state);
  }
  /// Puts a full-screen creative up; false when one is already on screen. Main thread.
  bool Present(TestAdCreative::Spec spec, std::function<void()> onCountdown, std::function<void()> onClosed) {
    // On refusal the callbacks are dropped unused, and the caller reports the failure. The times
    // come from the config here; TestAdCreative then clears the countdown for the kinds that have
    // none.
    if (fullScreen) return false;
    spec.countdownSeconds = config.countdownSeconds;
    spec.autoCloseSeconds = config.autoCloseSeconds;
    fullScreen = FullScreen{std::make_unique<TestAdCreative>(world, std::move(spec)), std::move(onCountdown),
                            std::move(onClosed)};
    return true;
  }
  void Frame(float realSeconds);
  std::vector<std::string> InspectorReport() const;
};

// ---- the ad kinds -----------------------------------------------------------------------------

class TestBanner final : public BannerView, public std::enable_shared_from_this<TestBanner> {
public:
  TestBanner(std::shared_ptr<TestAdNetwork::Core> core, std::string unit, AdSize size, AdPosition position)
      : m_core(std::move(core)), m_unit(std::move(unit)), m_size(size), m_position(position) {}

  // Each load takes a new generation number, and Finish ignores a job whose number is no longer
  // current, so two calls in quick succession give one result, from the second. An earlier Hide is
  // cancelled, but a strip already up stays as it is while the load runs.
  void LoadAd(const AdRequest& request) override {
    Log::Debug("TestAds: banner {} LoadAd (keywords: {})", m_unit, Keywords(request));
    if (m_state == AdState::Destroyed) return Log::Debug("TestAds: banner {} is destroyed; nothing loads", m_unit);
    m_state = AdState::Loading;
    m_hidden = false;
    m_core->Note("Banner", m_unit, AdState::Loading);
    const int generation = ++m_generation;
    m_core->OnWorker(m_core->config.loadSeconds, [self = shared_from_this(), generation] { self->Finish(generation); });
  }
  // Also works during a load: the flag is kept, and the finished load then puts up no strip.
  void Hide() override {
    Log::Debug("TestAds: banner {} Hide", m_unit);
    m_hidden = true;
    Apply();
  }
  void Show() override {
    Log::Debug("TestAds: banner {} Show", m_unit);
    m_hidden = false;
    Apply();
  }
  // Final: LoadAd refuses from now on, and a load still waiting ends in Finish without an event.
  void Destroy() override {
    Log::Debug("TestAds: banner {} Destroy", m_unit);
    m_state = AdState::Destroyed;
    m_core->Note("Banner", m_unit, AdState::Destroyed);
    Apply();
  }
  const std::string& AdUnitId() const override { return m_unit; }
  AdSize Size() const override { return m_size; }
  AdPosition Position() const override { return m_position; }
  bool IsVisible() const override { return m_visible; }

  /// Main thread: makes the strip match the state (shown when loaded and not hidden).
  void ApplyOnMain() {
    auto& banners = m_core->banners;
    auto found = banners.find(this);
    if (m_state == AdState::Destroyed) {
      // This drops the slot's shared pointer, so whoever calls must hold another one, or the next
      // line would write to a deleted banner. The queued job does so through `self`.
      if (found != banners.end()) banners.erase(found);
      m_visible = false;
      return;
    }
    const bool show = m_state == AdState::Loaded && !m_hidden;
    // The strip is built the first time it is due and then kept; later Hide and Show calls toggle
    // it.
    if (show && found == banners.end()) {
      TestAdCreative::Spec spec;
      spec.kind = TestAdKind::Banner;
      spec.adUnitId = m_unit;
      spec.size = m_size;
      spec.position = m_position;
      found = banners
                  .emplace(this, TestAdNetwork::Core::BannerSlot{shared_from_this(),
                                                                 std::make_unique<TestAdCreative>(m_core->world, spec)})
                  .first;
    }
    if (found != banners.end()) found->second.creative->SetVisible(show);
    m_visible = show;
  }
  /// The player tapped the strip: the ad "opens" and, having no landing page here, closes again.
  void Tapped() {
    Log::Debug("TestAds: banner {} tapped", m_unit);
    m_core->OnWorker(0.0, [self = shared_from_this()] {
      Log::Debug("TestAds: banner {} OnAdOpening (ad thread)", self->m_unit);
      self->OnAdOpening.Fire();
      Log::Debug("TestAds: banner {} OnAdClosed (ad thread)", self->m_unit);
      self->OnAdClosed.Fire();
    });
  }

private:
  // Game code may call Hide, Show or Destroy from an event handler on the ad thread; the change
  // then waits for the main thread's queue.
  void Apply() {
    if (m_core->OnMainThread())
      ApplyOnMain();
    else
      m_core->OnMain([self = shared_from_this()] { self->ApplyOnMain(); });
  }
  void Finish(int generation) {
    if (generation != m_generation || m_state == AdState::Destroyed) return; // a newer load or a destroy won
    if (auto error = m_core->DrawLoad(m_unit)) {
      m_state = AdState::Failed;
      m_core->Note("Banner", m_unit, AdState::Failed);
      Log::Debug("TestAds: banner {} OnAdFailedToLoad: {} (ad thread)", m_unit, error->GetMessage());
      OnAdFailedToLoad.Fire(*error);
      return;
    }
    m_state = AdState::Loaded;
    m_core->Note("Banner", m_unit, AdState::Loaded);
    // ApplyOnMain reads the state when it runs, so a Hide made in the OnAdLoaded handler before
    // the next frame still keeps the strip off the screen.
    m_core->OnMain([self = shared_from_this()] { self->ApplyOnMain(); });
    Log::Debug("TestAds: banner {} OnAdLoaded (ad thread)", m_unit);
    OnAdLoaded.Fire();
  }

  std::shared_ptr<TestAdNetwork::Core> m_core;
  const std::string m_unit;
  const AdSize m_size;
  const AdPosition m_position;
  std::atomic<AdState> m_state{AdState::Created};
  std::atomic<bool> m_hidden{false};
  std::atomic<bool> m_visible{false};
  std::atomic<int> m_generation{0};
};

// Interstitial and rewarded ads share their load; `Kind` names them in the log.
template <typename Interface> class TestFullScreenAd : public Interface {
public:
  TestFullScreenAd(std::shared_ptr<TestAdNetwork::Core> core, std::string unit, const char* kind)
      : m_core(std::move(core)), m_unit(std::move(unit)), m_kind(kind) {}

  // Loading again withdraws an ad that was ready: IsLoaded is false until the new result, and an
  // older job is ignored by its generation number.
  void LoadAd(const AdRequest& request) override {
    Log::Debug("TestAds: {} {} LoadAd (keywords: {})", m_kind, m_unit, Keywords(request));
    m_state = AdState::Loading;
    m_core->Note(m_kind, m_unit, AdState::Loading);
    const int generation = ++m_generation;
    m_core->OnWorker(m_core->config.loadSeconds, [self = Self(), generation] { self->Finish(generation); });
  }
  bool IsLoaded() const override { return m_state == AdState::Loaded; }
  const std::string& AdUnitId() const override { return m_unit; }

protected:
  // shared_from_this belongs to the concrete classes, so the base asks them for the shared pointer
  // its jobs need.
  virtual std::shared_ptr<TestFullScreenAd> Self() = 0;

  // Runs on the network thread. State and note are set before the event fires, so a handler that
  // asks IsLoaded gets the new answer.
  void Finish(int generation) {
    if (generation != m_generation) return;
    if (auto error = m_core->DrawLoad(m_unit)) {
      m_state = AdState::Failed;
      m_core->Note(m_kind, m_unit, AdState::Failed);
      Log::Debug("TestAds: {} {} OnAdFailedToLoad: {} (ad thread)", m_kind, m_unit, error->GetMessage());
      this->OnAdFailedToLoad.Fire(*error);
      return;
    }
    m_state = AdState::Loaded;
    m_core->Note(m_kind, m_unit, AdState::Loaded);
    Log::Debug("TestAds: {} {} OnAdLoaded (ad thread)", m_kind, m_unit);
    this->OnAdLoaded.Fire();
  }
  /// Main thread: puts the creative up; false (nothing shown) when it is not loaded or another
  /// ad is on screen, with the reason in `why`.
  bool Present(TestAdKind kind, std::function<void()> onCountdown, std::string& why) {
    if (m_state != AdState::Loaded) {
      why = "The ad is not ready to be shown.";
      return false;
    }
    TestAdCreative::Spec spec;
    spec.kind = kind;
    spec.adUnitId = m_unit;
    // The close callback holds the ad, so it lives while its creative is up even if the game has
    // let go of it. The creative closes on the main thread, and the hop through OnWorker makes
    // OnAdClosed fire on the ad thread like the other events.
    auto self = Self();
    if (!m_core->Present(spec, std::move(onCountdown), [self] {
          self->m_core->OnWorker(0.0, [self] {
            Log::Debug("TestAds: {} {} OnAdClosed (ad thread)", self->m_kind, self->m_unit);
            self->OnAdClosed.Fire();
          });
        })) {
      // The state stays Loaded on this path, so Show can be tried again without a new load.
      why = "Another ad is already on screen.";
      return false;
    }
    m_state = AdState::Shown; // an ad is shown once; load a new one for the next show
    m_core->Note(m_kind, m_unit, AdState::Shown);
    m_core->OnWorker(0.0, [self] {
      Log::Debug("TestAds: {} {} OnAdOpening (ad thread)", self->m_kind, self->m_unit);
      self->OnAdOpening.Fire();
    });
    return true;
  }

  std::shared_ptr<TestAdNetwork::Core> m_core;
  const std::string m_unit;
  const char* const m_kind;
  std::atomic<AdState> m_state{AdState::Created};
  std::atomic<int> m_generation{0};
};

class TestInterstitial final : public TestFullScreenAd<InterstitialAd>,
                               public std::enable_shared_from_this<TestInterstitial> {
public:
  TestInterstitial(std::shared_ptr<TestAdNetwork::Core> core, std::string unit)
      : TestFullScreenAd(std::move(core), std::move(unit), "interstitial") {}

  // Away from the main thread the call is queued and runs again from Frame, since creatives are
  // built there. A refused show ends in a log line and fires no event.
  void Show() override {
    Log::Debug("TestAds: interstitial {} Show", m_unit);
    if (!m_core->OnMainThread()) {
      Log::Warning("TestAds: Show was called off the main thread; it runs on the next frame");
      return m_core->OnMain([self = shared_from_this()] { self->Show(); });
    }
    std::string why;
    if (!Present(TestAdKind::Interstitial, {}, why)) Log::Debug("TestAds: interstitial {} not shown: {}", m_unit, why);
  }

private:
  std::shared_ptr<TestFullScreenAd> Self() override { return shared_from_this(); }
};

class TestRewarded final : public TestFullScreenAd<RewardedAd>, public std::enable_shared_from_this<TestRewarded> {
public:
  TestRewarded(std::shared_ptr<TestAdNetwork::Core> core, std::string unit)
      : TestFullScreenAd(std::move(core), std::move(unit), "rewarded") {}

  // Unlike the interstitial, a refused show is reported, through OnAdFailedToShow. The reward
  // callback belongs to the countdown and not to the close, so the reward is due even while the
  // creative is still up.
  void Show() override {
    Log::Debug("TestAds: rewarded {} Show", m_unit);
    if (!m_core->OnMainThread()) {
      Log::Warning("TestAds: Show was called off the main thread; it runs on the next frame");
      return m_core->OnMain([self = shared_from_this()] { self->Show(); });
    }
    auto self = shared_from_this();
    std::string why;
    const bool shown = Present(
        TestAdKind::Rewarded,
        [self] {
          self->m_core->OnWorker(0.0, [self] {
            Log::Debug("TestAds: rewarded {} OnUserEarnedReward: {} {} (ad thread)", self->m_unit, kReward.amount,
                       kReward.type);
            self->OnUserEarnedReward.Fire(kReward);
          });
        },
        why);
    if (shown) return;
    m_core->OnWorker(0.0, [self, why] {
      Log::Debug("TestAds: rewarded {} OnAdFailedToShow: {} (ad thread)", self->m_unit, why);
      self->OnAdFailedToShow.Fire(AdError(why));
    });
  }

private:
  std::shared_ptr<TestFullScreenAd> Self() override { return shared_from_this(); }
};

// LoadAppOpenAd makes this object once a load has filled, so it has no LoadAd and no load state,
// just a mark that it was shown.
class TestAppOpen final : public AppOpenAd, public std::enable_shared_from_this<TestAppOpen> {
public:
  TestAppOpen(std::shared_ptr<TestAdNetwork::Core> core, std::string unit)
      : m_core(std::move(core)), m_unit(std::move(unit)) {}

  void Show() override {
    Log::Debug("TestAds: app-open {} Show", m_unit);
    if (!m_core->OnMainThread()) {
      Log::Warning("TestAds: Show was called off the main thread; it runs on the next frame");
      return m_core->OnMain([self = shared_from_this()] { self->Show(); });
    }
    auto self = shared_from_this();
    std::string why;
    if (m_shown) {
      why = "The ad has already been shown.";
    } else {
      TestAdCreative::Spec spec;
      spec.kind = TestAdKind::AppOpen;
      spec.adUnitId = m_unit;
      if (!m_core->Present(spec, {}, [self] {
            self->m_core->OnWorker(0.0, [self] {
              Log::Debug("TestAds: app-open {} OnAdDidDismissFullScreenContent (ad thread)", self->m_unit);
              self->OnAdDidDismissFullScreenContent.Fire();
            });
          }))
        why = "Another ad is already on screen.";
    }
    // An empty `why` means success. m_shown is set after this return, so an ad refused because
    // another was up can be shown later.
    if (!why.empty()) {
      return m_core->OnWorker(0.0, [self, why] {
        Log::Debug("TestAds: app-open {} OnAdFailedToPresentFullScreenContent: {} (ad thread)", self->m_unit, why);
        self->OnAdFailedToPresentFullScreenContent.Fire(AdError(why));
      });
    }
    m_shown = true;
    m_core->Note("App-open", m_unit, AdState::Shown);
    // One job fires the three events, which fixes their order: presented, impression, paid.
    m_core->OnWorker(0.0, [self] {
      Log::Debug("TestAds: app-open {} OnAdDidPresentFullScreenContent (ad thread)", self->m_unit);
      self->OnAdDidPresentFullScreenContent.Fire();
      Log::Debug("TestAds: app-open {} OnAdDidRecordImpression (ad thread)", self->m_unit);
      self->OnAdDidRecordImpression.Fire();
      const AdValue paid{"USD", kPaidMicros, AdValue::Precision::Estimated};
      Log::Debug("TestAds: app-open {} OnPaidEvent: {} {} (ad thread)", self->m_unit, paid.value, paid.currencyCode);
      self->OnPaidEvent.Fire(paid);
    });
  }
  const std::string& AdUnitId() const override { return m_unit; }

private:
  std::shared_ptr<TestAdNetwork::Core> m_core;
  const std::string m_unit;
  bool m_shown = false; // main thread
};

// ---- the network's frame ----------------------------------------------------------------------

void TestAdNetwork::Core::Frame(float realSeconds) {
  // The queue is swapped out under the lock and run without it, because the jobs themselves take
  // the lock through Note and OnWorker. Work they queue for the main thread waits for the next
  // frame.
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex);
    due.swap(mainQueue);
  }
  for (auto& job : due) job();

  // Comes after the queued jobs, so an ad they have just shown gets its first Update in this
  // frame.
  if (fullScreen) {
    fullScreen->creative->Update(realSeconds);
    // Asked before the close test, so when both fall in one frame the reward is passed on before
    // the closed event is scheduled.
    if (fullScreen->creative->TakeCountdownFinished() && fullScreen->onCountdown) fullScreen->onCountdown();
    if (fullScreen->creative->CloseRequested()) {
      Log::Debug("TestAds: the {} creative was closed", fullScreen->creative->RootName());
      // The callback is moved out and the slot emptied first, so the screen counts as free by the
      // time it runs and the function is not destroyed with the slot.
      auto onClosed = std::move(fullScreen->onClosed);
      fullScreen.reset();
      if (onClosed) onClosed();
    }
  }
  std::vector<std::shared_ptr<TestBanner>> tapped;
  for (auto& [key, slot] : banners)
    if (slot.creative->TakeClicked()) tapped.push_back(slot.banner);
  for (auto& banner : tapped) banner->Tapped();
}

std::vector<std::string> TestAdNetwork::Core::InspectorReport() const {
  // Holds the lock for the whole report, as the network thread may be changing the rows. They come
  // out sorted by their text, since `units` is a map; a fill rate of 0.25 is printed as 25 %.
  std::lock_guard lock(mutex);
  const auto& c = configuration;
  const char* tag = c.TagForChildDirected() == TagForChildDirectedTreatment::True    ? "yes"
                    : c.TagForChildDirected() == TagForChildDirectedTreatment::False ? "no"
                                                                                     : "unspecified";
  std::string devices;
  for (const auto& id : c.TestDeviceIds()) devices += (devices.empty() ? "" : ", ") + id;
  std::vector<std::string> lines = {
      "Network: Torqway test-ad network (desktop)", fmt::format("Initialised: {}", initialized ? "yes" : "no"),
      fmt::format("Loads take {:.1f} s and fill {:.0f} % of requests", config.loadSeconds, config.fillRate * 100.0),
      fmt::format("Child-directed treatment: {}; test devices: {}", tag, devices.empty() ? "none" : devices),
      "Ad units:"};
  for (const auto& [unit, state] : units) lines.push_back(fmt::format("   {}: {}", unit, state));
  if (units.empty()) lines.push_back("   none requested yet");
  return lines;
}

// ---- the network ------------------------------------------------------------------------------

TestAdNetwork::TestAdNetwork(World& world, MainThreadExecutor& executor, TestAdConfig config)
    : m_core(std::make_shared<Core>(world, executor, config)) {
  Log::Debug("TestAds: desktop test-ad network, loads take {} s, fill rate {}", config.loadSeconds, config.fillRate);
}

// Creatives go first, while the world is still there. The worker is taken out under the lock but
// joined after it is released, because a callback still running may need that lock. Clearing the
// queue also breaks a cycle: its jobs hold ads, which hold Core, which holds the queue.
TestAdNetwork::~TestAdNetwork() {
  OnQuit(m_core->world);
  std::unique_ptr<TestAdWorker> worker;
  {
    std::lock_guard lock(m_core->mutex);
    worker = std::move(m_core->worker);
    m_core->mainQueue.clear();
  }
  worker.reset(); // joins; callbacks not yet due are dropped
}

void TestAdNetwork::SetiOSAppPauseOnBackground(bool pause) {
  Log::Debug("TestAds: SetiOSAppPauseOnBackground({}) (no effect on the desktop)", pause);
}

// Kept for GetRequestConfiguration and the inspector's report; load results do not depend on it.
void TestAdNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) {
  Log::Debug("TestAds: SetRequestConfiguration ({} test device id(s))", configuration.TestDeviceIds().size());
  std::lock_guard lock(m_core->mutex);
  m_core->configuration = configuration;
}

RequestConfiguration TestAdNetwork::GetRequestConfiguration() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->configuration;
}

// `initialized` is set before the callback runs, so a check made inside it already reads true.
// Loads do not wait for initialisation. `done` is called on the network thread.
void TestAdNetwork::Initialize(InitCallback done) {
  Log::Debug("TestAds: Initialize");
  m_core->OnWorker(0.05, [core = m_core, done = std::move(done)] {
    core->initialized = true;
    InitializationStatus status;
    status.adapters["TorqwayTestAds"] = {InitializationStatus::State::Ready, "desktop test-ad network"};
    Log::Debug("TestAds: initialisation complete (ad thread)");
    if (done) done(status);
  });
}

void TestAdNetwork::ExecuteInUpdate(std::function<void()> action) {
  Log::Debug("TestAds: ExecuteInUpdate");
  m_core->executor.Post(std::move(action));
}

std::shared_ptr<BannerView> TestAdNetwork::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                            AdPosition position) {
  Log::Debug("TestAds: CreateBannerView {} ({}x{}{})", adUnitId, size.width, size.height,
             size.fullWidth ? ", smart" : "");
  m_core->Note("Banner", adUnitId, AdState::Created);
  return std::make_shared<TestBanner>(m_core, adUnitId, size, position);
}

std::shared_ptr<InterstitialAd> TestAdNetwork::CreateInterstitialAd(const std::string& adUnitId) {
  Log::Debug("TestAds: CreateInterstitialAd {}", adUnitId);
  return std::make_shared<TestInterstitial>(m_core, adUnitId);
}

std::shared_ptr<RewardedAd> TestAdNetwork::CreateRewardedAd(const std::string& adUnitId) {
  Log::Debug("TestAds: CreateRewardedAd {}", adUnitId.empty() ? "(empty id)" : adUnitId);
  return std::make_shared<TestRewarded>(m_core, adUnitId);
}

// The orientation goes into the log and has no other effect. `done` runs on the network thread,
// with an ad and no error when the load filled, or with a null ad and the error.
void TestAdNetwork::LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                                  AppOpenCallback done) {
  Log::Debug("TestAds: LoadAppOpenAd {} (orientation {}, keywords: {})", adUnitId, static_cast<int>(orientation),
             Keywords(request));
  m_core->Note("App-open", adUnitId, AdState::Loading);
  m_core->OnWorker(m_core->config.loadSeconds, [core = m_core, adUnitId, done = std::move(done)] {
    if (auto error = core->DrawLoad(adUnitId)) {
      core->Note("App-open", adUnitId, AdState::Failed);
      Log::Debug("TestAds: app-open {} load failed: {} (ad thread)", adUnitId, error->GetMessage());
      if (done) done(nullptr, *error);
      return;
    }
    core->Note("App-open", adUnitId, AdState::Loaded);
    Log::Debug("TestAds: app-open {} loaded (ad thread)", adUnitId);
    if (done) done(std::make_shared<TestAppOpen>(core, adUnitId), std::nullopt);
  });
}

// `closed` is called on the network thread, without an error after the report is closed, or with
// one when it could not open. `fail` holds it by reference, which is enough because `fail` is used
// within this call and its job takes a copy. The report is a snapshot taken on opening.
void TestAdNetwork::OpenAdInspector(InspectorCallback closed) {
  Log::Debug("TestAds: OpenAdInspector");
  auto fail = [this, &closed](std::string why) {
    m_core->OnWorker(0.0, [why, closed] {
      Log::Debug("TestAds: ad inspector closed: {} (ad thread)", why);
      if (closed) closed(AdError(why));
    });
  };
  if (!m_core->initialized) return fail("The ad inspector opens only once the network has initialised.");
  TestAdCreative::Spec spec;
  spec.kind = TestAdKind::Inspector;
  spec.lines = m_core->InspectorReport();
  auto core = m_core;
  const bool shown = m_core->Present(spec, {}, [core, closed] {
    core->OnWorker(0.0, [closed] {
      Log::Debug("TestAds: ad inspector closed (ad thread)");
      if (closed) closed(std::nullopt);
    });
  });
  if (!shown) fail("Another ad is already on screen.");
}

// Unscaled time drives both the creatives and the worker's clock, so pausing or slowing the game
// does not hold up ads.
void TestAdNetwork::OnInput(World& world) {
  m_core->Frame(world.GetClock().unscaledDeltaTime);
  // After the frame's own work, so what falls due now reaches the executor for the next frame.
  // The frame waits (briefly: the jobs are local callbacks) for the network thread to deliver
  // them, so a run with a fixed frame delta sees every ad result in the same frame each time.
  TestAdWorker* worker = nullptr;
  {
    std::lock_guard lock(m_core->mutex);
    worker = m_core->worker.get();
    if (worker) worker->AdvanceClock(world.GetClock().unscaledTime);
  }
  // Waits with the lock released, since the jobs need it. The pointer stays valid because the
  // destructor alone takes the worker away. After 50 ms the frame goes on.
  if (worker && !worker->WaitForDueJobs(std::chrono::milliseconds(50)))
    Log::Debug("TestAds: the ad thread is still busy with a callback; its results come later");
}

// Besides removing what is on screen this breaks ownership cycles: a banner slot holds its banner
// and a close callback may hold its ad, and both hold Core.
void TestAdNetwork::OnQuit(World&) {
  m_core->fullScreen.reset();
  m_core->banners.clear();
}

std::thread::id TestAdNetwork::NetworkThread() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->worker ? m_core->worker->ThreadId() : std::thread::id{};
}

std::size_t TestAdNetwork::PendingWork() const {
  std::lock_guard lock(m_core->mutex);
  return (m_core->worker ? m_core->worker->Pending() : 0) + m_core->mainQueue.size();
}

// The pointer is good until Frame or OnQuit drops the creative; call it on the main thread.
const TestAdCreative* TestAdNetwork::FullScreenCreative() const {
  return m_core->fullScreen ? m_core->fullScreen->creative.get() : nullptr;
}

// Hidden strips stay in the map, so its size would count too many.
std::size_t TestAdNetwork::VisibleBanners() const {
  std::size_t visible = 0;
  for (const auto& [key, slot] : m_core->banners) visible += slot.banner->IsVisible() ? 1 : 0;
  return visible;
}

bool TestAdNetwork::IsInitialized() const { return m_core->initialized; }

} // namespace tq
