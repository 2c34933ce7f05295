/*
 * Walks the dialogue triggers of a scene and looks up each line and speaker name in the language
 * tables. Failed lookups are appended to the caller's list, so errors of several scenes can gather
 * in one vector.
 */
#include "game/presentation/StoryContentCheck.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "game/presentation/DialogueActor.h"
#include "game/presentation/DialogueTrigger.h"

#include <fmt/format.h>

namespace {

std::string PathOf(const tq::GameObject& object) {
  std::string path = object.Name();
  // Climbs to the root and puts each parent in front, so Boss under Shop under Level gives
  // "Level/Shop/Boss".
  for (const tq::GameObject* p = object.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

} // namespace

void StoryContentCheck::CheckScene(const tq::Scene& scene, const std::string& file, std::vector<std::string>& errors) {
  if (tq::Localization::LanguageCount() == 0) return; // a content folder without tables shows texts as written
  std::vector<DialogueTrigger*> triggers;
  for (const auto& root : scene.Roots()) root->GetComponentsInChildren(triggers, true);
  auto missing = [&](const tq::GameObject& at, const std::string& field, const std::string& term) {
    if (!tq::Localization::TryTranslate(term))
      errors.push_back(fmt::format("{}: {}#DialogueTrigger: {}: the term '{}' is in no language table", file,
                                   PathOf(at), field, term));
  };
  for (const DialogueTrigger* trigger : triggers) {
    const Dialogues& talk = trigger->dialogues;
    // The index in the message counts from zero: the third line is reported as
    // dialogues/dialogue/2/sentences.
    for (size_t i = 0; i < talk.dialogue.size(); ++i)
      missing(trigger->GetGameObject(), fmt::format("dialogues/dialogue/{}/sentences", i), talk.dialogue[i].sentences);
    // A speaker that is unset or no DialogueActor has no name to check and is passed over.
    if (const auto* actor = dynamic_cast<const DialogueActor*>(talk.Human.Get()))
      missing(trigger->GetGameObject(), "dialogues/Human: its CharacterName", actor->CharacterName);
  }
}
