// The demo's marker follows two input axes over the floor and stays within its bounds.

#include "game/demo/DemoMarker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/VirtualInput.h"
#include "tests/support/WorldFixture.h"

namespace {

class DemoMarkerTest : public tq::test::WorldFixture {};

TEST_F(DemoMarkerTest, FollowsTheAxesWithinItsBoundsAndGoesBackWhereItStarted) {
  tq::GameObject& marker = ActiveScene().CreateObject("Marker");
  marker.GetTransform().SetPosition({1, 0, 2});
  auto& demo = marker.AddComponent<DemoMarker>();
  demo.speed = 2.0f;
  demo.bounds = {1.0f, 1.0f};
  // This first step runs before any input, so the marker starts at (1, 0, 2), the place its bounds
  // and ResetPosition refer to.
  Step();
  tq::VirtualInput::SetAxis("Horizontal", 1.0f); // full right
  Step(10);                                      // 0.2 s of game time
  // Speed 2 for 0.2 s moves it 0.4, from 1 to 1.4.
  EXPECT_NEAR(marker.GetTransform().Position().x, 1.4f, 1e-4);
  EXPECT_NEAR(marker.GetTransform().Position().z, 2.0f, 1e-5);
  // A hundred more frames would carry it 4 units further, but the bound of 1 is measured from the
  // starting x and stops it at 1 + 1 = 2.
  Step(100);
  EXPECT_NEAR(marker.GetTransform().Position().x, 2.0f, 1e-5) << "held at the edge of its bounds";
  tq::VirtualInput::SetAxis("Horizontal", 0.0f);
  Step(5);
  EXPECT_NEAR(marker.GetTransform().Position().x, 2.0f, 1e-5) << "a released stick stops it";
  demo.ResetPosition();
  EXPECT_NEAR(marker.GetTransform().Position().x, 1.0f, 1e-5);
}

} // namespace
