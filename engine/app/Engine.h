#pragma once
// The engine of one run: creates the world with its services and systems (data folder,
// preference store, settings, build list, window or headless host, input, scenes, UI, render,
// audio, web requests, the ad network, dialogs, notifications, preferences), runs frames, shuts
// down. The game's program, the tests, the benchmarks and the
// automatic player all start the game through it.
//
//   auto engine = Engine::Create(setup);           // an error names what is missing
//   if (!engine || !engine.Value()->Start(0)) ...  // build index 0
//   engine.Value()->Run(120);                      // 120 frames, or until the game quits
//   engine.Value()->Shutdown();                    // also done by the destructor

#include "engine/app/InputScript.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tq {

class FrameStats;
class Host;
class InputSystem;
class PhysicsProbes;
class PreferenceStore;
class RenderBackend;
class SceneManager;
class World;

struct EngineSetup {
  std::filesystem::path content = "content"; ///< folder with build.json, scenes/, templates/
  std::filesystem::path dataFolder;          ///< prepared data folder: prefs.json, saves, device id
  bool window = false;                       ///< open a window; without a display the run is headless
  bool hiddenWindow = false;                 ///< the window stays off screen (tests, benchmarks)
  int width = 1280;                          ///< window or headless screen size, pixels
  int height = 720;
  float dt = 1.0f / 60.0f;           ///< frame delta of headless runs, seconds
  std::optional<float> fixedDelta;   ///< every frame's delta, windowed runs too (repeatable runs)
  bool realTimeHeadless = false;     ///< headless frames paced to the target frame rate
  bool touch = false;                ///< behave as a phone: the mouse is finger 0
  std::optional<std::uint32_t> seed; ///< random seed; a random one when absent
  std::optional<InputScript> script; ///< input replayed frame by frame
  bool keepShownFrames = false;      ///< keep each shown frame for a screenshot
};

class Engine {
public:
  /// Sets up a world for `setup`. Errors: no build list, an empty build, an unreadable data folder.
  static Result<std::unique_ptr<Engine>> Create(EngineSetup setup);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// Loads scene `buildIndex` and runs it now; false (error logged) when it cannot be loaded.
  bool Start(int buildIndex);
  /// Runs frames until the game quits, the window closes, `stop` answers true (checked before
  /// each frame) or `frames` have run; returns the number of frames run.
  int Run(std::optional<int> frames, const std::function<bool()>& stop = {}, FrameStats* stats = nullptr);
  /// Ends the run: systems told, every object destroyed, preferences written. Once; idempotent.
  void Shutdown();

  World& GetWorld() { return *m_world; }
  Host& GetHost() { return *m_host; }
  SceneManager& Scenes() { return *m_scenes; }
  InputSystem& Input() { return *m_input; }
  PreferenceStore& Preferences() { return *m_prefs; }
  /// True when a window draws the frames.
  bool HasWindow() const { return m_hasWindow; }

  /// What the engine provides besides its systems: settings, the event log, the ad network,
  /// dialogs, notifications, the platform bridge (defined in Engine.cpp).
  struct Services;

private:
  Engine() = default;

  // Destroyed bottom up: the world and its systems before the host (which owns the GL
  // backend the renderer draws through), the host before the preference store.
  std::unique_ptr<PreferenceStore> m_prefs;
  std::unique_ptr<Services> m_services; // outlives the world that reaches them
  std::unique_ptr<Host> m_host;
  std::unique_ptr<RenderBackend> m_nullBackend; // headless runs draw into nothing
  std::unique_ptr<InputScript> m_script;
  std::unique_ptr<PhysicsProbes> m_probes; // the camera's and foot grounding's ray service
  std::unique_ptr<World> m_world;
  InputSystem* m_input = nullptr;
  SceneManager* m_scenes = nullptr;
  std::optional<float> m_fixedDelta;
  bool m_hasWindow = false;
  bool m_shutDown = false;
};

} // namespace tq
