#pragma once
// A headless world with a camera system, a rendering camera with a brain and helpers to place
// virtual cameras.

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "tests/support/WorldFixture.h"

#include <string>

namespace tq::test {

class CameraFixture : public WorldFixture {
protected:
  CameraFixture() {
    world.AddSystem(cameras, SystemRank::Cameras);
    GameObject& go = ActiveScene().CreateObject("Main Camera");
    view = &go.AddComponent<Camera>();
    brain = &go.AddComponent<CameraBrain>();
  }
  ~CameraFixture() override {
    world.DestroyAll();
    world.RemoveSystem(cameras);
  }

  /// A virtual camera standing still at `position`, looking along +Z.
  template <typename T = VirtualCamera> T& MakeCamera(const std::string& name, glm::vec3 position, int priority) {
    GameObject& go = ActiveScene().CreateObject(name);
    go.GetTransform().SetPosition(position);
    T& camera = go.AddComponent<T>();
    camera.Priority = priority;
    return camera;
  }
  glm::vec3 ViewPosition() const { return brain->GetTransform().Position(); }

  CameraSystem cameras;
  Camera* view = nullptr;
  CameraBrain* brain = nullptr;
};

} // namespace tq::test
