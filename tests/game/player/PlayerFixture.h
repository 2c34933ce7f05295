#pragma once
// A headless level with physics, animation, IK, cameras and input, a floor on the "Ground"
// layer, and a player built like the shipped template: the shared Player controller, a body, a
// capsule, GroundMechanics and ControllerInputManager, and one code-built model below it whose
// avatar the player's Animator uses.

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/OrbitCamera.h"
#include "engine/core/Scene.h"
#include "engine/core/SystemRank.h"
#include "engine/core/Transform.h"
#include "engine/ik/IkSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/core/GameManager.h"
#include "game/player/ChManager.h"
#include "game/player/CharacterModel.h"
#include "game/player/ControllerInputManager.h"
#include "game/player/GroundMechanics.h"
#include "game/player/HumanoidBehavior.h"
#include "game/presentation/CameraManager.h"
#include "tests/game/LevelFixture.h"

#include <filesystem>
#include <glm/gtc/quaternion.hpp>

namespace game_test {

constexpr int kGroundLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr int kPropsLayer = 12;

class PlayerFixture : public LevelFixture {
protected:
  PlayerFixture()
      : input(world.AddSystem<tq::InputSystem>(tq::SystemRank::Input)),
        physics(world.AddSystem<tq::PhysicsSystem>(tq::SystemRank::Physics)) {
    world.AddSystem<tq::AnimationSystem>(tq::SystemRank::Animation);
    world.AddSystem<tq::IkSystem>(tq::SystemRank::Ik);
    world.AddSystem<tq::CameraSystem>(tq::SystemRank::Cameras);
    tq::Resources::ClearCache();
    tq::Resources::SetContentRoot(std::filesystem::path(TORQWAY_SOURCE_DIR) / "content");
  }
  ~PlayerFixture() override {
    world.DestroyAll();
    tq::Resources::ClearCache();
  }

  /// Adds a static box to the scene being built.
  tq::GameObject& Box(tq::Scene& scene, const std::string& name, glm::vec3 centre, glm::vec3 size, int layer) {
    tq::GameObject& o = scene.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(centre);
    o.AddComponent<tq::BoxCollider>().size = size;
    return o;
  }

  /// The hub, a 40 x 40 m floor whose top is at y = 0, and the player standing at `at`.
  void BuildLevel(tq::Scene& scene, glm::vec3 at = glm::vec3(0.0f)) {
    hub = &AddHub();
    Box(scene, "Floor", {0, -0.1f, 0}, {40, 0.2f, 40}, kGroundLayer);
    player->SetTag("Player");
    player->SetLayer(kPlayerLayer);
    player->GetTransform().SetPosition(at);
    animator = &player->AddComponent<tq::Animator>();
    animator->SetController(tq::Resources::Load<tq::AnimatorController>("Player"));
    body = &player->AddComponent<tq::Rigidbody>();
    auto& capsule = player->AddComponent<tq::CapsuleCollider>();
    capsule.radius = 0.28f;
    capsule.height = 1.7f;
    capsule.center = {0, 0.87f, 0};
    locomotion = &player->AddComponent<GroundMechanics>();
    locomotion->GroundMask = {1u << kGroundLayer};
    locomotion->ForwardMask = {1u << kPropsLayer};
    locomotion->ForwarCastHeight = 0.55f;
    locomotion->ForwarCastDistance = 0.6f;
    controls = &player->AddComponent<ControllerInputManager>();
    behavior = &player->AddComponent<HumanoidBehavior>();
    model = &tq::Scene::CreateChild(*player, "Model");
    model->SetLayer(kPlayerLayer);
    model->AddComponent<tq::Animator>().SetEnabled(false);
    model->AddComponent<tq::CharacterModel>();
    roster = &scene.CreateObject("Roster").AddComponent<ChManager>();
    roster->MainPlayer = player;
    roster->Chrectors = {model};
  }

  /// A rendering camera with a brain, an orbit camera following the player and the rig.
  void BuildCameraRig(tq::Scene& scene) {
    tq::GameObject& view = scene.CreateObject("Main Camera");
    view.SetTag("MainCamera");
    view.AddComponent<tq::Camera>();
    brain = &view.AddComponent<tq::CameraBrain>();
    orbit = &scene.CreateObject("Orbit").AddComponent<tq::OrbitCamera>();
    orbit->Follow = &player->GetTransform();
    orbit->Priority = 1;
    rig = &scene.CreateObject("CameraRig").AddComponent<CameraManager>();
    rig->CameraBrain = brain;
    rig->MainCamera = orbit;
  }

  /// Runs the level and its start steps (the init broadcast included).
  void Start() {
    RunLevel();
    Step();
  }

  /// Holds the named axes for the next `frames` frames.
  void Stick(float h, float v, int frames) {
    input.InjectAxis("Horizontal", h, frames);
    input.InjectAxis("Vertical", v, frames);
  }

  float Yaw() const {
    const glm::vec3 f = player->GetTransform().Forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }

  tq::InputSystem& input;
  tq::PhysicsSystem& physics;
  GameManager* hub = nullptr;
  tq::Animator* animator = nullptr;
  tq::Rigidbody* body = nullptr;
  GroundMechanics* locomotion = nullptr;
  ControllerInputManager* controls = nullptr;
  HumanoidBehavior* behavior = nullptr;
  tq::GameObject* model = nullptr;
  ChManager* roster = nullptr;
  tq::CameraBrain* brain = nullptr;
  tq::OrbitCamera* orbit = nullptr;
  CameraManager* rig = nullptr;
};

} // namespace game_test
