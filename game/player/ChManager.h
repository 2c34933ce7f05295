#pragma once
// The character roster of a level: at the start it shows only the model of the character chosen
// in the shop (preference "PlayerBought"), hands that model's avatar to the player's animation
// controller so the shared clips drive it, and then initialises the player's locomotion.
//
// A scene manager: find-on-demand Instance, Init from the init broadcast of GameManager unless
// InitFromGameManager is false (then at its own start). A stored index outside the roster shows
// character 0, with a warning.

#include "engine/core/Ref.h"
#include "game/core/Manager.h"

#include <memory>
#include <string_view>
#include <vector>

namespace tq {
class Avatar;
class GameObject;
class TypeRegistry;
} // namespace tq

class ChManager final : public Manager<ChManager> {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kPlayerBoughtKey = "PlayerBought";

  bool InitFromGameManager = true;
  tq::Ref<tq::GameObject> MainPlayer;             ///< the object whose Animator gets the chosen avatar
  std::vector<tq::Ref<tq::GameObject>> Chrectors; ///< one model per character, in shop order
  int index = 0;                                  ///< the character shown

  /// The scene's roster, found on demand.
  static ChManager* Instance();

  /// Hides every model, shows the chosen one, then GroundMechanics.Init on the player.
  void Init();
  /// Reads "PlayerBought", shows that model and moves its avatar to MainPlayer's Animator.
  void SelectedCherctor();

  /// An avatar with `avatar`'s bones seen from `root`: the model lies at `model` below it.
  static std::shared_ptr<tq::Avatar> AvatarSeenFrom(const tq::Avatar& avatar, const tq::GameObject& root,
                                                    const tq::GameObject& model);

  void Awake() override;
  void Start() override;
};
