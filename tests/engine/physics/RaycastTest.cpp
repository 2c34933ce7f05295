// Ray casts, sphere casts and overlaps against layer masks and trigger volumes, and the refusal
// of invalid input at the boundary.

#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>
#include <limits>

namespace tq::test {
namespace {

// Casts rays and spheres through the physics system and checks which colliders come back, how far
// away and in what order. Build puts three objects in one line on separate layers, so the mask,
// the trigger rule and the length alone decide which is hit first. The queries run without any
// step in between, so they rely on colliders being found as soon as they are added. One table
// varies valid queries and another feeds invalid numbers, whose refusals are counted in the
// fixture's log.
class RaycastTest : public PhysicsFixture {
protected:
  // Along +Z from the origin: a trigger at z = 5 (layer 2), a wall at z = 10 (layer 1), a body
  // at z = 15 (layer 3).
  void Build() {
    Volume("Zone", {0, 0, 5}, {2, 2, 2}).SetLayer(2);
    StaticBox("Wall", {0, 0, 10}, {2, 2, 2}).SetLayer(1);
    // A crate is a 1 m box, so its near face is at z = 14.5, while the two 2 m boxes before it
    // begin at 4 and 9. The expected distances below are these faces.
    GameObject& crate = Crate("Crate", {0, 0, 15});
    crate.GetComponent<Rigidbody>()->useGravity = false;
    crate.SetLayer(3);
  }
};

// The distance is measured from the origin and is not looked at when no hit is expected.
struct RayCase {
  const char* name;
  std::uint32_t mask;
  QueryTriggerInteraction triggers;
  float length;
  const char* expected; // nullptr = no hit
  float distance;
};

class RaycastCases : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastCases, HitsTheNearestColliderTheMaskAndTriggerRuleLetThrough) {
  Build();
  const RayCase& c = GetParam();
  RaycastHit hit;
  const bool found = physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, c.length, LayerMask{c.mask}, c.triggers);
  if (!c.expected) {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.gameObject->Name(), c.expected);
  EXPECT_NEAR(hit.distance, c.distance, 0.02f);
  // The ray starts at the origin and runs along unit +Z, so the hit point's z equals the distance,
  // and the face it meets looks back along -Z.
  EXPECT_NEAR(hit.point.z, c.distance, 0.02f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
}

constexpr float kInf = std::numeric_limits<float>::infinity();
// The wall's face is at 9 m: a ray of 8 m ends before it and one of 9.1 m just passes it. Both
// ignore triggers, as the zone at 4 m would otherwise be the hit. A mask of 1u << 2 lets through
// layer 2 alone, and 0 lets through none.
INSTANTIATE_TEST_SUITE_P(
    Masks, RaycastCases,
    ::testing::Values(
        RayCase{"everything", 0xFFFFFFFFu, QueryTriggerInteraction::Collide, kInf, "Zone", 4.0f},
        RayCase{"ignoreTriggers", 0xFFFFFFFFu, QueryTriggerInteraction::Ignore, kInf, "Wall", 9.0f},
        RayCase{"onlyTriggerLayer", 1u << 2, QueryTriggerInteraction::Collide, kInf, "Zone", 4.0f},
        RayCase{"triggerLayerIgnoringTriggers", 1u << 2, QueryTriggerInteraction::Ignore, kInf, nullptr, 0},
        RayCase{"throughTheWallToTheBody", 1u << 3, QueryTriggerInteraction::Collide, kInf, "Crate", 14.5f},
        RayCase{"tooShort", 0xFFFFFFFFu, QueryTriggerInteraction::Ignore, 8.0f, nullptr, 0},
        RayCase{"justLongEnough", 0xFFFFFFFFu, QueryTriggerInteraction::Ignore, 9.1f, "Wall", 9.0f},
        RayCase{"emptyMask", 0u, QueryTriggerInteraction::Collide, kInf, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, RaycastAllReportsEveryColliderNearestFirst) {
  Build();
  std::vector<RaycastHit> hits;
  // No trigger rule is given here, and the zone still counts as one of the three, so triggers are
  // reported by default.
  ASSERT_EQ(physics.RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}}, hits), 3);
  EXPECT_EQ(hits[0].gameObject->Name(), "Zone");
  EXPECT_EQ(hits[1].gameObject->Name(), "Wall");
  EXPECT_EQ(hits[2].gameObject->Name(), "Crate");
  EXPECT_EQ(hits[2].rigidbody, hits[2].gameObject->GetComponent<Rigidbody>());
  // The wall has no Rigidbody, so its hit carries none.
  EXPECT_EQ(hits[1].rigidbody, nullptr);
}

TEST_F(RaycastTest, SphereCastTouchesWhatTheThinRayMisses) {
  // The post spans x 0.7 to 0.9: a ray at x = 0 passes it, while a sphere of radius 0.75 overlaps
  // its near edge by 0.05. Contact comes when the centre is sqrt(0.75² - 0.7²) = 0.27 m short of
  // the face at z = 9.9, so at about 9.63 m.
  StaticBox("Post", {0.8f, 0, 10}, {0.2f, 2, 0.2f});
  RaycastHit hit;
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  ASSERT_TRUE(physics.SphereCast(Ray{{0, 0, 0}, {0, 0, 1}}, 0.75f, hit));
  EXPECT_EQ(hit.gameObject->Name(), "Post");
  EXPECT_GT(hit.distance, 9.0f);
  EXPECT_LT(hit.distance, 10.0f);
}

TEST_F(RaycastTest, OverlapSphereListsEachTouchedColliderOnce) {
  Build();
  std::vector<Collider*> found;
  // The trigger spans z 4..6, the wall 9..11.
  ASSERT_EQ(physics.OverlapSphere({0, 0, 8}, 1.5f, found), 1);
  EXPECT_EQ(found[0]->GetGameObject().Name(), "Wall");
  // A radius of 2.2 covers z 5.8 to 10.2 and reaches both boxes; 1.5 covered 6.5 to 9.5 and
  // reached just the wall.
  EXPECT_EQ(physics.OverlapSphere({0, 0, 8}, 2.2f, found), 2);
  ASSERT_EQ(physics.OverlapSphere({0, 0, 8}, 2.2f, found, LayerMask::Everything(), QueryTriggerInteraction::Ignore), 1);
  EXPECT_EQ(found[0]->GetGameObject().Name(), "Wall");
  // The vector still holds the wall from the call before. Finding the zone at index 0 shows that a
  // query replaces the contents and does not append.
  EXPECT_EQ(physics.OverlapSphere({0, 0, 8}, 2.2f, found, LayerMask{1u << 2}), 1);
  EXPECT_EQ(found[0]->GetGameObject().Name(), "Zone");
  EXPECT_EQ(physics.OverlapSphere({0, 0, 100}, 1.0f, found), 0);
}

TEST_F(RaycastTest, ChildCollidersOfABodyAreReportedAsThemselves) {
  GameObject& car = Object("Car", {0, 0, 10});
  car.AddComponent<Rigidbody>().useGravity = false;
  car.AddComponent<BoxCollider>().size = {2, 1, 4};
  GameObject& roof = Object("Roof", {0, 1, 10}, &car);
  roof.AddComponent<BoxCollider>().size = {1.5f, 0.5f, 2};
  roof.SetLayer(5);
  RaycastHit hit;
  // The car's own box ends at y = 0.5, so a ray at y = 1 passes over it and meets the roof, which
  // spans 0.75 to 1.25.
  ASSERT_TRUE(physics.Raycast({0, 1, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject, &roof);
  // The roof has no body of its own, so the hit names the one on its parent.
  EXPECT_EQ(hit.rigidbody, car.GetComponent<Rigidbody>());
  ASSERT_TRUE(physics.Raycast({0, 1, 0}, {0, 0, 1}, hit, PhysicsSystem::kInfinity, LayerMask{1u << 5}));
  EXPECT_EQ(hit.gameObject, &roof);
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, PhysicsSystem::kInfinity, LayerMask{1u}));
  EXPECT_EQ(hit.gameObject, &car);
  // The roof is filtered by its own layer 5 and the car by layer 0; nothing is on layer 4.
  EXPECT_FALSE(physics.Raycast({0, 1, 0}, {0, 0, 1}, hit, PhysicsSystem::kInfinity, LayerMask{1u << 4}));
}

TEST_F(RaycastTest, ACameraRayThroughTheScreenCentreFindsWhatIsAhead) {
  Build();
  Ray ray{{0, 0, -5}, {0, 0, 1}}; // what Camera::ScreenPointToRay gives for a camera at z = -5
  RaycastHit hit;
  ASSERT_TRUE(
      physics.Raycast(ray, hit, PhysicsSystem::kInfinity, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject->Name(), "Wall");
  // From z = -5 to the wall's face at z = 9 is 14 m. The zone lies in between and is skipped as a
  // trigger.
  EXPECT_NEAR(hit.distance, 14.0f, 0.02f);
}

struct BadInput {
  const char* name;
  glm::vec3 origin;
  glm::vec3 direction;
  float length;
};

class RefusedInput : public RaycastTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RefusedInput, IsLoggedAndFindsNothing) {
  Build();
  const BadInput& c = GetParam();
  RaycastHit hit;
  // No real hit has a negative distance, so finding -7 again proves that the refused call wrote
  // nothing.
  hit.distance = -7.0f;
  EXPECT_FALSE(physics.Raycast(c.origin, c.direction, hit, c.length));
  EXPECT_EQ(hit.distance, -7.0f); // untouched
  std::vector<RaycastHit> all;
  EXPECT_EQ(physics.RaycastAll(Ray{c.origin, c.direction}, all, c.length), 0);
  EXPECT_FALSE(physics.SphereCast(Ray{c.origin, c.direction}, 0.5f, hit, c.length));
  // One error for each of the three calls above, which also means that Build logs none.
  EXPECT_EQ(Errors(), 3);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Each case spoils one argument and keeps the others valid, so the refusal can come from that one
// alone. An infinite length is missing on purpose: it is a valid way to ask for an unlimited ray.
INSTANTIATE_TEST_SUITE_P(Boundary, RefusedInput,
                         ::testing::Values(BadInput{"nanOrigin", {kNaN, 0, 0}, {0, 0, 1}, 10},
                                           BadInput{"infiniteOrigin", {0, kInf, 0}, {0, 0, 1}, 10},
                                           BadInput{"nanDirection", {0, 0, 0}, {0, kNaN, 1}, 10},
                                           BadInput{"infiniteDirection", {0, 0, 0}, {0, 0, kInf}, 10},
                                           BadInput{"zeroDirection", {0, 0, 0}, {0, 0, 0}, 10},
                                           BadInput{"negativeLength", {0, 0, 0}, {0, 0, 1}, -1},
                                           BadInput{"nanLength", {0, 0, 0}, {0, 0, 1}, kNaN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, BadRadiiAndCentresAreRefused) {
  Build();
  RaycastHit hit;
  std::vector<Collider*> found;
  EXPECT_FALSE(physics.SphereCast(Ray{{0, 0, 0}, {0, 0, 1}}, kNaN, hit));
  EXPECT_FALSE(physics.SphereCast(Ray{{0, 0, 0}, {0, 0, 1}}, -1.0f, hit));
  EXPECT_EQ(physics.OverlapSphere({kNaN, 0, 5}, 1.0f, found), 0);
  // The zone spans z 4 to 6 around this centre, so a query that ran with the radius taken as 1
  // would find it.
  EXPECT_EQ(physics.OverlapSphere({0, 0, 5}, -1.0f, found), 0);
  EXPECT_EQ(Errors(), 4);
}

} // namespace
} // namespace tq::test
