/*
 * Shows the chosen character's model and makes the player animate with that model's avatar. Init
 * hides the roster, has SelectedCherctor read the stored index and pass the avatar across, and
 * then starts the player's GroundMechanics. AvatarSeenFrom rewrites the bone paths on the way,
 * because the two Animators may sit at different levels of the hierarchy.
 */
#include "game/player/ChManager.h"

#include "engine/animation/Animator.h"
#include "engine/animation/Avatar.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/core/GameManager.h"
#include "game/player/GroundMechanics.h"

#include <string>

ChManager* ChManager::Instance() { return FoundInstance(); }

void ChManager::Awake() {
  ClaimSlot();
  GameManager::RegisterInit<&ChManager::Init>(*this);
}

void ChManager::Start() { StartUnlessInitByGameManager(InitFromGameManager); }

void ChManager::Init() {
  for (const auto& model : Chrectors)
    if (model) model->SetActive(false);
  // Must follow the hiding loop, which would otherwise switch the chosen model off again.
  SelectedCherctor();
  GameManager* hub = GameManager::Instance();
  tq::GameObject* player = hub ? hub->Player.Get() : nullptr;
  GroundMechanics* locomotion = player ? player->GetComponent<GroundMechanics>() : nullptr;
  if (locomotion)
    locomotion->Init();
  else
    tq::Log::Error("ChManager: the GameManager's Player has no GroundMechanics to start");
}

void ChManager::SelectedCherctor() {
  index = tq::PlayerPrefs::GetInt(kPlayerBoughtKey, 0);
  if (index < 0 || index >= static_cast<int>(Chrectors.size())) {
    tq::Log::Warning("ChManager: \"{}\" is {}, outside the roster of {}; showing character 0", kPlayerBoughtKey, index,
                     Chrectors.size());
    // With a roster of 3, a stored 3 or -1 ends up as 0. An empty roster also passes through here
    // and is caught by the next test.
    index = 0;
  }
  if (Chrectors.empty()) {
    tq::Log::Error("ChManager on '{}' has no Chrectors", GetGameObject().Name());
    return;
  }
  tq::GameObject* model = Chrectors[static_cast<size_t>(index)].Get();
  if (!model) return;
  model->SetActive(true);
  tq::Animator* source = model->GetComponent<tq::Animator>();
  tq::Animator* target = MainPlayer ? MainPlayer->GetComponent<tq::Animator>() : nullptr;
  if (!source || !target || !source->avatar.asset) {
    tq::Log::Error("ChManager: character {} ('{}') or MainPlayer lacks an Animator with an avatar", index,
                   model->Name());
    return;
  }
  target->SetAvatar(AvatarSeenFrom(*source->avatar.asset, *MainPlayer, *model));
}

std::shared_ptr<tq::Avatar> ChManager::AvatarSeenFrom(const tq::Avatar& avatar, const tq::GameObject& root,
                                                      const tq::GameObject& model) {
  // Avatar paths are relative to the controller's object; a model below the player needs its
  // own path in front of each bone so the player's controller finds the bones.
  std::string prefix;
  const tq::GameObject* at = &model;
  // Climbs from the model to the root, putting each parent's name in front: a model B under A
  // under the root gives "B", then "A/B", and the bone path "Hips" becomes "A/B/Hips".
  while (at && at != &root) {
    prefix = prefix.empty() ? at->Name() : at->Name() + "/" + prefix;
    at = at->Parent();
  }
  // Works on a copy, so the model's own avatar keeps its original paths.
  auto seen = std::make_shared<tq::Avatar>(avatar);
  // A null here means the climb ran past the top of the hierarchy without meeting the root.
  if (!at) {
    tq::Log::Warning("ChManager: '{}' is not below '{}', so its avatar is used as it stands", model.Name(),
                     root.Name());
    return seen;
  }
  if (prefix.empty()) return seen;
  // An empty path stays empty; with the prefix added it would no longer read as empty.
  for (std::string& path : seen->paths)
    if (!path.empty()) path = prefix + "/" + path;
  return seen;
}

void ChManager::Reflect(tq::TypeRegistry& r) {
  r.Register<ChManager, tq::Behaviour>("ChManager")
      .Field("InitFromGameManager", &ChManager::InitFromGameManager)
      .Field("MainPlayer", &ChManager::MainPlayer)
      .Field("Chrectors", &ChManager::Chrectors)
      .Field("index", &ChManager::index)
      .Op("Init", &ChManager::Init)
      .Op("SelectedCherctor", &ChManager::SelectedCherctor);
}
