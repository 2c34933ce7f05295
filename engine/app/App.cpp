/*
 * Runs the program from command line to exit code. RunApp parses the flags, registers types and
 * then takes one of three paths: the content check, the read-only commands, or a session with an
 * engine. For a session it gathers flags, input script and recording settings into an EngineSetup,
 * which Engine::Create consumes, then runs the frame loop and writes the requested results before
 * Shutdown. In a session, exit code 2 marks an unusable --input, --scene or --autoplay value, and
 * 1 marks a failure to set up, run or write.
 */
#include "engine/app/App.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/app/AutoPlayer.h"
#include "engine/app/ContentCheck.h"
#include "engine/app/Engine.h"
#include "engine/app/FrameStats.h"
#include "engine/app/HeadlessHost.h"
#include "engine/app/InputRecorder.h"
#include "engine/app/InputScript.h"
#include "engine/app/PreferenceSystem.h"
#include "engine/app/WindowHost.h"
#include "engine/app/WorldDump.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StartTrace.h"
#include "engine/core/World.h"
#include "engine/ik/IkTypes.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/io/DataFolder.h"
#include "engine/io/IoTypes.h"
#include "engine/io/JsonFile.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneManager.h"
#include "engine/io/Template.h"
#include "engine/localization/LocalizationTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/GlBackend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/services/ServiceTypes.h"
#include "engine/timeline/TimelineTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

namespace tq {
namespace {

// A recording is rewritten every this many frames (about ten seconds at 60 frames a second).
constexpr std::uint64_t kRecordingFlushFrames = 600;

// Set by the signal handler and polled by the callback given to Engine::Run, so a stop signal ends
// the loop and the code after it still writes the recording and shuts the engine down.
std::atomic<bool> g_stopRequested{false};

// Does no more than set a flag, because little else is allowed inside a signal handler.
extern "C" void OnStopSignal(int) { g_stopRequested = true; }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Prints one line per error and then a summary; the exit code is 0 only when the error list is
// empty.
int RunCheck(const std::filesystem::path& content, const std::vector<SceneCheck>& checks) {
  const ContentCheckReport report = CheckContent(content, checks);
  for (const auto& e : report.errors) std::printf("%s\n", e.c_str());
  std::printf("checked %d scenes and %d templates: %zu error%s\n", report.scenes, report.templates,
              report.errors.size(), report.errors.size() == 1 ? "" : "s");
  return report.errors.empty() ? 0 : 1;
}

// Prints the stored preferences as indented JSON. A missing file counts as an empty store, so it
// prints {} and succeeds; a file that cannot be read or parsed gives 1.
int PrintPrefs(const std::filesystem::path& dataFolder) {
  const auto file = dataFolder / PreferenceStore::kFileName;
  JsonFile::ReadFailure failure = JsonFile::ReadFailure::None;
  Result<std::string> text = JsonFile::ReadText(file, PreferenceStore::kMaxFileBytes, &failure);
  if (failure == JsonFile::ReadFailure::Missing) {
    std::printf("{}\n");
    return 0;
  }
  if (!text) {
    Log::Error(text.ErrorMessage());
    return 1;
  }
  auto doc = JsonFile::Parse(*text, file.string());
  if (!doc) {
    Log::Error(doc.ErrorMessage());
    return 1;
  }
  std::printf("%s\n", doc.Value().dump(2).c_str());
  return 0;
}

// The flag wins over TORQWAY_CONTENT_DIR, which wins over the configured default. A variable set
// to empty text counts as unset.
std::filesystem::path ContentRoot(const AppOptions& options, const AppConfig& config) {
  if (!options.contentDir.empty()) return options.contentDir;
  if (const char* env = std::getenv("TORQWAY_CONTENT_DIR"); env && *env) return env;
  return config.defaultContentDir;
}

// A game command (--print-save) runs in a world of its own that knows the run's folders, so it
// reads the same files a game would.
int RunCommand(const AppCommand& command, const AppOptions& options, const std::filesystem::path& content,
               const std::filesystem::path& dataFolder) {
  World world;
  Resources::SetContentRoot(content);
  DataFolder::SetCurrent(dataFolder);
  return command.run(options);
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
  RegisterPhysicsTypes();
  RegisterAnimationTypes();
  RegisterIkTypes();
  RegisterLocalizationTypes();
  RegisterCameraTypes();
  RegisterTweenTypes();
  RegisterTimelineTypes();
  RegisterServiceTypes();
}

int RunApp(int argc, char** argv, const AppConfig& config) {
  AppOptions options;
  std::vector<AppCommand> commands = config.commands;
  // The null function marks this command as built in: the command loop below calls PrintPrefs for
  // it, and its test of c.run passes over this entry.
  commands.push_back({"--print-prefs", "Print the preference store of the data folder as JSON and exit", nullptr});
  // A returned value means the run is already settled, and it becomes the exit code.
  if (auto exit = ParseCommandLine(argc, argv, commands, options)) return *exit;

  if (const char* debug = std::getenv("TORQWAY_DEBUG_LOG"); debug && std::string_view(debug) == "1")
    Log::SetDebugEnabled(true);
  StartTrace::Mark("command line");
  RegisterEngineTypes();
  if (config.registerTypes) config.registerTypes();
  const std::filesystem::path content = ContentRoot(options, config);
  // The check needs the registered types and the content folder, but no data folder, so it returns
  // before one is located or prepared.
  if (options.check) return RunCheck(content, config.contentChecks);

  if (!options.commands.empty()) {
    // The commands only read: they take the folder as it is, even read-only, and create nothing.
    auto folder = DataFolder::Locate(options.dataDir);
    if (!folder) {
      Log::Error(folder.ErrorMessage());
      return 1;
    }
    int exitCode = 0;
    for (const auto& flag : options.commands) {
      int code = 0;
      if (flag == "--print-prefs") code = PrintPrefs(folder.Value());
      for (const auto& c : commands)
        if (c.flag == flag && c.run) code = RunCommand(c, options, content, folder.Value());
      // The highest code wins: commands that return 0, 2 and 1 in turn give 2.
      exitCode = std::max(exitCode, code);
    }
    return exitCode;
  }

  auto dataFolder = DataFolder::Prepare(options.dataDir);
  if (!dataFolder) {
    Log::Error(dataFolder.ErrorMessage());
    return 1;
  }

  EngineSetup setup;
  setup.content = content;
  setup.dataFolder = dataFolder.Value();
  setup.window = !options.headless;
  setup.width = options.width;
  setup.height = options.height;
  setup.dt = options.dt;
  if (options.dtGiven) setup.fixedDelta = options.dt;
  // A replayed recording that ends by itself runs flat out (below), and so does the automatic
  // player: its clock is the game's.
  setup.realTimeHeadless = !options.frames && !options.autoplay;
  setup.touch = options.touch;
  setup.seed = options.seed;
  // Decided before the engine exists, because the screenshot is only taken after the loop has
  // ended.
  setup.keepShownFrames = !options.screenshot.empty();
  if (!options.inputScript.empty()) {
    auto loaded = InputScript::Load(options.inputScript);
    if (!loaded) {
      std::fprintf(stderr, "torqway: --input: %s\n", loaded.ErrorMessage().c_str());
      return 2;
    }
    // A recorded session carries its seed and frame delta; the flags still win.
    if (!setup.seed && loaded->Seed()) setup.seed = loaded->Seed();
    // The script's delta goes into both dt and fixedDelta, just as an explicit --dt does above.
    if (!options.dtGiven && loaded->FrameDelta()) {
      setup.dt = *loaded->FrameDelta();
      setup.fixedDelta = setup.dt;
    }
    if (loaded->EndFrame()) setup.realTimeHeadless = false;
    setup.script.emplace(std::move(loaded.Value()));
  }
  std::unique_ptr<InputRecorder> recorder;
  // Comes after the script block so that a recording made during a replay takes over the script's
  // seed and delta. With a script seed of 7 and no --seed, the new recording carries 7; with
  // neither, a random seed is drawn here and given to both engine and recorder.
  if (!options.record.empty()) {
    // A recording replays to the same end only with the same seed and the same frame deltas.
    if (!setup.seed) setup.seed = std::random_device{}();
    setup.fixedDelta = setup.dt;
    recorder = std::make_unique<InputRecorder>(options.record, *setup.seed, setup.dt);
  }
  int startIndex = 0;
  if (!options.scene.empty()) {
    auto build = BuildList::Load(content);
    // A build list that fails to load leaves -1 and goes on to Engine::Start; only a loaded list
    // that lacks the scene ends the run here. Without --scene the index stays 0.
    startIndex = build ? build->IndexOf(options.scene) : -1;
    if (build && startIndex < 0) {
      std::fprintf(stderr, "torqway: --scene: '%s' is not in the build (%s)\n", options.scene.c_str(),
                   (content / "build.json").c_str());
      return 2;
    }
  }

  std::unique_ptr<AutoPlayer> autoPlayer; // outlives the engine's world, which runs it
  if (options.autoplay) {
    auto plan = AutoPlayPlan::Load(content / AutoPlayPlan::kFile);
    if (!plan) {
      std::fprintf(stderr, "torqway: --autoplay: %s\n", plan.ErrorMessage().c_str());
      return 2;
    }
    autoPlayer = std::make_unique<AutoPlayer>(std::move(plan.Value()));
  }

  // The setup is moved away here, so everything that fills or reads it has to come earlier,
  // including the recorder, which is given the seed and delta above.
  auto created = Engine::Create(std::move(setup));
  if (!created) {
    Log::Error(created.ErrorMessage());
    return 1;
  }
  Engine& engine = *created.Value();
  // Attached before Start, so the recorder is in place when the first frame runs.
  if (recorder) recorder->Attach(engine.Input());
  // From here on SIGINT and SIGTERM ask the loop to stop instead of ending the process.
  InstallSignalHandlers();
  int exitCode = 0;
  FrameStats stats;
  if (autoPlayer) engine.GetWorld().AddSystem(*autoPlayer, SystemRank::ScriptedInput);
  if (engine.Start(startIndex)) {
    engine.Run(
        options.frames,
        [&] {
          // Kept on disk as the session goes, so a crash still leaves a recording up to it.
          const std::uint64_t frame = engine.GetWorld().GetClock().frameCount;
          // Frame 0 is excluded because 0 % 600 is 0 too; rewrites fall on frames 600, 1200 and so
          // on. A failed write is passed over here, and the write after the loop reports its own
          // error.
          if (recorder && frame > 0 && frame % kRecordingFlushFrames == 0) (void)recorder->Write(frame);
          return g_stopRequested.load();
        },
        &stats);
    if (autoPlayer) {
      autoPlayer->EndRun(engine.GetWorld());
      // Cut short by --frames is what was asked for; anything else unfinished is a failure.
      const bool unfinished = !autoPlayer->Done() && !options.frames;
      // With --frames 300, a plan still in progress at the end leaves the exit code alone, while a
      // player in the Failed state sets 1 with or without --frames.
      if (autoPlayer->GetState() == AutoPlayer::State::Failed || unfinished) exitCode = 1;
    }
    // Screenshot and dump read the live engine, so both come before Shutdown. If one fails, the
    // other is still attempted and the exit code becomes 1.
    if (!options.screenshot.empty()) {
      if (auto shot = engine.GetHost().SaveScreenshot(options.screenshot); !shot) {
        Log::Error(shot.ErrorMessage());
        exitCode = 1;
      }
    }
    if (!options.dump.empty()) {
      if (auto dump = WorldDump::Write(engine.GetWorld(), options.dump); !dump) {
        Log::Error(dump.ErrorMessage());
        exitCode = 1;
      }
    }
  } else {
    // A failed start does not return at once: the statistics, the recording and Shutdown below
    // still get their turn.
    exitCode = 1;
  }
  if (options.stats) {
    std::printf("%s\n", stats.Summary().c_str());
    std::printf("start stages (ms from the process start): %s\n",
                StartTrace::Describe(FrameStats::ProcessStart()).c_str());
  }
  if (recorder) {
    // Detached while the engine that holds the input still exists. The last write then uses the
    // final frame count, so it covers the frames since the last periodic rewrite.
    recorder->Detach(engine.Input());
    if (auto written = recorder->Write(engine.GetWorld().GetClock().frameCount); !written) {
      Log::Error(written.ErrorMessage());
      exitCode = 1;
    }
  }
  engine.Shutdown();
  return exitCode;
}

} // namespace tq
