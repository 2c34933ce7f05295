#pragma once
// One line of a conversation: its text (a term of the language tables, or plain text), the
// action a character starts when the line is shown and the calls fired with it.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/EventList.h"

#include <string>

namespace tq {
class TypeRegistry;
} // namespace tq

struct Dialogue {
  using IsFieldRecord = void;

  /// Registers the record with its fields; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  std::string sentences;          ///< the line: a language term, else shown as written
  tq::Ref<tq::Behaviour> Actions; ///< an action trigger whose SetAction runs with the line; may be none
  tq::EventList TriggerEvents;    ///< fired when the line is shown
};
