/*
 * Picks the mission to play from saved progress and switches it on. Awake claims the instance slot
 * and registers Init, which rebuilds the mission list and then enables one entry of it;
 * NextActivity works only on that list, so GetActivites has to come first. Progress lives in two
 * preferences, the mission to play and the highest one unlocked, and each NexActivityUnlock
 * overload writes one of them.
 */
#include "game/missions/ActivityManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"
#include "game/missions/Activity.h"

ActivityManager* ActivityManager::Instance() { return StoredInstance(); }

void ActivityManager::Awake() {
  ClaimSlot();
  GameManager::RegisterInit<&ActivityManager::Init>(*this);
}

void ActivityManager::Start() { StartUnlessInitByGameManager(InitFromGameManager); }

void ActivityManager::Init() {
  GetActivites();
  NextActivity();
}

// Collects into a local and moves it in at the end, so an unset parent leaves an empty list
// instead of the previous missions. The order of the children gives the mission indices.
void ActivityManager::GetActivites() {
  std::vector<tq::Ref<tq::GameObject>> missions;
  if (Activities) {
    for (const auto& child : Activities->Children()) missions.emplace_back(child.get());
  } else {
    tq::Log::Error("ActivityManager on '{}': Activities is not set in the scene", GetGameObject().Name());
  }
  Activity = std::move(missions);
}

// With five missions, a stored 2 is returned as it is, while a stored 42 gives 0 and resets the
// preference to 0. The result is also -1 when the fallback is needed but entry 0 has no object.
int ActivityManager::PlayableIndex(int stored) const {
  const int count = static_cast<int>(Activity.size());
  if (stored >= 0 && stored < count && Activity[static_cast<size_t>(stored)]) return stored;
  if (count == 0 || !Activity[0]) {
    tq::Log::Error("ActivityManager: there is no mission object to play (\"Activity\" = {})", stored);
    return -1;
  }
  tq::Log::Warning("ActivityManager: \"Activity\" = {} has no mission object (there are {}); playing mission 0", stored,
                   count);
  // Kept, the bad value would make next go 42 -> 43 while mission 0 repeats.
  tq::PlayerPrefs::SetInt(kActivityKey, 0);
  return 0;
}

// Disabling every mission first makes the SetActive(true) below a fresh enabling, so a mission
// that was already running gets its set-up again.
void ActivityManager::NextActivity() {
  for (const auto& mission : Activity)
    if (mission) mission->SetActive(false);

  const int index = PlayableIndex(tq::PlayerPrefs::GetInt(kActivityKey, 0));
  if (index >= 0) Activity[static_cast<size_t>(index)]->SetActive(true); // runs the mission's set-up now

  // Changed only after the mission was enabled, so code run by its OnEnable still sees the
  // previous mission as the current one.
  currentActivity.Reset();
  if (index >= 0) {
    // The leading `::` picks the class; inside this manager plain `Activity` is the vector of
    // missions.
    currentActivity = Activity[static_cast<size_t>(index)]->GetComponent<::Activity>();
    if (!currentActivity)
      tq::Log::Error("ActivityManager: mission object '{}' has no Activity component",
                     Activity[static_cast<size_t>(index)]->Name());
  }
}

void ActivityManager::CurrentActivityComplete() {
  ::Activity* current = currentActivity.Get();
  if (!current) {
    tq::Log::Warning("ActivityManager.CurrentActivityComplete: no mission is running");
    return;
  }
  // Copied beforehand, because OnComplete entries run inside the next call and could change or
  // remove the mission object.
  const std::string name = current->GetGameObject().Name();
  current->ActivityComplete();
  if (GameManager* hub = GameManager::Instance()) hub->GoogleAnalytic(name + " Skip");
}

void ActivityManager::NexActivityUnlock() {
  // The complete panel's next button unlocks, then loads: while its load is pending, a second
  // press must not unlock a mission nobody played.
  if (UIManager* ui = UIManager::Instance(); ui && ui->PendingLoad() && !ui->PendingLoad()->IsDone()) {
    tq::Log::Info("ActivityManager: a level load is pending; the unlock is ignored");
    return;
  }
  const std::int32_t activity = tq::PlayerPrefs::GetInt(kActivityKey, 0);
  const std::int32_t unlocked = tq::PlayerPrefs::GetInt(kUnlockKey, 0);
  // With both at 3, the unlock becomes 4 and "Activity" stays 3, so a repeated call returns here
  // until "Activity" moves on.
  if (activity != unlocked) return; // replaying an earlier mission unlocks nothing
  tq::PlayerPrefs::SetInt(kUnlockKey, unlocked + 1);
  tq::Log::Info("Unlocked Level : {}", unlocked + 1);
}

// Only selects: the unlock value stays as it is and no mission changes until NextActivity runs,
// which is also where an index out of range is caught.
void ActivityManager::NexActivityUnlock(int i) { tq::PlayerPrefs::SetInt(kActivityKey, i); }

void ActivityManager::Reflect(tq::TypeRegistry& r) {
  r.Register<ActivityManager, tq::Behaviour>("ActivityManager")
      .Field("InitFromGameManager", &ActivityManager::InitFromGameManager)
      .Field("Activities", &ActivityManager::Activities)
      .Field("Activity", &ActivityManager::Activity)
      .Op("Init", &ActivityManager::Init)
      .Op("GetActivites", &ActivityManager::GetActivites)
      .Op("NextActivity", &ActivityManager::NextActivity)
      .Op("CurrentActivityComplete", &ActivityManager::CurrentActivityComplete)
      .Op<void()>("NexActivityUnlock", &ActivityManager::NexActivityUnlock)
      .Op<void(int)>("NexActivityUnlock", &ActivityManager::NexActivityUnlock);
}
