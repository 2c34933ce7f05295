#pragma once
// How a collider's surface behaves in contact: {"friction": 0.6, "bounciness": 0}.
// Two touching surfaces multiply their frictions and their bouncinesses (Bullet's rule). The
// solid colliders of one body share one surface: their average friction, their largest
// bounciness.

namespace tq {

struct PhysicMaterial {
  using IsFieldRecord = void;

  /// Coulomb friction coefficient, 0 = ice; 0.6 suits painted concrete.
  float friction = 0.6f;
  /// Restitution 0..1: 0 stops dead, 1 bounces back at full speed.
  float bounciness = 0.0f;
};

} // namespace tq
