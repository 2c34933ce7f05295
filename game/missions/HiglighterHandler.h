#pragma once
// Switches a glow on the object it sits on through the "_Highlighted" float of its mesh
// renderer's materials: the renderer's own instances, so other users of the same material
// asset stay as they are.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string_view>

namespace tq {
class MeshRenderer;
}

namespace tq {
class TypeRegistry;
} // namespace tq

class HiglighterHandler final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kHighlightProperty = "_Highlighted";

  /// Glow on (1) or off (0) on every material of the renderer. The tyre job, event lists.
  void Highlight(bool value);

  void Start() override;

private:
  tq::Ref<tq::MeshRenderer> rendrer;
};
