// The workshop building and its yard in the shipped Garage, run through the engine: the doorways
// stay open for the car and the player, the walls and the yard's fence close everything else,
// there is ground under every walkable spot, and the orbit camera keeps in front of the walls.

#include "engine/app/App.h"
#include "engine/app/Engine.h"
#include "engine/camera/OrbitCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/SceneManager.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Ray.h"
#include "engine/ui/Button.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/player/ControllerInputManager.h"
#include "tests/game/ShippedSceneFixtures.h"
#include "tests/support/WorldFixture.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace game_test {
namespace {

constexpr int kGround = 8, kPlayer = 9, kCar = 10;

// Every layer but the ground, the player and the car: what stands in the way of someone walking.
tq::LayerMask Obstacles() {
  tq::LayerMask mask = tq::LayerMask::Everything();
  for (int layer : {kGround, kPlayer, kCar}) mask.bits &= ~(1u << layer);
  return mask;
}

class GarageWorkshopTest : public ShippedGameFixture {
protected:
  GarageWorkshopTest() {
    Start("Garage", 1);
    engine->Run(2);
  }
  tq::PhysicsSystem& Physics() { return *tq::PhysicsSystem::Of(*GameManager::Instance()); }
  // A sphere as wide as a person swept from `from` towards `to`: what it runs into, if anything.
  bool Blocked(glm::vec3 from, glm::vec3 to, float radius, tq::RaycastHit& hit) {
    const glm::vec3 way = to - from;
    return Physics().SphereCast(tq::Ray{from, glm::normalize(way)}, radius, hit, glm::length(way), Obstacles(),
                                tq::QueryTriggerInteraction::Ignore);
  }
  static std::string Name(const tq::RaycastHit& hit) { return hit.gameObject ? hit.gameObject->Name() : "?"; }
};

TEST_F(GarageWorkshopTest, TheDoorwaysAreOpenAndTheWallsBesideThemClosed) {
  struct Case {
    const char* what;
    glm::vec3 from, to;
    float radius;
    bool open;
  };
  const Case cases[] = {
      // The customer's car (1.8 m wide) leaves along the middle of the front door.
      {"car through the front door", {0, 0.8f, -3}, {0, 0.8f, -9}, 0.95f, true},
      {"walk out by the left jamb", {-2.1f, 1, -3}, {-2.1f, 1, -9}, 0.3f, true},
      {"walk out by the right jamb", {2.1f, 1, -3}, {2.1f, 1, -9}, 0.3f, true},
      {"walk out of the side door", {-5.8f, 1, -5.1f}, {-8.6f, 1, -5.1f}, 0.3f, true},
      {"and on into the yard", {-8.6f, 1, -5.0f}, {-8.6f, 1, -9}, 0.3f, true},
      {"front wall left of the door", {-4.9f, 1, -4}, {-4.9f, 1, -8}, 0.3f, false},
      {"front wall right of the door", {4.9f, 1, -4}, {4.9f, 1, -8}, 0.3f, false},
      {"the door is open up to the roof", {0, 3.6f, -4}, {0, 3.6f, -8}, 0.3f, true},
      {"back wall through a window", {1.75f, 2, 3.5f}, {1.75f, 2, 8}, 0.1f, false},
      {"left wall through a window", {-5, 2, 0.75f}, {-9, 2, 0.75f}, 0.1f, false},
      {"right wall through a window", {5, 2, 0.75f}, {9, 2, 0.75f}, 0.1f, false},
      {"left wall beside the side door", {-5.8f, 1, -3.9f}, {-9, 1, -3.9f}, 0.3f, false},
  };
  for (const Case& c : cases) {
    tq::RaycastHit hit;
    const bool blocked = Blocked(c.from, c.to, c.radius, hit);
    EXPECT_EQ(blocked, !c.open) << c.what << (blocked ? " runs into " + Name(hit) : std::string(" is open"));
  }
}

TEST_F(GarageWorkshopTest, TheYardIsFencedExceptTowardTheBuilding) {
  // From the middle of the yard, every way but the door ends at the fence or the building front.
  const glm::vec3 centre{0, 0.8f, -15};
  for (int i = 0; i < 24; ++i) {
    const float a = glm::radians(15.0f * i);
    const glm::vec3 way{std::sin(a), 0, std::cos(a)};
    tq::RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast(centre, way, hit, 60.0f, Obstacles(), tq::QueryTriggerInteraction::Ignore))
        << "nothing stops a run at " << 15 * i << " degrees";
    // Rays through the door end inside the building; none may leave the yard or the building.
    EXPECT_LE(std::abs(hit.point.x), 10.4f) << 15 * i << " degrees: " << Name(hit);
    EXPECT_GE(hit.point.z, -24.4f) << 15 * i << " degrees: " << Name(hit);
    EXPECT_LE(hit.point.z, 6.1f) << 15 * i << " degrees: " << Name(hit);
    if (hit.point.z > -5.9f && hit.point.x > -7.2f) {
      EXPECT_LT(std::abs(std::tan(a) * 9.0f), 2.6f) << 15 * i << " degrees got in past the door, to " << Name(hit);
    }
  }
  // The side alley by the side door is closed to the outside on both its open sides.
  for (const glm::vec3 way : {glm::vec3{-1, 0, 0}, glm::vec3{0, 0, 1}}) {
    tq::RaycastHit hit;
    EXPECT_TRUE(
        Physics().Raycast({-8.6f, 0.8f, -5.0f}, way, hit, 4.0f, Obstacles(), tq::QueryTriggerInteraction::Ignore))
        << "the alley is open towards " << way.x << ", " << way.z;
  }
}

TEST_F(GarageWorkshopTest, EveryWalkableSpotHasGroundUnderIt) {
  const glm::vec2 spots[] = {{0, 0},          {-6.6f, 5.6f}, {6.6f, -5.6f},  {0, -6.1f},     {0, -7},
                             {-9.7f, -23.7f}, {9.7f, -6.6f}, {9.7f, -23.7f}, {-8.6f, -4.0f}, {-7.2f, -5.1f}};
  tq::LayerMask ground{1u << kGround};
  for (const glm::vec2 s : spots) {
    tq::RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast({s.x, 2, s.y}, {0, -1, 0}, hit, 3.0f, ground, tq::QueryTriggerInteraction::Ignore))
        << "no ground at " << s.x << ", " << s.y;
    EXPECT_NEAR(hit.point.y, 0.0f, 0.02f) << "at " << s.x << ", " << s.y;
  }
}

// The player stands against a wall (the front wall beside the door, then the left wall) and the
// camera is swung round to every side; wherever it is, the view from the player's head to the
// camera stays clear of walls.
TEST_F(GarageWorkshopTest, TheOrbitCameraKeepsInFrontOfTheWalls) {
  engine->Run(60); // past start-up and the fade; the intro has begun
  if (tq::GameObject* skip = engine->GetWorld().Find("StoryHUD/Skip"))
    if (auto* button = skip->GetComponent<tq::Button>()) button->onClick.Invoke();
  auto& controls = *GameManager::Instance()->Player->GetComponent<ControllerInputManager>();
  for (int i = 0; i < 40 && !controls.CanControl; ++i) {
    engine->Run(20);
    engine->Input().InjectKey(tq::Key::Space, true);
    engine->Run(1);
    engine->Input().InjectKey(tq::Key::Space, false);
  }
  ASSERT_TRUE(controls.CanControl);
  // The orbit camera's own pose: what the view shows whenever the orbit is the live camera.
  tq::Transform& view = engine->GetWorld().Find("CameraRig/Orbit")->GetTransform();
  tq::Transform& player = GameManager::Instance()->Player->GetTransform();
  tq::GameObject* look = engine->GetWorld().Find("Player/LookPoint");
  auto* orbit = engine->GetWorld().Find("CameraRig/Orbit")->GetComponent<tq::OrbitCamera>();
  ASSERT_NE(look, nullptr);
  ASSERT_NE(orbit, nullptr);
  const auto walk = [&](float h, float v, int frames) {
    engine->Input().InjectAxis("Horizontal", h, frames);
    engine->Input().InjectAxis("Vertical", v, frames);
    engine->Run(frames + 20);
  };
  const auto lookRound = [&](const char* where) {
    for (float heading : {0.0f, 90.0f, 180.0f, -90.0f, 45.0f, -45.0f}) {
      orbit->XAxis.Value = heading;
      engine->Run(40);
      const glm::vec3 head = look->GetTransform().Position(), eye = view.Position();
      const glm::vec3 way = eye - head;
      if (glm::length(way) < 0.05f) continue;
      tq::RaycastHit hit;
      EXPECT_FALSE(Physics().Raycast(head, glm::normalize(way), hit, glm::length(way), tq::LayerMask{1u << 0},
                                     tq::QueryTriggerInteraction::Ignore))
          << where << ", heading " << heading << ": the camera is behind " << Name(hit);
    }
  };
  walk(-1, 0, 70);
  walk(0, -1, 300);
  EXPECT_LT(player.Position().z, -5.2f) << "the walk reached the front wall";
  lookRound("at the front wall");
  orbit->XAxis.Value = 0.0f; // the stick walks by the view: face the room again first
  engine->Run(40);
  walk(-1, 0, 200);
  EXPECT_LT(player.Position().x, -6.0f) << "the walk reached the left wall";
  lookRound("at the left wall");
}

} // namespace
} // namespace game_test
