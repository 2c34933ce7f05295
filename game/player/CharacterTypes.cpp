/*
 * Enters the hair style enum and the two character components in the type registry, binding each
 * public setting to a name. The enum goes in before the model that has a field of that type.
 */
#include "game/player/CharacterTypes.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/player/CharacterModel.h"
#include "game/player/CharacterShowcase.h"

namespace tq {

void RegisterCharacterTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  // The model's entry stands for the whole set, so a repeated call leaves before registering
  // anything twice.
  if (registry.Find("CharacterModel")) return;
  // These numbers repeat the enumerator order of HairStyle; inserting or reordering a style there
  // needs the same change here, or a name would select the wrong one.
  registry.RegisterEnum<HairStyle>("HairStyle", {{"Short", 0}, {"Long", 1}, {"Bald", 2}, {"Curly", 3}});
  registry.Register<CharacterModel, Behaviour>("CharacterModel")
      .Field("Height", &CharacterModel::Height)
      .Field("Build", &CharacterModel::Build)
      .Field("Belly", &CharacterModel::Belly)
      .Field("SkinTone", &CharacterModel::SkinTone)
      .Field("HairColor", &CharacterModel::HairColor)
      .Field("Hair", &CharacterModel::Hair)
      .Field("Beard", &CharacterModel::Beard)
      .Field("ShirtColor", &CharacterModel::ShirtColor)
      .Field("LongSleeves", &CharacterModel::LongSleeves)
      .Field("Overalls", &CharacterModel::Overalls)
      .Field("TrousersColor", &CharacterModel::TrousersColor)
      .Field("Cap", &CharacterModel::Cap)
      .Field("CapColor", &CharacterModel::CapColor)
      .Field("ShoeColor", &CharacterModel::ShoeColor);
  // Patrol progress and the steering latch are run-time state and stay unregistered.
  registry.Register<CharacterShowcase, Behaviour>("CharacterShowcase")
      .Field("ActionState", &CharacterShowcase::ActionState)
      .Field("Camera", &CharacterShowcase::Camera)
      .Field("PatrolPoints", &CharacterShowcase::PatrolPoints)
      .Field("PatrolForward", &CharacterShowcase::PatrolForward);
}

} // namespace tq
