// Trigger enter and leave, and collision enter and leave: each exactly once per overlap, on both
// sides, across deactivation, destruction, disabling, re-parenting and teleports.

#include "tests/engine/physics/PhysicsFixture.h"

namespace tq::test {
namespace {

class ContactTest : public PhysicsFixture {
protected:
  // A 4 m trigger volume at the origin and a floating ball (no gravity) at `x`.
  void Build(float x) {
    zone = &Volume("Zone", {0, 1, 0}, {4, 2, 4});
    ProbeOn(*zone, "zone");
    ball = &Object("Ball", {x, 1, 0});
    ballBody = &ball->AddComponent<Rigidbody>();
    ballBody->useGravity = false;
    ball->AddComponent<SphereCollider>().radius = 0.25f;
    ProbeOn(*ball, "ball");
  }

public:
  void DestroyNow(GameObject& o) { world.DestroyImmediate(o); }
  GameObject& Holder() { return Object("Holder", {0, 0, 0}); }

protected:
  GameObject* zone = nullptr;
  GameObject* ball = nullptr;
  Rigidbody* ballBody = nullptr;
};

TEST_F(ContactTest, EnterAndLeaveFireOnceOnBothSides) {
  Build(-5);
  ballBody->SetVelocity({5, 0, 0});
  Steps(100); // through the volume and out the far side
  EXPECT_EQ(journal, (std::vector<std::string>{"zone.TriggerEnter:Ball", "ball.TriggerEnter:Zone",
                                               "zone.TriggerExit:Ball", "ball.TriggerExit:Zone"}));
}

TEST_F(ContactTest, AnObjectRestingInsideStaysInsideWithoutRepeats) {
  Build(0);
  Steps(200);
  EXPECT_EQ(journal, (std::vector<std::string>{"zone.TriggerEnter:Ball", "ball.TriggerEnter:Zone"}));
}

struct Departure {
  const char* name;
  void (*leave)(ContactTest&, GameObject& ball);
  bool ballHearsIt; // the side that goes away hears nothing
};

class Departures : public ContactTest, public ::testing::WithParamInterface<Departure> {};

TEST_P(Departures, TellThePartnerItsLeaveAtOnceAndOnlyOnce) {
  Build(0);
  Steps(2);
  ASSERT_EQ(Count("zone.TriggerEnter:Ball"), 1);
  GetParam().leave(*this, *ball);
  EXPECT_EQ(Count("zone.TriggerExit:Ball"), 1); // before any further step
  Steps(20);
  EXPECT_EQ(Count("zone.TriggerExit:Ball"), 1);
  EXPECT_EQ(Count("zone.TriggerEnter:Ball"), 1);
  EXPECT_EQ(Count("ball.TriggerExit:Zone"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Departures,
    ::testing::Values(Departure{"deactivated", [](ContactTest&, GameObject& b) { b.SetActive(false); }, false},
                      Departure{"colliderDisabled",
                                [](ContactTest&, GameObject& b) { b.GetComponent<Collider>()->SetEnabled(false); },
                                false},
                      Departure{"destroyedImmediately", [](ContactTest& t, GameObject& b) { t.DestroyNow(b); }, false},
                      Departure{"parentDeactivated",
                                [](ContactTest& t, GameObject& b) {
                                  GameObject& parent = t.Holder();
                                  b.GetTransform().SetParent(&parent.GetTransform());
                                  parent.SetActive(false);
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, ADeferredDestroyLeavesAtTheEndOfTheFrameAndIsNeverReportedAfter) {
  Build(0);
  Steps(2);
  world.Destroy(*ball);
  EXPECT_EQ(Count("zone.TriggerExit:Ball"), 0); // still there until the frame ends
  Steps(1);
  EXPECT_EQ(Count("zone.TriggerExit:Ball"), 1);
  const size_t told = journal.size();
  Volume("Zone2", {0, 1, 0}, {4, 2, 4});
  Steps(10);
  EXPECT_EQ(journal.size(), told); // nothing about the destroyed ball, nor to it
}

TEST_F(ContactTest, ReactivatingInsideEntersAgain) {
  Build(0);
  Steps(2);
  ball->SetActive(false);
  Steps(2);
  ball->SetActive(true);
  Steps(2);
  EXPECT_EQ(Count("zone.TriggerEnter:Ball"), 2);
  EXPECT_EQ(Count("ball.TriggerEnter:Zone"), 2);
  EXPECT_EQ(Count("zone.TriggerExit:Ball"), 1);
}

TEST_F(ContactTest, ATeleportedObjectLeavesAndEntersByWhereItIs) {
  Build(0);
  Steps(2);
  ball->GetTransform().SetPosition({20, 1, 0});
  Steps(2);
  EXPECT_EQ(Count("zone.TriggerExit:Ball"), 1);
  ball->GetTransform().SetPosition({0.5f, 1, 0.5f});
  Steps(2);
  EXPECT_EQ(Count("zone.TriggerEnter:Ball"), 2);
}

TEST_F(ContactTest, AnObjectCarriedInsideTheVolumeStaysInside) {
  Build(0);
  // The volume is re-parented under a moving platform and the ball rides along with it.
  GameObject& platform = Object("Platform", {0, 1, 0});
  auto& body = platform.AddComponent<Rigidbody>();
  body.isKinematic = true;
  Steps(2);
  zone->GetTransform().SetParent(&platform.GetTransform());
  ball->GetTransform().SetParent(&platform.GetTransform());
  ball->GetComponent<Rigidbody>()->isKinematic = true;
  for (int i = 0; i < 50; ++i) {
    platform.GetTransform().SetPosition(platform.GetTransform().Position() + glm::vec3(0.2f, 0, 0));
    Steps(1);
  }
  EXPECT_NEAR(zone->GetTransform().Position().x, 10.0f, 1e-3f);
  EXPECT_EQ(Count("zone.TriggerEnter:Ball"), 1);
  EXPECT_EQ(Count("zone.TriggerExit:Ball"), 0);
  // Taken off the platform the ball stays behind and leaves.
  ball->GetTransform().SetParent(nullptr);
  for (int i = 0; i < 20; ++i) {
    platform.GetTransform().SetPosition(platform.GetTransform().Position() + glm::vec3(0.2f, 0, 0));
    Steps(1);
  }
  EXPECT_EQ(Count("zone.TriggerExit:Ball"), 1);
}

// Destroys the other side's object from inside its own enter callback.
class Destroyer : public Behaviour {
public:
  void OnTriggerEnter(Collider& other) override {
    if (other.GetGameObject().Name() == "Victim") GetWorld()->DestroyImmediate(other.GetGameObject());
  }
};

TEST_F(ContactTest, ACallbackThatDestroysTheOtherSideDoesNotBreakTheIteration) {
  Build(5);
  zone->AddComponent<Destroyer>();
  GameObject& victim = Crate("Victim", {0, 1, 0});
  victim.GetComponent<Rigidbody>()->useGravity = false;
  ProbeOn(victim, "victim");
  GameObject& other = Crate("Other", {1, 1, 1});
  other.GetComponent<Rigidbody>()->useGravity = false;
  ProbeOn(other, "other");
  Steps(5);
  EXPECT_EQ(Count("zone.TriggerEnter:Victim"), 1);
  EXPECT_EQ(Count("zone.TriggerExit:Victim"), 1);  // told as the victim left the world
  EXPECT_EQ(Count("victim.TriggerEnter:Zone"), 0); // gone before its turn
  EXPECT_EQ(Count("zone.TriggerEnter:Other"), 1);
  EXPECT_EQ(Count("other.TriggerEnter:Zone"), 1);
}

TEST_F(ContactTest, CollisionsReachBothSidesWithTheContact) {
  Ground();
  ProbeOn(*ActiveScene().Roots().front(), "ground");
  GameObject& crate = Crate("Crate", {0, 2, 0});
  auto& probe = ProbeOn(crate, "crate");
  Steps(100);
  EXPECT_EQ(Count("ground.CollisionEnter:Crate"), 1);
  EXPECT_EQ(Count("crate.CollisionEnter:Ground"), 1);
  EXPECT_EQ(probe.lastCollision.collider, ActiveScene().Roots().front()->GetComponent<Collider>());
  EXPECT_NEAR(probe.lastCollision.normal.y, 1.0f, 0.05f); // from the ground towards the crate
  EXPECT_LT(probe.lastCollision.relativeVelocity.y, -1.0f);
  EXPECT_NEAR(probe.lastCollision.point.y, 0.0f, 0.05f);
  // Lifted off, it leaves once on each side.
  crate.GetComponent<Rigidbody>()->useGravity = false;
  crate.GetTransform().SetPosition({0, 5, 0});
  Steps(3);
  EXPECT_EQ(Count("ground.CollisionExit:Crate"), 1);
  EXPECT_EQ(Count("crate.CollisionExit:Ground"), 1);
}

TEST_F(ContactTest, TheLayerMatrixKeepsLayersApart) {
  CollisionMatrix layers;
  layers.SetTouches(0, 4, false);
  physics.SetLayers(layers);
  Build(0);
  ball->SetLayer(4);
  GameObject& floor = Ground();
  floor.SetLayer(4);
  GameObject& crate = Crate("Crate", {3, 1, 3});
  Steps(50);
  EXPECT_EQ(Count("zone.TriggerEnter:Ball"), 0);
  EXPECT_LT(crate.GetTransform().Position().y, -1.0f); // fell through the floor on layer 4
}

} // namespace
} // namespace tq::test

namespace tq::test {
namespace {

TEST_F(ContactTest, LeavesComeBeforeEntersWithinAStep) {
  Build(0);
  GameObject& next = Volume("Next", {20, 1, 0}, {4, 2, 4});
  ProbeOn(next, "next");
  Steps(2);
  journal.clear();
  ball->GetTransform().SetPosition({20, 1, 0}); // out of one volume and into the other at once
  Steps(1);
  // In each pair the collider that joined the world first hears first: the zone before the
  // ball, the ball before the newer volume.
  EXPECT_EQ(journal, (std::vector<std::string>{"zone.TriggerExit:Ball", "ball.TriggerExit:Zone",
                                               "ball.TriggerEnter:Next", "next.TriggerEnter:Ball"}));
}

} // namespace
} // namespace tq::test
