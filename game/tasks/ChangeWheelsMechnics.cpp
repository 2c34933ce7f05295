/*
 * Turns taps into job calls. Each frame Update hands TapManager a callback, and Tap casts a ray
 * from the cached camera through the tapped point, then picks the job by the hit object's Screw
 * component and by its name. Init fills the camera and tap references, and both are looked up
 * again when found empty.
 */
#include "game/tasks/ChangeWheelsMechnics.h"

#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RaycastHit.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/OutlineEffect.h"
#include "game/core/TapManager.h"
#include "game/tasks/ChangeOil.h"
#include "game/tasks/ChangeSparkPlug.h"
#include "game/tasks/ChangeTyres.h"
#include "game/tasks/Screw.h"

namespace {

// Searches depth-first. A brain whose object carries no Camera does not end the search, as each
// child's subtree is then tried in turn.
tq::Camera* BrainCamera(const tq::GameObject& object) {
  if (auto* brain = object.GetComponentInChildren<tq::CameraBrain>())
    if (auto* camera = brain->GetGameObject().GetComponent<tq::Camera>()) return camera;
  for (const auto& child : object.Children())
    if (tq::Camera* camera = BrainCamera(*child)) return camera;
  return nullptr;
}

// Roots are tried in scene order, and the main camera serves only when none of them yields a brain
// camera.
tq::Camera* SceneCamera(const tq::Scene& scene) {
  for (const auto& root : scene.Roots())
    if (tq::Camera* camera = BrainCamera(*root)) return camera;
  return tq::Camera::Main();
}

} // namespace

void ChangeWheelsMechnics::Start() { Init(); }

void ChangeWheelsMechnics::Init() {
  m_camera = GetGameObject().GetScene() ? SceneCamera(*GetGameObject().GetScene()) : tq::Camera::Main();
  m_taps = TapManager::Instance();
}

void ChangeWheelsMechnics::Update() {
  // Retried each frame while empty, so a TapManager that appears after Start is still picked up.
  if (!m_taps) m_taps = TapManager::Instance();
  TapManager* taps = m_taps.Get();
  if (!taps) {
    // A scene-building error; said once so a level without tap input does not flood the console.
    if (!m_warnedNoTaps)
      tq::Log::Error("ChangeWheelsMechnics on '{}': the scene has no TapManager, taps go nowhere",
                     GetGameObject().Name());
    m_warnedNoTaps = true;
    return;
  }
  taps->Tap([this](const glm::vec3& at) { Tap(at); });
}

void ChangeWheelsMechnics::Tap(glm::vec3 TapPosition) {
  // Only an empty camera reference triggers a new lookup. After a switch to another camera the old
  // one stays in use until Init is called.
  if (!m_camera) Init();
  tq::Camera* camera = m_camera.Get();
  tq::PhysicsSystem* physics = tq::PhysicsSystem::Of(*this);
  if (!camera || !physics) return;
  tq::RaycastHit hit;
  if (!physics->Raycast(camera->ScreenPointToRay(TapPosition), hit, tq::PhysicsSystem::kInfinity, ScrewsLayerMask))
    return;
  tq::GameObject& object = *hit.gameObject;
  // The wheel gets this screw's own controller and decides itself whether the tap counts. A screw
  // with no wheel assigned still has its outline switched off.
  if (auto* screw = object.GetComponent<Screw>()) {
    if (ChangeTyres* wheel = screw->Wheel.Get()) wheel->ScrewCompeleteChecker(screw->ScrewAnimation.Get());
    if (auto* outline = object.GetComponent<tq::OutlineEffect>()) outline->SetEnabled(false);
  }
  const std::string& name = object.Name();
  ChangeOil* oil = ChangeOil::instance.Get();
  ChangeSparkPlug* plugs = ChangeSparkPlug::instance.Get();
  // Names must match exactly, and a part whose job is absent from the scene is ignored. Object
  // names differ from state names: "Spark1" leads to RemoveSparkTwo, which plays "Spark2".
  if (name == "Cap" && oil) oil->RemoveCap(oil->CapAnimation.Get());
  if (name == "Bottle" && oil) oil->GrabBottle(oil->BottleAnimation.Get());
  if (name == "Spark" && plugs) plugs->RemoveSparkOne(plugs->SparksOne.Get());
  if (name == "Spark1" && plugs) plugs->RemoveSparkTwo(plugs->SparkTwo.Get());
}

void ChangeWheelsMechnics::Reflect(tq::TypeRegistry& r) {
  r.Register<ChangeWheelsMechnics, tq::Behaviour>("ChangeWheelsMechnics")
      .Field("ScrewsLayerMask", &ChangeWheelsMechnics::ScrewsLayerMask)
      .Op("Init", &ChangeWheelsMechnics::Init);
}
