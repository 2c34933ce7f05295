/*
 * Checks how a Transform combines its local position, rotation and scale with those of its
 * parents, and what reparenting does to them. The tests build small hierarchies in the fixture's
 * active scene, change local or world values, and compare the derived world values within a
 * tolerance. Further cases cover refused cycles, inherited inactivity, direction and point
 * conversion, Euler angle conversion, aiming and sibling order.
 */
#include "engine/core/Transform.h"

#include "tests/support/WorldFixture.h"

#include <glm/gtc/epsilon.hpp>

using namespace tq;

namespace {

class TransformTest : public tq::test::WorldFixture {};

// Compares each component within 1e-4, since results that pass through quaternions and sines are
// rarely exact.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
      << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

TEST_F(TransformTest, WorldPlacementComposesDownTheHierarchy) {
  GameObject& parent = ActiveScene().CreateObject("P");
  GameObject& child = Scene::CreateChild(parent, "C");
  parent.GetTransform().SetLocalPosition({1, 0, 0});
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  child.GetTransform().SetLocalPosition({0, 0, 1});
  // The child's offset (0,0,1) is scaled by 2 to (0,0,2), turned by the 90 degree yaw to (2,0,0),
  // then moved by the parent's (1,0,0), giving (3,0,0).
  ExpectNear(child.GetTransform().Position(), {3, 0, 0});
  ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
  ExpectNear(child.GetTransform().Right(), {0, 0, -1});
  ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});
  parent.GetTransform().SetLocalPosition({0, 5, 0}); // children follow a moved parent
  ExpectNear(child.GetTransform().Position(), {2, 5, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementOrLocalValuesAsAsked) {
  GameObject& a = ActiveScene().CreateObject("A");
  GameObject& b = ActiveScene().CreateObject("B");
  a.GetTransform().SetPosition({10, 0, 0});
  b.GetTransform().SetPosition({1, 2, 3});
  // With true the world position stays and the local one is worked out again: 1 - 10 = -9 on x. As
  // a child, b also leaves the scene's root list.
  b.GetTransform().SetParent(&a.GetTransform(), true);
  ExpectNear(b.GetTransform().Position(), {1, 2, 3});
  ExpectNear(b.GetTransform().LocalPosition(), {-9, 2, 3});
  EXPECT_EQ(ActiveScene().Roots().size(), 1u);

  GameObject& c = ActiveScene().CreateObject("C");
  c.GetTransform().SetLocalPosition({1, 0, 0});
  // With false the local values stay and the world position moves instead: 10 + 1 = 11.
  c.GetTransform().SetParent(&a.GetTransform(), false);
  ExpectNear(c.GetTransform().Position(), {11, 0, 0});
  EXPECT_EQ(a.GetTransform().ChildCount(), 2);
  EXPECT_EQ(&a.GetTransform().GetChild(1), &c.GetTransform());

  // A null parent makes c a scene root again, so the roots are a and c while b stays under a.
  c.GetTransform().SetParent(nullptr, true);
  ExpectNear(c.GetTransform().Position(), {11, 0, 0});
  EXPECT_EQ(ActiveScene().Roots().size(), 2u);
}

TEST_F(TransformTest, ParentingUnderADescendantIsRefused) {
  GameObject& a = ActiveScene().CreateObject("A");
  GameObject& b = Scene::CreateChild(a, "B");
  // Accepting this would make a and b each other's parent, a loop that no walk up the hierarchy
  // could leave. Both existing links have to survive the refused call.
  a.GetTransform().SetParent(&b.GetTransform());
  EXPECT_EQ(b.Parent(), &a);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "descendant"));
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
  GameObject& hidden = ActiveScene().CreateObject("Hidden");
  hidden.SetActive(false);
  GameObject& o = ActiveScene().CreateObject("O");
  o.GetTransform().SetParent(&hidden.GetTransform());
  EXPECT_FALSE(o.ActiveInHierarchy());
}

TEST_F(TransformTest, DirectionsTransformBothWaysWithoutTranslationOrScale) {
  GameObject& o = ActiveScene().CreateObject("O");
  o.GetTransform().SetPosition({5, 5, 5});
  o.GetTransform().SetLocalScale({3, 3, 3});
  o.GetTransform().SetEulerAngles({0, 180, 0});
  // The position of 5 and scale of 3 would be visible in the result if either leaked into a
  // direction; only the half turn may act, flipping z.
  ExpectNear(o.GetTransform().TransformDirection({0, 0, 1}), {0, 0, -1});
  ExpectNear(o.GetTransform().InverseTransformDirection({0, 0, -1}), {0, 0, 1});
  ExpectNear(o.GetTransform().InverseTransformPoint(o.GetTransform().TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  // The comparison is on the angles themselves, so 270 and 350 must come back as such and not as
  // the equivalent -90 and -10.
  for (const glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(45, 0, 350)}) {
    const glm::vec3 back = EulerFromQuat(QuatFromEuler(e));
    ExpectNear(back, e);
  }
}

TEST_F(TransformTest, LookAtTurnsForwardTowardsTheTarget) {
  GameObject& o = ActiveScene().CreateObject("O");
  o.GetTransform().LookAt({0, 0, -5});
  ExpectNear(o.GetTransform().Forward(), {0, 0, -1});
  // Starts from the rotation the first LookAt left, so the result must depend on the target alone
  // and not on the earlier facing.
  o.GetTransform().LookAt({3, 0, 0});
  ExpectNear(o.GetTransform().Forward(), {1, 0, 0});
}

TEST_F(TransformTest, SiblingOrderCanBeChanged) {
  GameObject& p = ActiveScene().CreateObject("P");
  GameObject& a = Scene::CreateChild(p, "A");
  Scene::CreateChild(p, "B");
  // A starts at index 0; moving it to 1 shifts B down to 0, and both the parent's list and A's own
  // index must agree.
  a.GetTransform().SetSiblingIndex(1);
  EXPECT_EQ(p.Children()[1].get(), &a);
  EXPECT_EQ(a.GetTransform().SiblingIndex(), 1);
}

} // namespace
