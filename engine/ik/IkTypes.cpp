/*
 * Describes the IK types to the shared TypeRegistry under the names and fields given here.
 */
#include "engine/ik/IkTypes.h"

#include "engine/ik/FullBodyBipedIK.h"
#include "engine/ik/GrounderIK.h"
#include "engine/ik/HandPoser.h"
#include "engine/ik/IKEffector.h"
#include "engine/ik/LookAtIK.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"

namespace tq {

void RegisterIkTypes() {
  TypeRegistry& registry = TypeRegistry::Get();
  // FullBodyBipedIK stands for the whole set: once it is found, a repeated call registers nothing.
  if (registry.Find("FullBodyBipedIK")) return;
  registry.RegisterRecord<IKEffector>("IKEffector")
      .Field("target", &IKEffector::target)
      .Field("positionWeight", &IKEffector::positionWeight)
      .Field("rotationWeight", &IKEffector::rotationWeight)
      .Field("position", &IKEffector::position)
      .Field("rotation", &IKEffector::rotation)
      .Field("bendGoal", &IKEffector::bendGoal);
  registry.RegisterEnum<HandSide>("HandSide", {{"Left", 0}, {"Right", 1}});
  // The base goes in ahead of the components; LookAtIK, for one, names IkSolver as its base when
  // it registers.
  IkSolver::Reflect(registry);
  FullBodyBipedIK::Reflect(registry);
  HandPoser::Reflect(registry);
  LookAtIK::Reflect(registry);
  GrounderIK::Reflect(registry);
}

} // namespace tq
