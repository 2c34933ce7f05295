/*
 * Builds the engine of one run, drives its frames and takes it down again. Create loads the
 * content files first, then makes the world, a window or headless host, and the systems, handing
 * each its dependencies by reference; it therefore has to build them in dependency order. Run
 * loops over pumping events, timing, the world's frame and presenting it. Shutdown ends the
 * world's work before it flushes the preferences. The content root, data folder, random seed and
 * screen are set through static calls, not kept in the engine object.
 */
#include "engine/app/Engine.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/app/FrameStats.h"
#include "engine/app/HeadlessHost.h"
#include "engine/app/PhysicsProbes.h"
#include "engine/app/PreferenceSystem.h"
#include "engine/app/WindowHost.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StartTrace.h"
#include "engine/core/World.h"
#include "engine/ik/IkSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/io/BuildList.h"
#include "engine/io/DataFolder.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneManager.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DesktopNotificationBackend.h"
#include "engine/platform/DesktopPlatformBridge.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/KeepAwake.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/LogNotificationBackend.h"
#include "engine/platform/NativeDialogs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/RecordingDialogBackend.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlDialogBackend.h"
#include "engine/render/GlBackend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/AnalyticsEventLog.h"
#include "engine/services/MainThreadExecutor.h"
#include "engine/services/Settings.h"
#include "engine/services/TestAdNetwork.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

#include <random>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tq {

// Holds the objects the world is given by reference, so they have to live longer than the world.
// Each backend is declared before the object built on it: members are destroyed in reverse, so the
// dialogs and notifications go before their backends.
struct Engine::Services {
  Settings settings;
  std::unique_ptr<AnalyticsEventLog> events;
  MainThreadExecutor adExecutor;
  std::unique_ptr<TestAdNetwork> adNetwork; // before the executor it posts to is gone
  Reachability reachability;
  std::unique_ptr<DialogBackend> dialogBackend;
  std::unique_ptr<NativeDialogs> dialogs;
  std::unique_ptr<NotificationBackend> notificationBackend;
  std::unique_ptr<LocalNotifications> notifications;
  DesktopPlatformBridge platformBridge;
  KeepAwake keepAwake;

  // The body runs before any member is destroyed, so the ad network ends while the executor and
  // all the other services still exist.
  ~Services() { adNetwork.reset(); }
};

namespace {

// Settings, the event log, the ad network and the platform services, provided to `world`.
// Headless runs never wait for a dialog nor pop up a desktop notification.
void AddServices(World& world, Engine::Services& services, bool window) {
  const Settings& settings = services.settings;
  for (const std::string& line : settings.Describe()) Log::Debug("setting {}", line);
  world.Provide<Settings>(services.settings);
  world.AddSystem<WebRequestSystem>(SystemRank::Net);
  // The lower bound is applied while the number is still signed: a setting of 0 or -1 gives 4096,
  // where a direct cast of -1 would give an enormous limit.
  services.events = std::make_unique<AnalyticsEventLog>(
      DataFolder::Current(), static_cast<std::size_t>(std::max(4096, settings.GetInt("EventLogMaxBytes"))));
  world.Provide(*services.events);
  // The ad network's callbacks come on its own thread; the executor brings them to this one.
  services.adNetwork =
      std::make_unique<TestAdNetwork>(world, services.adExecutor, TestAdConfig::FromSettings(settings, !window));
  // The executor and the network are added by reference and stay owned by Services. The network is
  // then also provided under its AdNetwork interface, so users need not know the concrete class.
  world.AddSystem(services.adExecutor, SystemRank::Services);
  world.AddSystem(*services.adNetwork, SystemRank::Services);
  world.Provide<AdNetwork>(*services.adNetwork);

  // Set but empty counts as not set. A value that does not parse leaves the override alone and
  // only logs a warning.
  if (const char* forced = std::getenv("TORQWAY_REACHABILITY"); forced && *forced) {
    if (auto state = Reachability::Parse(forced))
      services.reachability.SetOverride(state);
    else
      Log::Warning("TORQWAY_REACHABILITY: '{}' is not none, carrier or local; the network is asked", forced);
  }
  world.Provide(services.reachability);
  if (window)
    services.dialogBackend = std::make_unique<SdlDialogBackend>();
  else
    services.dialogBackend = std::make_unique<RecordingDialogBackend>();
  services.dialogs = std::make_unique<NativeDialogs>(*services.dialogBackend);
  world.AddSystem(*services.dialogs, SystemRank::Services);
  if (window)
    services.notificationBackend = std::make_unique<DesktopNotificationBackend>(settings.Get("AppName"));
  else
    services.notificationBackend = std::make_unique<LogNotificationBackend>();
  services.notifications = std::make_unique<LocalNotifications>(*services.notificationBackend);
  world.AddSystem(*services.notifications, SystemRank::Services);
  world.Provide<PlatformBridge>(services.platformBridge);
  world.Provide(services.keepAwake);
}

} // namespace

// Every error return comes before the engine is allocated and before the static state is touched,
// so a failed Create leaves no half-built engine behind. Later troubles, such as no window or no
// device id, are logged and the run goes on.
Result<std::unique_ptr<Engine>> Engine::Create(EngineSetup setup) {
  auto build = BuildList::Load(setup.content);
  if (!build) return Error{build.ErrorMessage()};
  if (build->Count() == 0) return Error{BuildList::EmptyBuildError(setup.content)};
  auto layers = CollisionMatrix::Load(setup.content / "physics.json");
  if (!layers) return Error{layers.ErrorMessage()};

  auto settings = Settings::Load(setup.content / Settings::kFileName, setup.dataFolder / Settings::kFileName,
                                 Settings::ProcessEnvironment());
  if (!settings) return Error{settings.ErrorMessage()};

  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Engine> engine(new Engine());
  // Writes killed before their rename (of any file: preferences, save, device id) leave
  // temporaries that nothing else would ever remove.
  AtomicFile::RemoveStaleTemporaries(setup.dataFolder);
  engine->m_services = std::make_unique<Services>();
  engine->m_services->settings = std::move(settings.Value());
  engine->m_fixedDelta = setup.fixedDelta;
  engine->m_prefs = std::make_unique<PreferenceStore>(setup.dataFolder / "prefs.json");
  (void)engine->m_prefs->Load(); // says itself what went wrong, and then refuses to write over the file

  engine->m_world = std::make_unique<World>();
  World& world = *engine->m_world;
  // These two must be set before the systems and services are made; AddServices, for one, opens
  // the event log in DataFolder::Current().
  Resources::SetContentRoot(setup.content);
  DataFolder::SetCurrent(setup.dataFolder);
  world.Provide<PreferenceStore>(*engine->m_prefs);
  // A given seed makes the random numbers repeatable; without one each run draws its own.
  Random::Seed(setup.seed ? *setup.seed : std::random_device{}());
  if (auto id = DeviceId::LoadOrCreate(setup.dataFolder); !id) Log::Warning(id.ErrorMessage());
  Screen::Set(setup.width, setup.height, 96.0f);

  // In frame order (SystemRank): scripted input, devices, scene loads, UI, render, audio,
  // preferences last.
  InputSystem& input = world.AddSystem<InputSystem>(SystemRank::Input);
  input.SetTouchEmulation(setup.touch);
  engine->m_input = &input;

  std::unique_ptr<WindowHost> window;
  // When the window cannot be created, the pointer stays null and the run becomes headless. From
  // here on the code goes by that pointer, not by setup.window.
  if (setup.window) {
    auto created = WindowHost::Create(
        setup.width, setup.height, "Torqway", [&input](const SDL_Event& e) { input.HandleEvent(e); },
        setup.hiddenWindow);
    if (created)
      window = std::move(created.Value());
    else
      Log::Info("No display found: running headless ({})", created.ErrorMessage());
  }
  StartTrace::Mark("window and renderer");
  // Has to be read before the window is moved into m_host below, which leaves the local pointer
  // null.
  engine->m_hasWindow = window != nullptr;
  RenderBackend* backend = nullptr;
  if (window) {
    window->SetPauseHandler([&world](bool paused) { world.SetApplicationPaused(paused); });
    input.EnableGamepads();
    // The move on the next line passes on ownership but does not move the host object, so this
    // pointer stays good.
    backend = &window->Backend();
    engine->m_host = std::move(window);
  } else {
    // Nobody can look at a browser a headless run opens (and CI must never start one).
    Application::SetUrlLauncher([](const std::string& url) {
      Log::Info("Headless: not opening {}", url);
      return true;
    });
    engine->m_host = std::make_unique<HeadlessHost>(setup.dt, setup.realTimeHeadless);
    engine->m_nullBackend = std::make_unique<NullBackend>();
    backend = engine->m_nullBackend.get();
  }
  if (setup.keepShownFrames) engine->m_host->KeepShownFrames();

  // The script is moved into the engine and the world gets a reference. It ranks as ScriptedInput,
  // apart from the devices' Input rank.
  if (setup.script) {
    engine->m_script = std::make_unique<InputScript>(std::move(*setup.script));
    world.AddSystem(*engine->m_script, SystemRank::ScriptedInput);
  }
  engine->m_scenes = &world.AddSystem<SceneManager>(SystemRank::Scenes, world, std::move(build.Value()));
  PhysicsSystem& physics = world.AddSystem<PhysicsSystem>(SystemRank::Physics);
  physics.SetLayers(layers.Value());
  // One object answers both the camera's and the ground probe's interface. It keeps to the physics
  // system made just above, so that one has to exist first.
  engine->m_probes = std::make_unique<PhysicsProbes>(physics);
  world.Provide<CameraObstacleProbe>(*engine->m_probes);
  world.Provide<GroundProbe>(*engine->m_probes);
  world.AddSystem<AnimationSystem>(SystemRank::Animation);
  world.AddSystem<IkSystem>(SystemRank::Ik);
  world.AddSystem<TimelineSystem>(SystemRank::Timeline);
  world.AddSystem<TweenSystem>(SystemRank::Tween);
  world.AddSystem<CameraSystem>(SystemRank::Cameras);
  UiSystem& ui = world.AddSystem<UiSystem>(SystemRank::Ui);
  RenderSystem& render = world.AddSystem<RenderSystem>(SystemRank::Render, *backend);
  // The renderer is given the address of the UI's draw list, so the UI system is made before it.
  render.SetOverlay(&ui.DrawList());
  world.AddSystem<AudioSystem>(SystemRank::Audio,
                               engine->m_hasWindow ? AudioSystem::Output::Device : AudioSystem::Output::Silent);
  // Comes after the window is settled, because the choice of dialog and notification backends
  // depends on whether there really is one.
  AddServices(world, *engine->m_services, engine->m_hasWindow);
  world.AddSystem<PreferenceSystem>(SystemRank::Preferences, *engine->m_prefs);
  StartTrace::Mark("systems");
  return engine;
}

Engine::~Engine() { Shutdown(); }

// Runs the scene load at once, outside the frame loop, so the first frame of Run already finds the
// scene.
bool Engine::Start(int buildIndex) {
  const bool started = m_scenes->RunNow(buildIndex);
#if defined(__GLIBC__)
  // Loading parses and builds a great deal that is freed again; given back, it does not stay
  // resident for the whole run.
  malloc_trim(0);
#endif
  StartTrace::Mark("scene");
  return started;
}

int Engine::Run(std::optional<int> frames, const std::function<bool()>& stop, FrameStats* stats) {
  int ran = 0;
  // The limit is tested before a frame, so 0 frames runs none and 120 runs exactly 120 unless
  // something ends the loop sooner. The count includes only frames that were presented.
  while (!m_world->QuitRequested() && !(frames && ran >= *frames)) {
    if (stop && stop()) break;
    if (!m_host->PumpEvents()) break;
    // Called even when a fixed delta replaces its result, since the pacing happens inside it.
    const float measured = m_host->NextFrameDelta(m_world->TargetFrameRate()); // also paces the window
    const float delta = m_fixedDelta.value_or(measured);
    // Taken after the wait, so the work time in the statistics covers only the world's frame and
    // presenting it.
    const auto workStart = FrameStats::Clock::now();
    m_world->RunFrame(delta);
    m_host->Present();
    StartTrace::Mark("shown");
    StartTrace::Finish();
    if (stats) stats->Mark(workStart);
    ++ran;
  }
  return ran;
}

// The flag is set first, so a second call, or the destructor after an explicit call, does nothing.
// Preferences are flushed last, to include what systems and objects change on their way out. The
// world itself stays allocated until the engine is destroyed.
void Engine::Shutdown() {
  if (m_shutDown || !m_world) return;
  m_shutDown = true;
  m_world->Shutdown();
  m_world->DestroyAll();
  (void)m_prefs->Flush();
}

} // namespace tq
