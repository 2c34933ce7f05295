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
  if (registry.Find("FullBodyBipedIK")) return;
  registry.RegisterRecord<IKEffector>("IKEffector")
      .Field("target", &IKEffector::target)
      .Field("positionWeight", &IKEffector::positionWeight)
      .Field("rotationWeight", &IKEffector::rotationWeight)
      .Field("position", &IKEffector::position)
      .Field("rotation", &IKEffector::rotation)
      .Field("bendGoal", &IKEffector::bendGoal);
  registry.RegisterEnum<HandSide>("HandSide", {{"Left", 0}, {"Right", 1}});
  registry.Register<IkSolver, Behaviour>("IkSolver");
  registry.Register<FullBodyBipedIK, IkSolver>("FullBodyBipedIK")
      .Field("leftHandEffector", &FullBodyBipedIK::leftHandEffector)
      .Field("rightHandEffector", &FullBodyBipedIK::rightHandEffector);
  registry.Register<HandPoser, IkSolver>("HandPoser")
      .Field("side", &HandPoser::side)
      .Field("poseRoot", &HandPoser::poseRoot)
      .Field("weight", &HandPoser::weight);
  registry.Register<LookAtIK, IkSolver>("LookAtIK")
      .Field("target", &LookAtIK::target)
      .Field("weight", &LookAtIK::weight)
      .Field("clampAngle", &LookAtIK::clampAngle)
      .Field("spineWeight", &LookAtIK::spineWeight)
      .Field("neckWeight", &LookAtIK::neckWeight)
      .Op("SetLookAtWeight", &LookAtIK::SetLookAtWeight);
  registry.Register<GrounderIK, IkSolver>("GrounderIK")
      .Field("weight", &GrounderIK::weight)
      .Field("maxStep", &GrounderIK::maxStep)
      .Field("layers", &GrounderIK::layers);
}

} // namespace tq
