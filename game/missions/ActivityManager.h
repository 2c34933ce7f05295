#pragma once
// The mission sequence: enables the one mission under `Activities` whose index is stored under
// the preference key "Activity" (0 when absent), skips it on request, and raises
// "Unlock_level" when the mission just played was the highest unlocked.
//
// A scene manager whose Instance returns the claimed slot only (none before its creation step);
// Init runs from the init broadcast unless InitFromGameManager is false. An "Activity" index
// with no mission object falls back to mission 0 with a warning.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/core/Manager.h"

#include <string_view>
#include <vector>

namespace tq {
class GameObject;
}

class Activity;

namespace tq {
class TypeRegistry;
} // namespace tq

class ActivityManager final : public Manager<ActivityManager> {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kActivityKey = "Activity";
  static constexpr std::string_view kUnlockKey = "Unlock_level";

  bool InitFromGameManager = true;
  tq::Ref<tq::GameObject> Activities;            ///< parent of the missions, in mission order
  std::vector<tq::Ref<tq::GameObject>> Activity; ///< the missions, rebuilt at set-up

  /// The claimed manager, or nullptr before its creation step. Never searches.
  static ActivityManager* Instance();

  /// Set-up: GetActivites, then NextActivity.
  void Init();
  /// Rebuilds `Activity` from the children of `Activities`.
  void GetActivites();
  /// Disables every mission and enables the one stored under "Activity". Event lists.
  void NextActivity();
  /// Skip: completes the current mission, then reports "<name> Skip". Skip button.
  void CurrentActivityComplete();
  /// Raises "Unlock_level" by one when "Activity" equals it. Complete panel, before Next.
  void NexActivityUnlock();
  /// Writes `i` to "Activity". Event lists.
  void NexActivityUnlock(int i);

  /// The mission enabled by the last NextActivity.
  ::Activity* CurrentActivity() const { return currentActivity.Get(); }

  void Awake() override;
  void Start() override;

private:
  /// The stored index when a mission object exists for it, else 0 (with a warning); -1 when there
  /// are no missions at all.
  int PlayableIndex(int stored) const;

  tq::Ref<::Activity> currentActivity;
};
