#pragma once
// One conversation: who speaks, the lines in speaking order, the close-up camera that frames it
// and the blends into and out of that close-up, and what fires when it ends.

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"
#include "game/presentation/Dialogue.h"

#include <vector>

namespace tq {
class TypeRegistry;
} // namespace tq

struct Dialogues {
  using IsFieldRecord = void;

  /// Registers the record with its fields; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// The speaker: a character behaviour with a CharacterName and a SetDefaultState operation.
  tq::Ref<tq::Behaviour> Human;
  bool AtEndDefaultState = true;            ///< the speaker returns to its default action when the lines run out
  std::vector<Dialogue> dialogue;           ///< the lines, in speaking order
  tq::EventList DialogueEndEvent;           ///< fired when the conversation ends
  tq::Ref<tq::VirtualCamera> Focus;         ///< the close-up; a conversation without one does not open
  float FiledOfview = 22.0f;                ///< degrees, given to the close-up
  tq::CameraBlendDefinition BlendModeStart; ///< into the close-up (ease in and out, 2 s)
  tq::CameraBlendDefinition BlendModeEnd;   ///< back to the gameplay camera (ease in and out, 2 s)
};
