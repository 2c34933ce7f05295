/*
 * Owns an active and a persistent scene and drives their behaviours, the frame systems, coroutines
 * and delayed calls through a fixed order of phases. RunFrame first makes this world the running
 * one, so static entry points reach it, then advances the clock and runs the phases. Activation
 * lists behaviours in m_behaviours and queues their Start; deactivation and destruction take them
 * out. Callbacks may add, remove or destroy objects in the middle of a pass, so loops go by index,
 * removed behaviours leave a null slot until no pass is running, and queues hold Refs that read
 * null once their target is gone.
 */
#include "engine/core/World.h"

#include "engine/core/AsyncOperation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace tq {
namespace {
// Live worlds, the running one last. A world leaves it when destroyed, wherever it stands, so the
// lookup never sees a dead world whatever order worlds die in.
std::vector<World*>& LiveWorlds() {
  // Built on first use, so it exists even for a world created during static initialization.
  static std::vector<World*> worlds;
  return worlds;
}
// Shared by all worlds: runs the named operation on a behaviour and returns false if there is
// none.
World::OperationInvoker g_invoker;
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
// 0.3333 / 0.02 is 16.7, so such a frame takes 16 steps, or 17 with the remainder carried over
// from earlier frames.
constexpr int kMaxFixedStepsPerFrame = 17; // a capped 1/3 s frame at 0.02 s steps
} // namespace

World::World()
    : m_activeScene(std::make_unique<Scene>("Untitled")),
      m_persistentScene(std::make_unique<Scene>("DontDestroyOnLoad")) {
  LiveWorlds().push_back(this);
  // Both scenes count as running from here on, so objects added to them can become active.
  m_activeScene->m_world = this;
  m_persistentScene->m_world = this;
}

World::~World() {
  Enter(); // teardown callbacks reach this world through the static entry points
  // Objects go first, while systems and services still exist for their OnDisable and OnDestroy.
  DestroyAll();
  // Destroys any coroutine that is still suspended; FinishRoutine leaves an empty handle, so
  // finished ones are skipped.
  for (auto& st : m_routines)
    if (st->handle) st->handle.destroy();
  m_routines.clear();
  // Systems and services go while this is still the running world: their teardown may reach it.
  m_systems.clear();
  // The raw pointers are dropped before the owning lists, which are then emptied one element at a
  // time from the back.
  m_systemRanks.clear();
  while (!m_ownedSystems.empty()) m_ownedSystems.pop_back();
  m_services.clear();
  while (!m_ownedServices.empty()) m_ownedServices.pop_back();
  // The world that was running before this one, if any, takes over again.
  std::erase(LiveWorlds(), this);
}

// Requires a live world; TryRunning reports the lack of one with nullptr.
World& World::Running() {
  World* world = TryRunning();
  assert(world && "no world is alive");
  return *world;
}

World* World::TryRunning() { return LiveWorlds().empty() ? nullptr : LiveWorlds().back(); }

void World::Enter() {
  auto& worlds = LiveWorlds();
  // back() needs a non-empty list, which holds because a world is listed from its constructor to
  // the end of its destructor.
  if (worlds.back() == this) return;
  std::erase(worlds, this);
  worlds.push_back(this);
}

void World::SetOperationInvoker(OperationInvoker invoker) { g_invoker = std::move(invoker); }

// ---------------------------------------------------------------------------------------------
// The frame

void World::RunFrame(float realDelta) {
  Enter();
  BeginFrame(realDelta); // clock
  RunInputSystems();     // input and UI events
  RunPendingStarts();    // Start of everything enabled since the last frame
  RunFixedSteps();       // FixedUpdate, physics step, trigger enter/leave
  // ForEachStarted skips behaviours without a Start, so this second pass lets those enabled in
  // FixedUpdate take part in this frame's Update.
  RunPendingStarts();    // enabled during the fixed steps
  RunUpdates();          // Update
  RunRoutines();         // routines and delayed calls
  RunAnimationSystems(); // animation, root motion, state behaviours
  RunLateUpdates();      // LateUpdate, then the camera brain
  RunGui();              // OnGUI
  RunRenderSystems();    // draw
  EndFrame();            // deferred destroys, scene switch, preference flush
}

void World::BeginFrame(float realDelta) {
  // A 2 s stall counts as 1/3 s and a negative delta as 0. At time scale 0.5 the stall moves game
  // time by 1/6 s and unscaled time by 1/3 s.
  const float capped = std::clamp(realDelta, 0.0f, Time::kMaximumDeltaTime);
  m_clock.unscaledDeltaTime = capped;
  m_clock.unscaledTime += capped;
  m_clock.deltaTime = capped * m_clock.timeScale;
  m_clock.time += m_clock.deltaTime;
  ++m_clock.frameCount;
}

void World::RunInputSystems() {
  // By index, here and in the later phases, because a callback may insert a system and so move the
  // vector's storage.
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->OnInput(*this);
}

void World::RunPendingStarts() {
  // Start may enable further behaviours; they join this same pass.
  for (size_t i = 0; i < m_pendingStarts.size(); ++i) {
    Behaviour* b = m_pendingStarts[i].Get();
    if (!b) continue;
    // Cleared even when Start is skipped below, so a behaviour disabled before its Start is queued
    // again by the next EnableBehaviour.
    b->m_startQueued = false;
    if (!b->m_callbacksOn || b->m_started) continue;
    // Set before the call: if Start disables and re-enables its behaviour, EnableBehaviour must
    // not queue a second Start.
    b->m_started = true;
    b->Start();
  }
  m_pendingStarts.clear();
}

template <typename F> void World::ForEachStarted(F&& f) {
  // While this is above zero CompactBehaviours moves nothing, so a removal during a callback only
  // nulls a slot and the indexes stay valid. It is a counter because a callback may begin another
  // pass.
  ++m_iterating;
  const size_t count = m_behaviours.size(); // enabled during this pass: from the next one on
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = m_behaviours[i];
    if (b && b->m_started) f(*b);
  }
  --m_iterating;
  CompactBehaviours();
}

void World::RunFixedSteps() {
  // Game time is saved up here and spent in steps of 0.02 s. With frames of 0.0167 s the first
  // runs no step; the second reaches 0.0333, runs one and keeps 0.0133.
  m_clock.fixedAccumulator += m_clock.deltaTime;
  int steps = 0;
  // A small tolerance keeps 0.02 s frames from skipping a step to rounding.
  while (m_clock.fixedAccumulator >= Time::kFixedDeltaTime - 1e-7 && steps < kMaxFixedStepsPerFrame) {
    m_clock.fixedAccumulator -= Time::kFixedDeltaTime;
    ++steps;
    // Makes Time::DeltaTime return the fixed step during the callbacks below.
    m_clock.inFixedStep = true;
    ForEachStarted([](Behaviour& b) { b.FixedUpdate(); });
    for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->OnFixedStep(*this, Time::kFixedDeltaTime);
    m_clock.inFixedStep = false;
  }
  // At the step limit the backlog is cut to one step. A capped frame at time scale 3 adds 1 s, of
  // which 17 steps spend 0.34 s; the other 0.66 s shrinks to 0.02 s instead of piling up.
  if (steps == kMaxFixedStepsPerFrame) m_clock.fixedAccumulator = std::min(m_clock.fixedAccumulator, 0.02);
}

void World::RunUpdates() {
  ForEachStarted([](Behaviour& b) { b.Update(); });
}

void World::RunRoutines() {
  // Routines started during this pass have already run to their first wait, so they are left for
  // the next frame.
  const size_t count = m_routines.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineState& st = *m_routines[i];
    if (st.done) continue;
    // A false token means the owner is gone, so the coroutine is destroyed instead of resumed.
    if (!*st.ownerToken) {
      FinishRoutine(st);
      continue;
    }
    if (RoutineReady(st)) ResumeRoutine(m_routines[i]);
  }
  // Finished routines are only flagged until here, which keeps the indexes steady while coroutines
  // run.
  std::erase_if(m_routines, [](const auto& st) { return st->done; });

  const size_t calls = m_delayedCalls.size();
  for (size_t i = 0; i < calls && i < m_delayedCalls.size(); ++i) {
    DelayedCall& call = m_delayedCalls[i];
    if (call.fired) continue;
    Behaviour* target = call.target.Get();
    if (!target) {
      call.fired = true;
      continue;
    }
    // Waits for a frame after the one it was scheduled in, even with a delay of 0.
    if (call.frame >= m_clock.frameCount || m_clock.time < call.dueTime) continue;
    call.fired = true;
    const std::string op = call.operation; // the call may schedule more and move this entry
    if (!g_invoker || !g_invoker(*target, op))
      Log::Error("Delayed call '{}' on '{}' has no such operation", op, target->GetGameObject().Name());
  }
  std::erase_if(m_delayedCalls, [](const DelayedCall& c) { return c.fired; });
}

void World::RunAnimationSystems() {
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->OnAnimate(*this);
}

void World::RunLateUpdates() {
  ForEachStarted([](Behaviour& b) { b.LateUpdate(); });
  // After every behaviour moved what the cameras follow.
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->OnLateUpdate(*this);
}

void World::RunGui() {
  ForEachStarted([](Behaviour& b) { b.OnGUI(); });
}

void World::RunRenderSystems() {
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->OnRender(*this);
}

void World::EndFrame() {
  // OnDestroy may destroy more; those go in this same pass.
  for (size_t i = 0; i < m_destroyQueue.size(); ++i) {
    // Null when an earlier entry took this one along, such as the child of a destroyed parent.
    Object* target = m_destroyQueue[i].Get();
    if (!target) continue;
    if (auto* go = dynamic_cast<GameObject*>(target))
      DestroyImmediate(*go);
    else if (auto* c = dynamic_cast<Component*>(target))
      DestroyImmediate(*c);
  }
  m_destroyQueue.clear();

  // Done after the behaviour passes, so no scene is torn down under them. The move empties
  // m_pendingScene before any Awake runs, so a switch requested there waits for the end of the
  // next frame.
  if (m_pendingScene) RunScene(std::move(m_pendingScene));

  // Runs last, so systems see the outcome of the destroys and the scene switch.
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->OnEndFrame(*this);
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::RunScene(std::unique_ptr<Scene> scene) {
  assert(scene);
  Enter();
  // The old scene stays the active one while its objects get OnDisable and OnDestroy, so those
  // callbacks can still search it.
  TearDownScene(*m_activeScene);
  // Frees the old scene, which has no roots left by now.
  m_activeScene = std::move(scene);
  m_activeScene->m_world = this;
  GameObject::HierarchyChanged();
  // Awake may add roots (activated as they are adopted), move a root to the persistent scene or
  // destroy one, so walk a snapshot and skip what left.
  std::vector<Ref<GameObject>> roots;
  roots.reserve(m_activeScene->m_roots.size());
  for (const auto& root : m_activeScene->m_roots) roots.emplace_back(root.get());
  for (const Ref<GameObject>& root : roots)
    if (GameObject* o = root.Get(); o && o->GetScene() == m_activeScene.get()) RefreshActive(*o);
}

void World::SwitchSceneAtEndOfFrame(std::unique_ptr<Scene> scene) { m_pendingScene = std::move(scene); }

// Fetches the last root anew each round, because OnDestroy may destroy or create other roots, and
// clears the world pointer only after all callbacks ran.
void World::TearDownScene(Scene& scene) {
  while (!scene.m_roots.empty()) DestroyImmediate(*scene.m_roots.back());
  scene.m_world = nullptr;
}

void World::DontDestroyOnLoad(GameObject& object) {
  // Tested before the parent check, so a child of a persistent object returns without a warning.
  if (object.GetScene() == m_persistentScene.get()) return;
  if (object.Parent()) {
    Log::Warning("DontDestroyOnLoad only works on root objects ('{}' has a parent)", object.Name());
    return;
  }
  std::unique_ptr<GameObject> owned = Scene::Detach(object);
  m_persistentScene->m_roots.push_back(std::move(owned));
  GameObject::HierarchyChanged();
  Scene::AssignScene(object, m_persistentScene.get());
}

// A name present in both scenes resolves to the active scene's object.
GameObject* World::Find(std::string_view nameOrPath) const {
  if (GameObject* o = m_activeScene->Find(nameOrPath)) return o;
  return m_persistentScene->Find(nameOrPath);
}

// ---------------------------------------------------------------------------------------------
// Activation

void World::RefreshActive(GameObject& object) {
  // A root has no parent to ask; it counts as under an active one only while its scene belongs to
  // this world.
  const bool parentActive =
      object.m_parent ? object.m_parent->m_activeInHierarchy : (object.m_scene && object.m_scene->m_world == this);
  // m_destroyPending keeps an object queued for destruction from being switched on again.
  const bool active = object.m_activeSelf && parentActive && !object.m_destroyPending;
  if (active == object.m_activeInHierarchy) return;
  if (active)
    Activate(object);
  else
    Deactivate(object);
}

void World::Activate(GameObject& object) {
  GameObject::HierarchyChanged();
  // Mission steps switch objects on all the time: the lists are kept, one pair per nesting level
  // (an Awake may activate more), so activating allocates nothing once they have grown.
  const std::size_t depth = m_activationDepth++;
  if (depth == m_activationScratch.size()) m_activationScratch.push_back(std::make_unique<ActivationScratch>());
  // Each pair has its own allocation, so this reference survives when a nested activation grows
  // the vector.
  ActivationScratch& scratch = *m_activationScratch[depth];
  // Runs on every exit, exceptions included, so the next activation at this depth starts with
  // empty lists.
  struct Leave {
    World& world;
    ActivationScratch& scratch;
    ~Leave() {
      scratch.order.clear();
      scratch.stack.clear();
      --world.m_activationDepth;
    }
  } leave{*this, scratch};
  // Flags first for the whole subtree, so Awake sees a consistent hierarchy; then callbacks in order.
  auto& order = scratch.order; // Refs: a callback may destroy objects further down the list
  auto& stack = scratch.stack;
  stack.push_back(&object);
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // A parent is popped and flagged before its children, so its flag is current here;
    // RefreshActive already checked the parent of the starting object.
    const bool parentActive = o == &object || o->m_parent->m_activeInHierarchy;
    if (!o->m_activeSelf || !parentActive || o->m_destroyPending) continue;
    o->m_activeInHierarchy = true;
    order.emplace_back(o);
    // Pushed in reverse so the first child is popped first: with children A and B the order is
    // object, A, A's descendants, B.
    for (auto it = o->m_children.rbegin(); it != o->m_children.rend(); ++it) stack.push_back(it->get());
  }
  for (const Ref<GameObject>& alive : order) {
    GameObject* o = alive.Get();
    if (!o) continue;
    // Tested again before each component, since Awake or OnEnable may deactivate or destroy the
    // object. `alive` comes first because `o` dangles after destruction. Components added
    // meanwhile are reached through the growing size.
    for (size_t i = 0; alive && o->m_activeInHierarchy && i < o->m_components.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(o->m_components[i].get());
      if (!b) continue;
      if (!b->m_awoken) {
        b->m_awoken = true;
        b->Awake();
      }
      // Awake may already have switched the callbacks on through OnBehaviourEnabledChanged; the
      // m_callbacksOn test avoids a second OnEnable.
      if (alive && o->m_activeInHierarchy && b->m_enabled && !b->m_callbacksOn) EnableBehaviour(*b);
    }
  }
}

void World::Deactivate(GameObject& object) {
  // Cleared first, so OnDisable sees an inactive object and StartRoutine refuses new routines on
  // it.
  object.m_activeInHierarchy = false;
  GameObject::HierarchyChanged();
  for (size_t i = 0; i < object.m_components.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(object.m_components[i].get());
    if (!b) continue;
    if (b->m_callbacksOn) DisableBehaviour(*b);
    // Also applies to disabled behaviours, because disabling a behaviour alone leaves its routines
    // running. Delayed calls are kept; only destruction cancels those.
    StopAllRoutines(*b);
  }
  for (size_t i = 0; i < object.m_children.size(); ++i) {
    GameObject& child = *object.m_children[i];
    if (child.m_activeInHierarchy) Deactivate(child);
  }
}

void World::EnableBehaviour(Behaviour& b) {
  b.m_callbacksOn = true;
  // The index of the entry pushed next, which lets ForgetBehaviour remove it without a search.
  b.m_slot = m_behaviours.size();
  m_behaviours.push_back(&b);
  if (!b.m_started && !b.m_startQueued) {
    b.m_startQueued = true;
    m_pendingStarts.emplace_back(&b);
  }
  // Comes last because OnEnable may disable the behaviour again, and DisableBehaviour needs the
  // slot in place.
  b.OnEnable();
}

void World::DisableBehaviour(Behaviour& b) {
  b.m_callbacksOn = false;
  ForgetBehaviour(b);
  b.OnDisable();
}

void World::ForgetBehaviour(Behaviour& b) {
  if (b.m_slot == kNoSlot) return;
  // Only nulled, as a pass may be walking the list; CompactBehaviours closes the gap at once if
  // none is.
  m_behaviours[b.m_slot] = nullptr;
  b.m_slot = kNoSlot;
  ++m_removedBehaviours;
  CompactBehaviours();
}

// Moves live entries down in their order and updates their slots: [a, null, b] becomes [a, b],
// with slot 1 for b.
void World::CompactBehaviours() {
  if (m_iterating > 0 || m_removedBehaviours == 0) return;
  size_t out = 0;
  for (size_t i = 0; i < m_behaviours.size(); ++i) {
    Behaviour* b = m_behaviours[i];
    if (!b) continue;
    b->m_slot = out;
    m_behaviours[out++] = b;
  }
  m_behaviours.resize(out);
  m_removedBehaviours = 0;
}

void World::OnBehaviourEnabledChanged(Behaviour& b) {
  // On an inactive object just the flag changes; Activate reads it later.
  if (!b.GetGameObject().m_activeInHierarchy) return;
  if (b.m_enabled && !b.m_callbacksOn)
    EnableBehaviour(b);
  else if (!b.m_enabled && b.m_callbacksOn)
    DisableBehaviour(b);
}

void World::OnComponentAdded(Component& component) {
  auto* b = dynamic_cast<Behaviour*>(&component);
  GameObject& o = component.GetGameObject();
  // On an inactive object Awake is left to the first Activate.
  if (!b || !o.m_activeInHierarchy) return;
  b->m_awoken = true;
  b->Awake();
  if (o.m_activeInHierarchy && b->m_enabled && !b->m_callbacksOn) EnableBehaviour(*b);
}

// ---------------------------------------------------------------------------------------------
// Destroying

void World::Destroy(GameObject& object) {
  if (object.m_destroyPending) return;
  object.m_destroyPending = true;
  m_destroyQueue.emplace_back(&object);
}

// A component queued twice is destroyed at most once, since the second Ref then reads null in
// EndFrame.
void World::Destroy(Component& component) { m_destroyQueue.emplace_back(&component); }

void World::TearDown(GameObject& object) {
  // Deactivates the whole subtree, so every OnDisable in it comes before the first OnDestroy.
  if (object.m_activeInHierarchy) Deactivate(object);
  for (size_t i = 0; i < object.m_components.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(object.m_components[i].get());
    if (!b) continue;
    StopAllRoutines(*b);
    CancelInvoke(*b);
    // A behaviour that never awoke gets no OnDestroy. Clearing the flag first prevents a second
    // call if the callback destroys the object again.
    if (b->m_awoken) {
      b->m_awoken = false;
      b->OnDestroy();
    }
  }
  for (size_t i = 0; i < object.m_children.size(); ++i) TearDown(*object.m_children[i]);
}

void World::DestroyImmediate(GameObject& object) {
  // Set here as well, so no callback during teardown can reactivate the object.
  object.m_destroyPending = true;
  Ref<GameObject> alive(&object);
  TearDown(object);
  if (!alive) return; // an OnDestroy destroyed it already
  // Taken out of its parent's or scene's list before it is freed, so neither list holds it during
  // destruction.
  std::unique_ptr<GameObject> owned = Scene::Detach(object);
  owned.reset();
}

void World::DestroyImmediate(Component& component) {
  if (dynamic_cast<Transform*>(&component)) {
    Log::Warning("A Transform cannot be destroyed; destroy its GameObject ('{}') instead",
                 component.GetGameObject().Name());
    return;
  }
  GameObject& o = component.GetGameObject();
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    if (b->m_callbacksOn) DisableBehaviour(*b);
    StopAllRoutines(*b);
    CancelInvoke(*b);
    if (b->m_awoken) {
      b->m_awoken = false;
      b->OnDestroy();
    }
  }
  auto& list = o.m_components;
  // Searched for only now, because OnDestroy may have added or removed components and shifted the
  // entries.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) list.erase(it);
  GameObject::HierarchyChanged();
}

// ---------------------------------------------------------------------------------------------
// Systems and application

void World::InsertSystem(FrameSystem& system, SystemRank rank) {
  if (std::find(m_systems.begin(), m_systems.end(), &system) != m_systems.end()) return;
  // After every system of the same rank: equal ranks keep the order they were added in.
  const auto at = std::upper_bound(m_systemRanks.begin(), m_systemRanks.end(), rank);
  // m_systemRanks mirrors m_systems index for index. With Input, Physics and Render present, a
  // second Physics goes to index 2 in both. The index is taken before the insert, which may
  // invalidate `at`.
  const auto index = at - m_systemRanks.begin();
  m_systemRanks.insert(at, rank);
  m_systems.insert(m_systems.begin() + index, &system);
}

void World::RemoveSystem(FrameSystem& system) {
  const auto it = std::find(m_systems.begin(), m_systems.end(), &system);
  if (it == m_systems.end()) return;
  m_systemRanks.erase(m_systemRanks.begin() + (it - m_systems.begin()));
  m_systems.erase(it);
  // Nulled rather than erased, because the remaining services are addressed by their slot number.
  for (void*& service : m_services)
    if (service == static_cast<void*>(&system)) service = nullptr;
}

std::size_t World::NewServiceSlot() {
  // One counter for the whole process, so a slot number means the same in every world. Relaxed
  // order is enough because only uniqueness matters.
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void World::SetService(std::size_t slot, void* service) {
  if (slot >= m_services.size()) m_services.resize(slot + 1, nullptr);
  m_services[slot] = service;
}

void World::SetApplicationPaused(bool paused) {
  Enter();
  ForEachStarted([paused](Behaviour& b) { b.OnApplicationPause(paused); });
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->OnApplicationPause(*this, paused);
}

void World::DestroyAll() {
  TearDownScene(*m_activeScene);
  TearDownScene(*m_persistentScene);
  // TearDownScene cleared both pointers; restoring them lets the emptied scenes take new objects.
  m_activeScene->m_world = this;
  m_persistentScene->m_world = this;
}

void World::Shutdown() {
  Enter();
  // Only notifies the systems; objects live on until DestroyAll or the destructor.
  for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->OnQuit(*this);
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle World::StartRoutine(Behaviour& owner, Routine routine) {
  if (!owner.GetGameObject().ActiveInHierarchy()) {
    Log::Warning("Routine not started: '{}' is inactive", owner.GetGameObject().Name());
    return {};
  }
  return RoutineHandle(StartChildRoutine(owner, std::move(routine)));
}

std::shared_ptr<RoutineState> World::StartChildRoutine(Behaviour& owner, Routine routine) {
  auto state = std::make_shared<RoutineState>();
  // The state now owns the coroutine, and FinishRoutine destroys it.
  state->handle = routine.Release();
  state->owner = &owner;
  state->world = this;
  state->ownerToken = owner.LivenessToken();
  state->handle.promise().state = state;
  // Listed before the first resume, so StopAllRoutines finds it even if the routine destroys its
  // own owner there.
  m_routines.push_back(state);
  ResumeRoutine(state); // runs up to its first wait right away
  return state;
}

void World::ResumeRoutine(const std::shared_ptr<RoutineState>& keep) {
  RoutineState& st = *keep;
  // Destroying a coroutine while it executes is undefined behaviour. FinishRoutine therefore only
  // records a stop that comes from inside it, and the check after resume() carries it out.
  st.running = true;
  st.handle.resume();
  st.running = false;
  if (st.handle.done() || st.stopRequested) FinishRoutine(st);
}

void World::FinishRoutine(RoutineState& st) {
  if (st.running) {
    st.stopRequested = true;
    return;
  } // destroyed once it suspends
  if (st.handle) {
    st.handle.promise().state.reset();
    st.handle.destroy();
    st.handle = {};
  }
  st.done = true;
  st.wait = RoutineWait{};
}

bool World::RoutineReady(const RoutineState& st) const {
  const RoutineWait& w = st.wait;
  // A wait stored with frame 7 can end in frame 8 at the earliest.
  const bool later = m_clock.frameCount > w.frame;
  switch (w.kind) {
  case RoutineWait::Kind::NextFrame:
    return later;
  case RoutineWait::Kind::Seconds:
    return later && m_clock.time >= w.resumeAt;
  case RoutineWait::Kind::Until:
    return later && (!w.until || w.until());
  case RoutineWait::Kind::Async:
    return later && (!w.operation || w.operation->IsDone());
  case RoutineWait::Kind::Child:
    // Has no frame test, so the order in the list decides: a parent listed before its child was
    // checked before the child finished and resumes one frame later.
    return !w.child || w.child->done;
  }
  return true;
}

void World::StopRoutine(const RoutineHandle& handle) {
  if (auto st = handle.State(); st && !st->done) FinishRoutine(*st);
}

void World::StopAllRoutines(const Behaviour& owner) {
  // Stopped routines stay listed, flagged done, until RunRoutines erases them; RoutineCount leaves
  // them out for that reason.
  for (size_t i = 0; i < m_routines.size(); ++i)
    if (m_routines[i]->owner == &owner && !m_routines[i]->done) FinishRoutine(*m_routines[i]);
}

size_t World::RoutineCount() const {
  return static_cast<size_t>(
      std::count_if(m_routines.begin(), m_routines.end(), [](const auto& s) { return !s->done; }));
}

void World::Invoke(Behaviour& target, std::string_view operation, float seconds) {
  // Due in game time, so a positive delay does not run down while the time scale is 0.
  m_delayedCalls.push_back(
      {Ref<Behaviour>(&target), std::string(operation), m_clock.time + seconds, m_clock.frameCount});
}

void World::CancelInvoke(const Behaviour& target) {
  // Only the target is reset and RunRoutines drops the entry later, so cancelling from inside a
  // delayed call does not shift the list.
  for (auto& call : m_delayedCalls)
    if (call.target.Get() == &target) call.target.Reset();
}

} // namespace tq
