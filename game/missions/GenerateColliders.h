#pragma once
// A level-building aid: gives every mesh of this object and its active descendants that has no
// collider a mesh collider, or takes every collider away; either way it then removes itself.

#include "engine/core/Behaviour.h"

namespace tq {
class TypeRegistry;
} // namespace tq

class GenerateColliders final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// Adds the missing mesh colliders, logging each object, then destroys this component.
  void GanerateColliders();
  /// Destroys every collider here and below, then this component.
  void RemoveColliders();
};
