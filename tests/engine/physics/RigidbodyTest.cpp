// Bodies under gravity, forces in every mode, frozen axes, kinematic bodies, sleeping, and the
// two-way coupling between bodies and their Transforms.

#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace tq::test {
namespace {

// Steps bodies through a headless world and compares their velocities and Transforms with what
// simple mechanics predicts. A test builds its objects with the fixture's helpers, sets the body
// up, advances time and reads the result back from the body, the Transform or a ray cast. Steps(n)
// runs n frames of exactly one fixed step of 0.02 s. The interpolation tests call Step with
// shorter frames instead, so that drawn and simulated poses differ.
class RigidbodyTest : public PhysicsFixture {};

TEST_F(RigidbodyTest, AFallingBoxLandsOnTheGroundAndComesToRest) {
  Ground();
  GameObject& crate = Crate("Crate", {0, 3, 0});
  auto& body = *crate.GetComponent<Rigidbody>();
  Steps(10);
  EXPECT_LT(crate.GetTransform().Position().y, 3.0f);
  EXPECT_LT(body.Velocity().y, -1.0f);
  Steps(290);
  // Half of the 1 m box above a ground whose top is at y = 0.
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(body.Velocity()), 0.0f, 0.05f);
  EXPECT_TRUE(body.IsSleeping());
}

// More resting contacts than the contact pools hold: the rest come from the heap and hold too.
TEST_F(RigidbodyTest, MoreCratesRestingAtOnceThanTheContactPoolsHoldAllLand) {
  Ground();
  std::vector<GameObject*> crates; // 576 crate-ground contacts against pools of 512
  // Crates 1.5 m apart leave gaps of 0.5 m, so they touch the ground and not each other. The outer
  // edges lie at 17.25 + 0.5 = 17.75 m, inside the slab's 20 m.
  for (int x = 0; x < 24; ++x)
    for (int z = 0; z < 24; ++z)
      crates.push_back(
          &Crate("Crate", {-17.25f + 1.5f * static_cast<float>(x), 1.0f, -17.25f + 1.5f * static_cast<float>(z)}));
  Steps(150);
  int resting = 0;
  for (GameObject* crate : crates) resting += std::abs(crate->GetTransform().Position().y - 0.5f) < 0.05f;
  EXPECT_EQ(resting, static_cast<int>(crates.size()));
}

TEST_F(RigidbodyTest, ForceModesScaleByMassAndTimeAsDocumented) {
  struct Case {
    ForceMode mode;
    float expectedSpeed; // after one fixed step of 0.02 s, 10 kg body, 100 units pushed
  };
  // Force is divided by the mass and multiplied by the step, giving 0.2 m/s. Acceleration leaves
  // out the mass (2 m/s), Impulse the time (10 m/s), and VelocityChange both (100 m/s).
  const Case cases[] = {{ForceMode::Force, 100.0f / 10.0f * 0.02f},
                        {ForceMode::Acceleration, 100.0f * 0.02f},
                        {ForceMode::Impulse, 100.0f / 10.0f},
                        {ForceMode::VelocityChange, 100.0f}};
  for (const Case& c : cases) {
    GameObject& o = Crate("Crate", {0, 10, 0}, 10.0f);
    auto& body = *o.GetComponent<Rigidbody>();
    body.useGravity = false;
    Steps(1); // joins the world
    body.AddForce({100, 0, 0}, c.mode);
    Steps(1);
    // The tolerance is 1% of the expected speed, because the speeds range from 0.2 to 100.
    EXPECT_NEAR(body.Velocity().x, c.expectedSpeed, c.expectedSpeed * 0.01f) << static_cast<int>(c.mode);
    // The next case spawns its crate in the same place, so this one must be gone at once or the
    // two would overlap.
    world.DestroyImmediate(o);
  }
}

TEST_F(RigidbodyTest, FrozenAxesHoldUnderForceAndTorque) {
  GameObject& o = Crate("Crate", {1, 5, 2});
  auto& body = *o.GetComponent<Rigidbody>();
  body.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionZ |
                     RigidbodyConstraints::FreezeRotation;
  for (int i = 0; i < 50; ++i) {
    body.AddForce({200, 300, -400});
    body.AddTorque({50, 60, 70});
    Steps(1);
  }
  const glm::vec3 p = o.GetTransform().Position();
  EXPECT_GT(p.x, 2.0f); // the free axis moved
  EXPECT_FLOAT_EQ(p.y, 5.0f);
  EXPECT_FLOAT_EQ(p.z, 2.0f);
  const glm::quat r = o.GetTransform().Rotation();
  // A w of 1 means no rotation. The sign is dropped because q and -q are the same rotation.
  EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(body.Velocity().y, 0.0f);
  body.SetVelocity({0, 10, 10});
  // Read without a step in between: the frozen part of the velocity is removed when it is set, not
  // later by the solver.
  EXPECT_FLOAT_EQ(body.Velocity().y, 0.0f);
}

TEST_F(RigidbodyTest, WithoutGravityABodyKeepsItsVelocityAndDragSlowsIt) {
  GameObject& a = Crate("Free", {0, 5, 0});
  GameObject& b = Crate("Dragged", {0, 5, 5});
  auto& free = *a.GetComponent<Rigidbody>();
  auto& dragged = *b.GetComponent<Rigidbody>();
  free.useGravity = dragged.useGravity = false;
  dragged.drag = 1.0f;
  free.SetVelocity({3, 0, 0});
  dragged.SetVelocity({3, 0, 0});
  Steps(50); // one second
  EXPECT_NEAR(free.Velocity().x, 3.0f, 1e-3f);
  EXPECT_NEAR(free.Velocity().y, 0.0f, 1e-4f);
  // The tolerance is just above the 0.06 m that one step covers at 3 m/s.
  EXPECT_NEAR(a.GetTransform().Position().x, 3.0f, 0.07f);
  // A drag of 1 for one second leaves 3/e = 1.10 m/s. Damping applied step by step, such as 0.98
  // fifty times, gives 1.09 and fits the tolerance.
  EXPECT_NEAR(dragged.Velocity().x, 3.0f * std::exp(-1.0f), 0.1f);
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsTheBody) {
  Ground();
  GameObject& crate = Crate("Crate", {0, 0.5f, 0});
  Steps(20);
  crate.GetTransform().SetPosition({5, 4, 0});
  Steps(1);
  const glm::vec3 p = crate.GetTransform().Position();
  EXPECT_NEAR(p.x, 5.0f, 1e-3f);
  EXPECT_GT(p.y, 3.9f);
  // The body must agree with the Transform, or the next step would write the old pose back over
  // the teleport.
  EXPECT_NEAR(crate.GetComponent<Rigidbody>()->Position().x, 5.0f, 1e-3f);
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  GameObject& pusher = Object("Pusher", {-3, 0.5f, 0});
  auto& kinematic = pusher.AddComponent<Rigidbody>();
  kinematic.isKinematic = true;
  pusher.AddComponent<BoxCollider>();
  Ground();
  GameObject& crate = Crate("Crate", {0, 0.5f, 0});
  Steps(5);
  for (int i = 0; i < 100; ++i) {
    // Each target is built from the current Transform, so the pusher covers the full distance only
    // if its Transform follows in every step: -3 + 100 × 0.05 = 2.
    kinematic.MovePosition(pusher.GetTransform().Position() + glm::vec3(0.05f, 0, 0));
    Steps(1);
  }
  EXPECT_NEAR(pusher.GetTransform().Position().x, 2.0f, 0.05f);
  EXPECT_NEAR(pusher.GetTransform().Position().y, 0.5f, 1e-4f); // no gravity on it
  // The pusher's front face ends at x = 2.5. A crate with its centre beyond that was pushed ahead
  // and not passed through.
  EXPECT_GT(crate.GetTransform().Position().x, 2.5f);
}

TEST_F(RigidbodyTest, ColliderScaleAndCentreFollowTheObject) {
  GameObject& slab = StaticBox("Slab", {0, 0, 0}, {1, 1, 1});
  slab.GetTransform().SetLocalScale({4, 1, 4});
  slab.GetComponent<BoxCollider>()->center = {0, 0.5f, 0}; // top face at 1 m
  RaycastHit hit;
  // The unscaled box reaches just 0.5 m from its centre. The ray at 1.8 hits because the scale of
  // 4 widens it to 2 m.
  ASSERT_TRUE(physics.Raycast({1.8f, 5, 1.8f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);
  slab.GetTransform().SetPosition({0, 2, 0});
  Step(1); // queries see a moved Transform from the next frame on
  ASSERT_TRUE(physics.Raycast({1.8f, 5, 1.8f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 3.0f, 0.02f);
}

TEST_F(RigidbodyTest, ACollidersMovesWithTheBodyItIsReparentedUnder) {
  GameObject& body = Object("Body", {0, 10, 0});
  body.AddComponent<Rigidbody>().useGravity = false;
  GameObject& part = StaticBox("Part", {5, 10, 0}, {1, 1, 1});
  Steps(1);
  EXPECT_EQ(part.GetComponent<Collider>()->AttachedRigidbody(), nullptr);
  part.GetTransform().SetParent(&body.GetTransform());
  body.GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
  Steps(50);
  EXPECT_EQ(part.GetComponent<Collider>()->AttachedRigidbody(), body.GetComponent<Rigidbody>());
  RaycastHit hit;
  // One second at 5 m/s carries the body to z = 5, and the part keeps its offset of 5 m in x, so
  // it is looked for at (5, 10, 5).
  ASSERT_TRUE(physics.Raycast({5, 20, 5}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject, &part);
  EXPECT_EQ(hit.rigidbody, body.GetComponent<Rigidbody>());
}

TEST_F(RigidbodyTest, InterpolationDrawsBetweenTheLastTwoSteps) {
  GameObject& o = Crate("Crate", {0, 0, 0});
  auto& body = *o.GetComponent<Rigidbody>();
  body.useGravity = false;
  body.interpolation = RigidbodyInterpolation::Interpolate;
  body.SetVelocity({1, 0, 0});
  Steps(3);
  for (int frame = 0; frame < 6; ++frame) {
    Step(1, 0.007f); // frames shorter than a fixed step
    // The share of a step that has been accumulated but not simulated. With 0.007 s left over,
    // alpha is 0.35 and the crate is drawn 0.65 × 0.02 = 0.013 m behind the body.
    const float alpha = static_cast<float>(world.GetClock().fixedAccumulator / Time::kFixedDeltaTime);
    const float simulated = body.Position().x;
    // Drawn a fraction alpha of the way from the previous step's pose (0.02 m behind) to this one.
    EXPECT_NEAR(o.GetTransform().Position().x, simulated - (1.0f - alpha) * 0.02f, 1e-4f) << frame;
  }
  const float before = body.Position().x;
  Steps(5);
  // The six short frames add up to 0.042 s and leave about 0.002 s over, so the five frames here
  // run five steps of 0.02 m each.
  EXPECT_NEAR(body.Position().x, before + 0.1f, 1e-4f); // the simulation never took the drawn pose
}

TEST_F(RigidbodyTest, DisablingABodyLeavesItsCollidersStatic) {
  GameObject& crate = Crate("Crate", {0, 5, 0});
  Steps(10);
  const float y = crate.GetTransform().Position().y;
  crate.GetComponent<Rigidbody>()->SetEnabled(false);
  Steps(20);
  EXPECT_FLOAT_EQ(crate.GetTransform().Position().y, y);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 20, 0}, {0, -1, 0}, hit));
  // The collider is still found by the ray, but it no longer counts as part of a body.
  EXPECT_EQ(hit.rigidbody, nullptr);
  crate.GetComponent<Rigidbody>()->SetEnabled(true);
  Steps(10);
  EXPECT_LT(crate.GetTransform().Position().y, y - 0.1f);
}

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

TEST_F(RigidbodyTest, ALowCentreOfMassKeepsATallBodyUpright) {
  Ground();
  auto tall = [&](const char* name, float x, float comY) {
    GameObject& o = Object(name, {x, 1.5f, 0});
    auto& body = o.AddComponent<Rigidbody>();
    body.mass = 10.0f;
    o.AddComponent<BoxCollider>().size = {0.5f, 3, 0.5f};
    Steps(1);
    body.centerOfMass = {0, comY, 0}; // changed after the body joined the world
    // Tilted by 20 degrees, a body tips over once its centre of mass passes the lower edge. With
    // the centre 1.5 m above the base that happens at atan(0.25 / 1.5) = 9.5 degrees, so the plain
    // one falls. At 0.1 m above the base it takes 68 degrees, so the weighted one swings back.
    o.GetTransform().SetRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1)));
    return &o;
  };
  GameObject* plain = tall("Plain", 0, 0);
  GameObject* weighted = tall("Weighted", 5, -1.4f);
  Steps(200);
  // Up().y is the cosine of the tilt: below 0.5 is more than 60 degrees, above 0.99 is less than
  // about 8.
  EXPECT_LT(plain->GetTransform().Up().y, 0.5f);     // toppled
  EXPECT_GT(weighted->GetTransform().Up().y, 0.99f); // rocked back upright
}

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

TEST_F(RigidbodyTest, TorqueModesTurnByImpulseOrStraightToASpinRate) {
  GameObject& a = Crate("Impulse", {0, 10, 0}, 12.0f);
  GameObject& b = Crate("VelocityChange", {5, 10, 0}, 12.0f);
  for (GameObject* o : {&a, &b}) o->GetComponent<Rigidbody>()->useGravity = false;
  Steps(1);
  // A 1 m cube of 12 kg has a moment of inertia of 12 / 6 = 2 kg m² about each axis.
  a.GetComponent<Rigidbody>()->AddTorque({0, 4, 0}, ForceMode::Impulse);
  b.GetComponent<Rigidbody>()->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
  // Both spin rates are read before any step, so these modes act at once. The impulse is divided
  // by the inertia, 4 / 2 = 2 rad/s, while the velocity change is taken as it is.
  EXPECT_NEAR(a.GetComponent<Rigidbody>()->AngularVelocity().y, 2.0f, 0.1f);
  EXPECT_NEAR(b.GetComponent<Rigidbody>()->AngularVelocity().y, 3.0f, 1e-3f);
  Steps(25);
  // 3 rad/s for 0.52 s is 1.56 rad, about 89 degrees. The 25 steps alone make 86, which the
  // tolerance of 5 covers.
  EXPECT_NEAR(glm::degrees(glm::angle(b.GetTransform().Rotation())), glm::degrees(3.0f * 0.52f), 5.0f);
}

} // namespace
TEST_F(RigidbodyTest, AnInterpolatingBodyTurnedByCodeEveryFrameStillMovesEvenly) {
  GameObject& o = Crate("Walker", {0, 0, 0});
  auto& body = *o.GetComponent<Rigidbody>();
  body.useGravity = false;
  body.constraints = RigidbodyConstraints::FreezeRotation;
  body.interpolation = RigidbodyInterpolation::Interpolate;
  body.SetVelocity({1, 0, 0});
  Steps(3);
  float last = o.GetTransform().Position().x;
  for (int frame = 0; frame < 12; ++frame) {
    Step(1, 1.0f / 60.0f); // frames shorter than a fixed step: some frames have no step
    const float drawn = o.GetTransform().Position().x;
    // At 1 m/s each frame should draw 0.0167 m of movement. If turning the Transform also fed its
    // drawn position back into the body, the distance would vary from frame to frame.
    EXPECT_NEAR(drawn - last, 1.0f / 60.0f, 2e-3f) << frame;
    last = drawn;
    // Code turns it a little every frame, as a character controller does.
    o.GetTransform().SetRotation(o.GetTransform().Rotation() * glm::angleAxis(0.01f, glm::vec3(0, 1, 0)));
  }
  // Twelve turns of 0.01 rad. The tolerance is just over one turn, and frozen rotation keeps the
  // physics from adding any.
  EXPECT_NEAR(glm::angle(o.GetTransform().Rotation()), 0.12f, 0.011f) << "the turns are kept";
}

TEST_F(RigidbodyTest, AVelocityAlongAnAxisFreedInTheSameFrameIsKept) {
  GameObject& o = Crate("Jumper", {0, 0, 0});
  auto& body = *o.GetComponent<Rigidbody>();
  body.useGravity = false;
  body.constraints = RigidbodyConstraints::FreezePositionY;
  // The body must first be simulated with Y frozen, so that the change below meets a constraint
  // already in force.
  Steps(2);
  body.constraints = RigidbodyConstraints::None;
  // No step runs between freeing the axis and this call, so the velocity must be checked against
  // the new constraints and not those of the last step.
  body.SetVelocity({0, 5, 0});
  Steps(1);
  EXPECT_NEAR(body.Velocity().y, 5.0f, 1e-4f);
  // One step at 5 m/s lifts it by 0.1 m.
  EXPECT_GT(o.GetTransform().Position().y, 0.05f);
  body.constraints = RigidbodyConstraints::FreezePositionY;
  body.SetVelocity({0, 5, 0});
  EXPECT_EQ(body.Velocity().y, 0.0f) << "a frozen axis stays 0";
}

} // namespace tq::test
