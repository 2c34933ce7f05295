/*
 * Binds each field of the conversation record to the name under which the registry knows it, so
 * renaming a member leaves the registered name alone unless its string changes too.
 */
#include "game/presentation/Dialogues.h"

#include "engine/reflect/TypeRegistry.h"

void Dialogues::Reflect(tq::TypeRegistry& r) {
  r.RegisterRecord<Dialogues>("Dialogues")
      .Field("Human", &Dialogues::Human)
      .Field("AtEndDefaultState", &Dialogues::AtEndDefaultState)
      .Field("dialogue", &Dialogues::dialogue)
      .Field("DialogueEndEvent", &Dialogues::DialogueEndEvent)
      .Field("Focus", &Dialogues::Focus)
      .Field("FiledOfview", &Dialogues::FiledOfview)
      .Field("BlendModeStart", &Dialogues::BlendModeStart)
      .Field("BlendModeEnd", &Dialogues::BlendModeEnd);
}
