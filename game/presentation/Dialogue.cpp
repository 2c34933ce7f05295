/*
 * Describes Dialogue to the registry as a plain record, with fields but no base type or
 * operations.
 */
#include "game/presentation/Dialogue.h"

#include "engine/reflect/TypeRegistry.h"

void Dialogue::Reflect(tq::TypeRegistry& r) {
  r.RegisterRecord<Dialogue>("Dialogue")
      .Field("sentences", &Dialogue::sentences)
      .Field("Actions", &Dialogue::Actions)
      .Field("TriggerEvents", &Dialogue::TriggerEvents);
}
