#pragma once
// The hub of a level scene's managers: the init, tick and fixed-tick broadcasts, the player, the
// control lock, the player teleport, and the game's door to analytics and a few ad buttons.
//
// Managers append their Init to the init broadcast at their creation step (RegisterInit); the
// hub fires it once from its start step. Tick clients put their TickUpdate on the tick broadcast
// while enabled (AddTick / RemoveTick); the hub's own frame callback fires it once per frame.

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "game/core/BroadcastList.h"
#include "game/core/Manager.h"

#include <string>

namespace tq {
class GameObject;
class Transform;
} // namespace tq

namespace tq {
class TypeRegistry;
} // namespace tq

class GameManager final : public Manager<GameManager> {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// The three broadcast lists share one shape.
  using m_InitAll = BroadcastList;
  using TickUpdate = BroadcastList;
  using FixedTickUpdate = BroadcastList;

  /// The target frame rate asked for at the start step.
  static constexpr int kTargetFrameRate = 60;
  /// Coins the double-reward button adds.
  static constexpr int kTwoXCoins = 200;

  m_InitAll m_InitAllBehavior;       ///< managers' Init, fired once at the start step
  TickUpdate m_TickUpdate;           ///< fired once per frame
  FixedTickUpdate m_FixedTickUpdate; ///< fired once per physics step (nobody joins it in this game)
  bool Mobile = false;               ///< running on a phone or tablet; set at the start step, read by nobody
  tq::Ref<tq::GameObject> Player;    ///< the player character (scene configuration)

  /// The scene's hub, found on demand (nullptr in scenes without one).
  static GameManager* Instance();

  /// Takes control of the player away (false) or gives it back (true). HUD focus, camera shots.
  void SetControlls(bool value);
  /// Teleports the player to `t`'s position and rotation. Missions at set-up.
  void SetPlayerPosition(tq::Transform* t);
  /// Sets the global time scale. Scene event lists.
  void TimeScale(float time);
  /// Asks for the rate-the-app page. Rate button.
  void RateUs();
  /// Double reward: +200 "coins", the balance on the reward label, then a rewarded ad. Complete panel.
  void TwoX();
  /// Logs `str` and reports it as a screen name to both analytics senders; any failure there is
  /// caught and the name logged a second time. Missions.
  void GoogleAnalytic(const std::string& str);

  /// The start step: platform, frame rate, the player's control input, then the init broadcast.
  void InitAllBehavior();

  /// Init registration of a manager's creation step: claims nothing itself (the manager's slot
  /// does that) but appends `Init` to the hub's init broadcast when the manager asks for it.
  template <auto Init, typename T> static void RegisterInit(T& manager) {
    if (!manager.InitFromGameManager) return;
    if (GameManager* hub = Instance()) {
      hub->m_InitAllBehavior.Append(BroadcastList::Entry::Of<Init>(manager));
      return;
    }
    tq::Log::Error("'{}' waits for the init broadcast, but the scene has no GameManager: set its "
                   "InitFromGameManager to false or add a GameManager",
                   manager.GetGameObject().Name());
  }
  /// AddUpdate of a tick client: appends `Tick` to the tick broadcast.
  template <auto Tick, typename T> static void AddTick(T& client) {
    if (GameManager* hub = Instance()) {
      hub->m_TickUpdate.Append(BroadcastList::Entry::Of<Tick>(client));
      return;
    }
    tq::Log::Error("'{}' cannot tick: the scene has no GameManager", client.GetGameObject().Name());
  }
  /// RemoveUpdate of a tick client; nothing when the hub is gone (scene teardown).
  template <auto Tick, typename T> static void RemoveTick(T& client) {
    if (GameManager* hub = StoredInstance()) hub->m_TickUpdate.Remove(BroadcastList::Entry::Of<Tick>(client));
  }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  /// The control-input component found on the player at the start step (nullptr without one).
  tq::Behaviour* ControllerComponent() const { return Controller.Get(); }

private:
  tq::Ref<tq::Behaviour> Controller; ///< the ControllerInputManager on Player's object
  bool m_warnedNoController = false;
};
