/*
 * Reaches a component of another class through the type registry alone. Find caches the match, and
 * SetFlag, Focus and FocusEnd then write a field or invoke an operation on it by name. Find has to
 * run first: with nothing held the other calls return silently, whereas a name the held component
 * lacks is logged as an error.
 */
#include "game/tasks/CameraFocusLink.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/LoadContext.h"
#include "engine/reflect/TypeRegistry.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>

namespace {

// Plain bool fields need no references; anything that asks for one is refused.
class NoReferences final : public tq::LoadContext {
public:
  tq::Result<tq::Object*> ResolveReference(const nlohmann::json&, const tq::TypeInfo*) override {
    return tq::Error{"no references here"};
  }
  tq::Result<tq::Object*> ResolveTarget(std::string_view) override { return tq::Error{"no targets here"}; }
  tq::Result<std::shared_ptr<tq::Asset>> ResolveAsset(std::type_index, const std::string&) override {
    return tq::Error{"no assets here"};
  }
};

} // namespace

// The old link is dropped before the search, so a failed search leaves no component of an earlier
// object behind. The first match ends it.
void CameraFocusLink::Find(const tq::GameObject& object) {
  m_focus = nullptr;
  const tq::TypeInfo* type = tq::TypeRegistry::Get().Find(kType);
  if (!type) return;
  for (const auto& c : object.Components())
    if (type->isInstance(*c)) {
      m_focus = dynamic_cast<tq::Behaviour*>(c.get());
      return;
    }
}

void CameraFocusLink::SetFlag(std::string_view field, bool value) {
  tq::Behaviour* focus = m_focus.Get();
  if (!focus) return;
  const tq::TypeInfo* type = tq::TypeRegistry::Get().TypeOf(*focus);
  const tq::FieldInfo* info = type ? type->FindField(field) : nullptr;
  if (!info) {
    tq::Log::Error("CameraFocus on '{}' has no field '{}'", focus->GetGameObject().Name(), field);
    return;
  }
  NoReferences ctx;
  // The field's reader takes JSON, so the bool is wrapped in it, and the context is there only to
  // satisfy the signature. A failed read is logged, not reported to the caller.
  if (auto r = info->read(focus, nlohmann::json(value), ctx); !r)
    tq::Log::Error("CameraFocus on '{}': {}: {}", focus->GetGameObject().Name(), field, r.ErrorMessage());
}

void CameraFocusLink::Focus() { Call("Focus"); }

void CameraFocusLink::FocusEnd() { Call("FocusEnd"); }

void CameraFocusLink::Call(std::string_view operation) {
  tq::Behaviour* focus = m_focus.Get();
  if (!focus) return;
  if (!tq::TypeRegistry::Get().InvokeByName(*focus, operation))
    tq::Log::Error("CameraFocus on '{}' has no operation '{}'", focus->GetGameObject().Name(), operation);
}
