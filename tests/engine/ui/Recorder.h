#pragma once
// A behaviour whose operations write what they were called with, for event-list wiring in tests.

#include "engine/core/Behaviour.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"

#include <fmt/format.h>
#include <string>
#include <vector>

namespace tq::test {

class Recorder : public Behaviour {
public:
  std::vector<std::string> calls;

  void Hit() { calls.push_back("Hit"); }
  void Float(float v) { calls.push_back(fmt::format("Float({})", v)); }
  void Bool(bool v) { calls.push_back(fmt::format("Bool({})", v)); }

  static void Register() {
    TypeRegistry::Get()
        .Register<Recorder, Behaviour>("TestRecorder")
        .Op("Hit", &Recorder::Hit)
        .Op("Float", &Recorder::Float)
        .Op("Bool", &Recorder::Bool);
  }

  /// A configured entry calling `op` on this recorder: with the list's value when `dynamic`,
  /// else with `constant`.
  EventList::Entry Entry(std::string_view op, ArgKind kind, Arg constant = {}, bool dynamic = false) {
    EventList::Entry e;
    e.target = Ref<Object>(static_cast<Object*>(this));
    e.operation = TypeRegistry::Get().Of<Recorder>()->FindOperation(op, kind);
    e.argument = std::move(constant);
    e.dynamicArgument = dynamic;
    return e;
  }
};

} // namespace tq::test
