#include "engine/app/App.h"

#include "engine/app/ContentCheck.h"
#include "engine/app/EventTimer.h"
#include "engine/app/FrameStats.h"
#include "engine/app/HeadlessHost.h"
#include "engine/app/PreferenceSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/io/DataFolder.h"
#include "engine/app/InputScript.h"
#include "engine/app/WindowHost.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/io/IoTypes.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneManager.h"
#include "engine/io/Template.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Screen.h"
#include "engine/platform/DesktopNotificationBackend.h"
#include "engine/platform/DesktopPlatformBridge.h"
#include "engine/platform/KeepAwake.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/LogNotificationBackend.h"
#include "engine/platform/NativeDialogs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/RecordingDialogBackend.h"
#include "engine/platform/SdlDialogBackend.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/GlBackend.h"
#include "engine/services/AnalyticsEventLog.h"
#include "engine/services/MainThreadExecutor.h"
#include "engine/services/ServiceTypes.h"
#include "engine/services/TestAdNetwork.h"
#include "engine/services/Settings.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string_view>

namespace tq {
namespace {

std::atomic<bool> g_stopRequested{false};

extern "C" void OnStopSignal(int) { g_stopRequested = true; }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int RunCheck(const std::filesystem::path& content) {
  const ContentCheckReport report = CheckContent(content);
  for (const auto& e : report.errors) std::printf("%s\n", e.c_str());
  std::printf("checked %d scenes and %d templates: %zu error%s\n", report.scenes, report.templates,
              report.errors.size(), report.errors.size() == 1 ? "" : "s");
  return report.errors.empty() ? 0 : 1;
}

int PrintPrefs(const std::filesystem::path& dataFolder) {
  const auto file = dataFolder / "prefs.json";
  if (!std::filesystem::exists(file)) {
    std::printf("{}\n");
    return 0;
  }
  auto doc = ReadJsonFile(file);
  if (!doc) {
    Log::Error(doc.ErrorMessage());
    return 1;
  }
  std::printf("%s\n", doc.Value().dump(2).c_str());
  return 0;
}

std::filesystem::path ContentRoot(const AppOptions& options, const AppConfig& config) {
  if (!options.contentDir.empty()) return options.contentDir;
  if (const char* env = std::getenv("TORQWAY_CONTENT_DIR"); env && *env) return env;
  return config.defaultContentDir;
}

// Runs frames until the game quits, the window closes, a signal arrives or --frames is reached.
void RunFrames(World& world, Host& host, const AppOptions& options, FrameStats& stats) {
  int frames = 0;
  while (!g_stopRequested && !world.QuitRequested()) {
    if (!host.PumpEvents()) break;
    const float delta = host.NextFrameDelta(world.TargetFrameRate());
    const auto workStart = FrameStats::Clock::now();
    world.RunFrame(delta);
    host.Present();
    stats.Mark(workStart);
    if (options.frames && ++frames >= *options.frames) break;
  }
}

} // namespace

void RegisterEngineTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterIoTypes();
  RegisterInputTypes();
  RegisterRenderTypes();
  RegisterUiTypes();
  RegisterAudioTypes();
  RegisterServiceTypes();
  auto& registry = TypeRegistry::Get();
  registry.Register<EventTimer, Behaviour>("EventTimer")
      .Field("Delay", &EventTimer::Delay)
      .Field("Repeat", &EventTimer::Repeat)
      .Field("OnElapsed", &EventTimer::OnElapsed)
      .Op("Restart", &EventTimer::Restart);
  registry.Register<LogMessage, Behaviour>("LogMessage").Field("Prefix", &LogMessage::Prefix).Op("Write", &LogMessage::Write);
}

int RunApp(int argc, char** argv, const AppConfig& config) {
  AppOptions options;
  std::vector<AppCommand> commands = config.commands;
  commands.push_back({"--print-prefs", "Print the preference store of the data folder as JSON and exit", nullptr});
  if (auto exit = ParseCommandLine(argc, argv, commands, options)) return *exit;

  RegisterEngineTypes();
  if (config.registerTypes) config.registerTypes();
  const std::filesystem::path content = ContentRoot(options, config);
  Resources::SetContentRoot(content);
  if (options.check) return RunCheck(content);

  auto dataFolder = DataFolder::Prepare(options.dataDir);
  if (!dataFolder) {
    Log::Error(dataFolder.ErrorMessage());
    return 1;
  }
  DataFolder::SetCurrent(dataFolder.Value());
  for (const auto& flag : options.commands) {
    if (flag == "--print-prefs") return PrintPrefs(dataFolder.Value());
    for (const auto& c : commands)
      if (c.flag == flag && c.run) return c.run(options);
  }

  auto build = BuildList::Load(content);
  if (!build) {
    Log::Error(build.ErrorMessage());
    return 1;
  }
  int startIndex = 0;
  if (!options.scene.empty()) {
    startIndex = build->IndexOf(options.scene);
    if (startIndex < 0) {
      std::fprintf(stderr, "torqway: --scene: '%s' is not in the build (%s)\n", options.scene.c_str(),
                   (content / "build.json").c_str());
      return 2;
    }
  }
  if (build->Count() == 0) {
    Log::Error("{}: the build lists no scenes", (content / "build.json").string());
    return 1;
  }

  if (const char* debug = std::getenv("TORQWAY_DEBUG_LOG"); debug && std::string_view(debug) == "1")
    Log::SetDebugEnabled(true);
  auto settings = Settings::Load(content / Settings::kFileName, dataFolder.Value() / Settings::kFileName,
                                 Settings::ProcessEnvironment());
  if (!settings) {
    Log::Error(settings.ErrorMessage());
    return 1;
  }
  for (const std::string& line : settings->Describe()) Log::Debug("setting {}", line);

  Random::Seed(options.seed ? *options.seed : std::random_device{}());
  PreferenceStore prefs(dataFolder.Value() / "prefs.json");
  if (auto r = prefs.Load(); !r) Log::Warning(r.ErrorMessage());
  PlayerPrefs::SetStore(&prefs);
  if (auto id = DeviceId::LoadOrCreate(dataFolder.Value()); !id) Log::Warning(id.ErrorMessage());

  std::optional<InputScript> script;
  if (!options.inputScript.empty()) {
    auto loaded = InputScript::Load(options.inputScript);
    if (!loaded) {
      std::fprintf(stderr, "torqway: --input: %s\n", loaded.ErrorMessage().c_str());
      return 2;
    }
    script.emplace(std::move(loaded.Value()));
  }

  Screen::Set(options.width, options.height, 96.0f);
  InputSystem input;
  input.SetTouchEmulation(options.touch);
  std::unique_ptr<WindowHost> window;
  if (!options.headless) {
    auto created = WindowHost::Create(options.width, options.height, "Torqway",
                                      [&input](const SDL_Event& e) { input.HandleEvent(e); });
    if (created) window = std::move(created.Value());
    else Log::Info("No display found: running headless ({})", created.ErrorMessage());
  }
  if (window) {
    input.EnableGamepads();
  } else {
    // Nobody can look at a browser a headless run opens (and CI must never start one).
    Application::SetUrlLauncher([](const std::string& url) {
      Log::Info("Headless: not opening {}", url);
      return true;
    });
  }
  std::unique_ptr<Host> headless;
  if (!window) headless = std::make_unique<HeadlessHost>(options.dt, !options.frames);
  Host& host = window ? static_cast<Host&>(*window) : *headless;
  NullBackend nullBackend;
  RenderBackend& backend = window ? static_cast<RenderBackend&>(window->Backend()) : nullBackend;

  int exitCode = 0;
  {
    World world;
    SceneManager scenes(std::move(build.Value()));
    UiSystem ui;
    RenderSystem render(backend);
    render.SetOverlay(&ui.DrawList());
    AudioSystem audio(window ? AudioSystem::Output::Device : AudioSystem::Output::Silent);
    PreferenceSystem preferenceSystem(prefs);
    WebRequestSystem webRequests;
    AnalyticsEventLog analyticsEvents(dataFolder.Value(),
                                      static_cast<std::size_t>(std::max(4096, settings->GetInt("EventLogMaxBytes"))));
    world.Provide(settings.Value());
    world.Provide(analyticsEvents);
    // The ad network's callbacks come on its own thread; the executor brings them to this one.
    MainThreadExecutor adExecutor;
    TestAdNetwork adNetwork(world, adExecutor, TestAdConfig::FromSettings(settings.Value(), !window));
    world.Provide<AdNetwork>(adNetwork);
    // Platform services. Headless runs never wait for a dialog nor pop up a desktop notification.
    Reachability reachability;
    if (const char* forced = std::getenv("TORQWAY_REACHABILITY"); forced && *forced) {
      if (auto state = Reachability::Parse(forced)) reachability.SetOverride(state);
      else Log::Warning("TORQWAY_REACHABILITY: '{}' is not none, carrier or local; the network is asked", forced);
    }
    SdlDialogBackend sdlDialogs;
    RecordingDialogBackend unattendedDialogs;
    NativeDialogs dialogs(window ? static_cast<DialogBackend&>(sdlDialogs) : unattendedDialogs);
    std::unique_ptr<NotificationBackend> notificationBackend;
    if (window) notificationBackend = std::make_unique<DesktopNotificationBackend>(settings->Get("AppName"));
    else notificationBackend = std::make_unique<LogNotificationBackend>();
    LocalNotifications notifications(*notificationBackend);
    DesktopPlatformBridge platformBridge;
    KeepAwake keepAwake;
    world.Provide(reachability);
    world.Provide(keepAwake);
    world.Provide<PlatformBridge>(platformBridge);
    if (window) window->SetPauseHandler([&world](bool paused) { world.SetApplicationPaused(paused); });
    // In frame order: scripted input is injected before the input system reads the frame's
    // events; scene loads advance; the UI routes pointers, then lays out and builds its quads in
    // OnRender before the renderer draws them; preferences are written at the very end.
    if (script) world.AddSystem(*script, SystemRank::ScriptedInput);
    world.AddSystem(input, SystemRank::Input);
    world.AddSystem(scenes, SystemRank::Scenes);
    world.AddSystem(ui, SystemRank::Ui);
    world.AddSystem(render, SystemRank::Render);
    world.AddSystem(audio, SystemRank::Audio);
    world.AddSystem(webRequests, SystemRank::Net);
    world.AddSystem(adExecutor, SystemRank::Services);
    world.AddSystem(adNetwork, SystemRank::Services);
    world.AddSystem(dialogs, SystemRank::Services);
    world.AddSystem(notifications, SystemRank::Services);
    world.AddSystem(preferenceSystem, SystemRank::Preferences);
    InstallSignalHandlers();

    FrameStats stats;
    if (!options.screenshot.empty()) host.KeepShownFrames();
    if (scenes.RunNow(startIndex)) {
      RunFrames(world, host, options, stats);
      if (!options.screenshot.empty()) {
        if (auto shot = host.SaveScreenshot(options.screenshot); !shot) {
          Log::Error(shot.ErrorMessage());
          exitCode = 1;
        }
      }
    } else {
      exitCode = 1;
    }
    if (options.stats) std::printf("%s\n", stats.Summary().c_str());
    world.Shutdown();
    world.DestroyAll();
    if (window) window->SetPauseHandler(nullptr);
    (void)prefs.Flush();
  }
  PlayerPrefs::SetStore(nullptr);
  return exitCode;
}

} // namespace tq
