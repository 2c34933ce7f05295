// The player in the shipped Garage, run through the engine as the game runs it: steady,
// camera-relative movement under the real input layer, the orbit camera keeping it in view.

#include "engine/app/Engine.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/player/ControllerInputManager.h"
#include "game/player/GroundMechanics.h"
#include "tests/game/ShippedSceneFixtures.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace game_test {
namespace {

class GaragePlayerTest : public ShippedGameFixture {
protected:
  GaragePlayerTest() {
    Start("Garage", 1);
    engine->Run(60); // past start-up and the fade
    PastTheOpening();
  }
  // As a player would: skip the intro, then press Space through the boss's greeting until the
  // player may move again.
  void PastTheOpening() {
    if (tq::GameObject* skip = engine->GetWorld().Find("StoryHUD/Skip"))
      if (auto* button = skip->GetComponent<tq::Button>()) button->onClick.Invoke();
    for (int i = 0; i < 40 && !Controls().CanControl; ++i) {
      engine->Run(20);
      engine->Input().InjectKey(tq::Key::Space, true);
      engine->Run(1);
      engine->Input().InjectKey(tq::Key::Space, false);
    }
    EXPECT_TRUE(Controls().CanControl) << "the opening gives the player control back";
  }
  ControllerInputManager& Controls() {
    return *GameManager::Instance()->Player->GetComponent<ControllerInputManager>();
  }
  tq::Transform& Player() { return GameManager::Instance()->Player->GetTransform(); }
  tq::Transform& View() { return engine->GetWorld().Find("Main Camera")->GetTransform(); }
  void Hold(float h, float v, int frames) {
    engine->Input().InjectAxis("Horizontal", h, frames);
    engine->Input().InjectAxis("Vertical", v, frames);
  }
};

TEST_F(GaragePlayerTest, RunningStraightMovesThePlayerAndTheCameraEvenlyEveryFrame) {
  // The view first eases from the greeting's close-up back to the follow camera; a blend speeds
  // up on purpose, so the evenness is measured once the follow camera alone is live.
  auto* brain = engine->GetWorld().Find("Main Camera")->GetComponent<tq::CameraBrain>();
  ASSERT_NE(brain, nullptr);
  for (int i = 0; i < 300 && brain->IsBlending(); ++i) engine->Run(1);
  ASSERT_FALSE(brain->IsBlending());
  ASSERT_NE(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_EQ(brain->ActiveVirtualCamera()->GetGameObject().Name(), "Orbit")
      << "the mechanic is followed, not the overview";
  Hold(-1, 0, 200); // along the open floor, away from the car and the people by it
  engine->Run(45);  // turned to the new heading and up to speed
  std::vector<float> playerSteps, cameraSteps;
  glm::vec3 p = Player().Position(), c = View().Position();
  for (int i = 0; i < 25; ++i) {
    engine->Run(1);
    playerSteps.push_back(glm::distance(Player().Position(), p));
    cameraSteps.push_back(glm::distance(View().Position(), c));
    p = Player().Position();
    c = View().Position();
  }
  for (const auto* steps : {&playerSteps, &cameraSteps}) {
    const auto [lo, hi] = std::minmax_element(steps->begin(), steps->end());
    EXPECT_GT(*lo, 0.02f);
    EXPECT_LT(*hi / *lo, 1.25f) << "uneven steps read as jitter";
  }
}

} // namespace
} // namespace game_test
