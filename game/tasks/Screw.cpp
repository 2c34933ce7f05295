/*
 * Takes the screw's animator from its own object at start and registers the screw's fields.
 */
#include "game/tasks/Screw.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/tasks/ChangeTyres.h"

// Replaces whatever ScrewAnimation was set to before.
void Screw::Start() { ScrewAnimation = GetGameObject().GetComponent<tq::Animator>(); }

void Screw::Reflect(tq::TypeRegistry& r) {
  r.Register<Screw, tq::Behaviour>("Screw")
      .Field("Wheel", &Screw::Wheel)
      .Field("ScrewAnimation", &Screw::ScrewAnimation);
}
