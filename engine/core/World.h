#pragma once
// The running engine state: scenes, clock, behaviours, routines, delayed calls and deferred destroys.
// World::RunFrame is the one frame loop; everything else plugs into it as a FrameSystem.

#include "engine/core/Behaviour.h"
#include "engine/core/FrameSystem.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SystemRank.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tq {

struct Clock {
  double time = 0.0;
  double unscaledTime = 0.0;
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  std::uint64_t frameCount = 0;
  double fixedAccumulator = 0.0;
  bool inFixedStep = false;
};

class World {
public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The one lookup behind the static entry points (Time, Input, PlayerPrefs, SceneManager...),
  /// which the game's code calls without a world at hand: the live world that was created, ran a
  /// frame or was entered last. Engine code holding a component or a world uses that instead.
  static World& Running();
  /// Running(), or nullptr when no world is alive.
  static World* TryRunning();
  /// The T service of the running world, or nullptr (no world, or it has none).
  template <typename T> static T* RunningService() {
    World* world = TryRunning();
    return world ? world->TryGet<T>() : nullptr;
  }
  /// Makes this the running world (RunFrame and the scene calls do so themselves).
  void Enter();

  /// One whole frame, in this order. `realDelta` is real seconds since the previous frame.
  void RunFrame(float realDelta);

  Clock& GetClock() { return m_clock; }
  const Clock& GetClock() const { return m_clock; }

  // Scenes
  /// Replaces the running scene now: the old one is torn down (OnDisable, OnDestroy), the new one
  /// starts (Awake, OnEnable; Start before its first frame).
  void RunScene(std::unique_ptr<Scene> scene);
  /// Replaces the running scene at the end of this frame; a later request in the same frame wins.
  void SwitchSceneAtEndOfFrame(std::unique_ptr<Scene> scene);
  bool HasPendingSceneSwitch() const { return m_pendingScene != nullptr; }
  /// The running scene (an empty one before anything was loaded).
  Scene& ActiveScene() { return *m_activeScene; }
  /// Holds objects that survive scene switches.
  Scene& PersistentScene() { return *m_persistentScene; }
  /// Moves a root object into the persistent scene.
  void DontDestroyOnLoad(GameObject& object);

  // Finding
  /// First active object with this name (or '/' path from a root) in the running scenes.
  GameObject* Find(std::string_view nameOrPath) const;
  /// First component of type T on an active object in the running scenes, depth first.
  template <typename T> T* FindFirst() const {
    for (const Scene* scene : {m_activeScene.get(), m_persistentScene.get()})
      for (const auto& root : scene->Roots())
        if (T* found = root->GetComponentInChildren<T>(false)) return found;
    return nullptr;
  }

  // Destroying
  /// Destroys at the end of this frame (callbacks then). Calling twice is harmless.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  /// Destroys now, callbacks included.
  void DestroyImmediate(GameObject& object);
  void DestroyImmediate(Component& component);

  // Frame systems run in every phase in the order of their rank (SystemRank.h), whatever the
  // order they were added in. A system is also a service of the world under its own type.
  /// Creates a system the world owns and runs at `rank`; returns it.
  template <typename T, typename... Args> T& AddSystem(SystemRank rank, Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& system = *owned;
    m_ownedSystems.push_back(std::move(owned));
    AddSystem(system, rank);
    return system;
  }
  /// Runs a system owned elsewhere at `rank`; it must outlive its registration.
  template <typename T> void AddSystem(T& system, SystemRank rank) {
    InsertSystem(system, rank);
    Provide<T>(system);
  }
  void RemoveSystem(FrameSystem& system);

  // Services: the world's systems and the objects it hands out (time, preferences, screen...).
  /// Makes `service` reachable as Get<T>() in this world; it must outlive the world or be
  /// withdrawn. Providing a second T replaces the first.
  template <typename T> void Provide(T& service) { SetService(ServiceSlot<T>(), &service); }
  /// Withdraws the T service, if any.
  template <typename T> void Withdraw() { SetService(ServiceSlot<T>(), nullptr); }
  /// The T service of this world, or nullptr when it has none.
  template <typename T> T* TryGet() const { return static_cast<T*>(FindService(ServiceSlot<T>())); }
  /// The T service of this world, made (default-constructed, owned by the world) on first use.
  /// For per-world state behind the static entry points: virtual controls, screen, settings.
  template <typename T> T& Ensure() {
    if (T* service = TryGet<T>()) return *service;
    auto owned = std::make_shared<T>();
    m_ownedServices.push_back(owned);
    Provide<T>(*owned);
    return *owned;
  }
  /// The T service of this world; asserts it exists.
  template <typename T> T& Get() const {
    T* service = TryGet<T>();
    assert(service && "the world has no such service");
    return *service;
  }

  // Application
  /// Frame rate the window host should hold; -1 = as fast as possible.
  int TargetFrameRate() const { return m_targetFrameRate; }
  void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }
  void RequestQuit() { m_quitRequested = true; }
  bool QuitRequested() const { return m_quitRequested; }
  /// Calls OnApplicationPause on every running behaviour and tells the systems.
  void SetApplicationPaused(bool paused);
  /// Ends the run: tells the systems (which flush what they hold).
  void Shutdown();
  /// Destroys every object of every scene now, callbacks included.
  void DestroyAll();

  // Routines and delayed calls (Behaviour forwards here).
  RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
  std::shared_ptr<RoutineState> StartChildRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines(const Behaviour& owner);
  void Invoke(Behaviour& target, std::string_view operation, float seconds);
  void CancelInvoke(const Behaviour& target);
  /// Calls a registered operation by name; installed by the type registry.
  using OperationInvoker = std::function<bool(Behaviour&, std::string_view)>;
  static void SetOperationInvoker(OperationInvoker invoker);

  // Behaviour plumbing.
  void RefreshActive(GameObject& object);
  void OnBehaviourEnabledChanged(Behaviour& behaviour);
  void OnComponentAdded(Component& component);
  /// Number of routines currently running (for tests and stats).
  size_t RoutineCount() const;

private:
  void InsertSystem(FrameSystem& system, SystemRank rank);
  // Each service type's index into m_services, handed out on first use: services are looked up
  // many times a frame (per glyph, per static entry point), so no type names are compared.
  static std::size_t NewServiceSlot();
  template <typename T> static std::size_t ServiceSlot() {
    if constexpr (!std::is_same_v<T, std::remove_cv_t<T>>) {
      return ServiceSlot<std::remove_cv_t<T>>();
    } else {
      static const std::size_t slot = NewServiceSlot();
      return slot;
    }
  }
  void SetService(std::size_t slot, void* service);
  void* FindService(std::size_t slot) const { return slot < m_services.size() ? m_services[slot] : nullptr; }
  void BeginFrame(float realDelta);
  void RunInputSystems();
  void RunPendingStarts();
  void RunFixedSteps();
  void RunUpdates();
  void RunRoutines();
  void RunAnimationSystems();
  void RunLateUpdates();
  void RunGui();
  void RunRenderSystems();
  void EndFrame();

  void Activate(GameObject& object);
  void Deactivate(GameObject& object);
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);
  void ForgetBehaviour(Behaviour& b);
  void TearDown(GameObject& object);
  void TearDownScene(Scene& scene);
  void ResumeRoutine(const std::shared_ptr<RoutineState>& state);
  void FinishRoutine(RoutineState& state);
  bool RoutineReady(const RoutineState& state) const;
  void CompactBehaviours();
  template <typename F> void ForEachStarted(F&& f);

  Clock m_clock;
  std::unique_ptr<Scene> m_activeScene;
  std::unique_ptr<Scene> m_persistentScene;
  std::unique_ptr<Scene> m_pendingScene;

  std::vector<Behaviour*> m_behaviours; // enabled and active, in enable order; nullptr = removed
  size_t m_removedBehaviours = 0;
  int m_iterating = 0;
  std::vector<Ref<Behaviour>> m_pendingStarts;
  struct ActivationScratch {
    std::vector<Ref<GameObject>> order;
    std::vector<GameObject*> stack;
  };
  std::vector<std::unique_ptr<ActivationScratch>> m_activationScratch; // by nesting level of Activate
  std::size_t m_activationDepth = 0;
  std::vector<Ref<Object>> m_destroyQueue;
  std::vector<std::shared_ptr<RoutineState>> m_routines;
  struct DelayedCall {
    Ref<Behaviour> target;
    std::string operation;
    double dueTime = 0.0;
    std::uint64_t frame = 0;
    bool fired = false;
  };
  std::vector<DelayedCall> m_delayedCalls;
  std::vector<FrameSystem*> m_systems;   // sorted by rank
  std::vector<SystemRank> m_systemRanks; // beside m_systems
  std::vector<std::unique_ptr<FrameSystem>> m_ownedSystems;
  std::vector<void*> m_services; // by service slot; nullptr = none
  std::vector<std::shared_ptr<void>> m_ownedServices;

  int m_targetFrameRate = -1;
  bool m_quitRequested = false;
};

} // namespace tq
