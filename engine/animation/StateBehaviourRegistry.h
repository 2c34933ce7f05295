#pragma once
// The state-behaviour types controller assets may name, with their fields:
//   StateBehaviourRegistry::Register<m_AnimatorSetBool>("m_AnimatorSetBool")
//       .Field("BoolString", &m_AnimatorSetBool::BoolString);
// A controller state lists them as { "type": "m_AnimatorSetBool", "BoolString": "Grab" }.

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/Result.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <typeindex>

namespace tq {

class StateBehaviourRegistry {
public:
  /// Makes type T creatable under `name`; its fields are read like a record's.
  template <typename T> static TypeBuilder<T> Register(std::string name) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
    Factories().insert_or_assign(name, Factory{std::type_index(typeid(T)), [] {
                                                 auto made = std::make_unique<T>();
                                                 void* fields = made.get(); // the record readers cast back to T
                                                 return Made{std::move(made), fields};
                                               }});
    return TypeRegistry::Get().RegisterRecord<T>(std::move(name));
  }

  /// A new behaviour from `spec` ({"type": name, fields...}); the error names the JSON path
  /// below that object ("/type: ...", "/BoolString: ...").
  static Result<std::unique_ptr<StateMachineBehaviour>> Create(const nlohmann::json& spec);
  /// True when a type of this name is registered.
  static bool Has(const std::string& name) { return Factories().count(name) != 0; }

private:
  struct Made {
    std::unique_ptr<StateMachineBehaviour> behaviour;
    void* fields;
  };
  struct Factory {
    std::type_index type;
    std::function<Made()> make;
  };
  static std::map<std::string, Factory>& Factories();
};

} // namespace tq
