// The collider shapes (box, sphere, capsule, concave and convex meshes) and the physics
// components read from a scene file.

#include "engine/io/SceneLoader.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTypes.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <nlohmann/json.hpp>

namespace tq::test {
namespace {

class ColliderShapesTest : public PhysicsFixture {
protected:
  // The scene test names its components by type in JSON, so the types must be registered before a
  // scene is loaded.
  ColliderShapesTest() {
    RegisterRenderTypes();
    RegisterPhysicsTypes();
  }
  // Height of the first surface under (x, z), or NaN.
  float SurfaceAt(float x, float z) {
    // The ray starts at height 20 and points down, so it finds the topmost surface below that
    // height.
    RaycastHit hit;
    return physics.Raycast({x, 20, z}, {0, -1, 0}, hit) ? hit.point.y : std::nanf("");
  }
};

TEST_F(ColliderShapesTest, ASphereAndACapsuleHaveTheirRoundTops) {
  GameObject& ball = Object("Ball", {0, 1, 0});
  ball.AddComponent<SphereCollider>().radius = 0.5f;
  GameObject& pill = Object("Pill", {5, 0, 0});
  auto& capsule = pill.AddComponent<CapsuleCollider>();
  capsule.radius = 0.3f;
  capsule.height = 2.0f;
  // The height includes both round ends, so the capsule spans 0 to 2 and the centre of its upper
  // cap lies at 2 - 0.3 = 1.7.
  capsule.center = {0, 1, 0};
  EXPECT_NEAR(SurfaceAt(0, 0), 1.5f, 0.01f);
  // At 0.3 from the axis the sphere rises sqrt(0.25 - 0.09) = 0.4 above its centre, which gives
  // 1.4.
  EXPECT_NEAR(SurfaceAt(0.3f, 0), 1.0f + std::sqrt(0.25f - 0.09f), 0.01f);
  EXPECT_NEAR(SurfaceAt(5, 0), 2.0f, 0.01f);
  EXPECT_NEAR(SurfaceAt(5.25f, 0), 1.7f + std::sqrt(0.09f - 0.0625f), 0.01f);
  capsule.direction = 0; // lying along X now
  // The step lets the changed direction reach the physics shape before the next rays.
  Step(1);
  // Lying down, the axis is at height 1 and the straight part runs from x = 4.3 to 5.7. At 5.5 the
  // top is therefore 1 + 0.3. At 5.9 the ray is 0.2 past the cap centre and hits at about 1.22.
  EXPECT_NEAR(SurfaceAt(5.5f, 0), 1.3f, 0.01f);                            // on the straight part
  EXPECT_NEAR(SurfaceAt(5.9f, 0), 1.0f + std::sqrt(0.09f - 0.04f), 0.01f); // over the round end
}

TEST_F(ColliderShapesTest, AStaticMeshCollidesWithItsTrianglesAndABodyWithItsHull) {
  // A wedge: 4 m long, rising from 0 to 2 m along +X.
  GameObject& wedge = Object("Wedge", {0, 0, 0});
  auto& filter = wedge.AddComponent<MeshFilter>();
  ShapeRecipe ramp;
  ramp.shape = ShapeKind::Extrude;
  // The slope follows y = (x + 2) / 2, which gives the 1.0 at x = 0 and the 1.5 at x = 1 checked
  // below.
  ramp.points = {{-2, 0}, {2, 0}, {2, 2}};
  ramp.depth = 2;
  filter.shapes = {ramp};
  // The collider is given no mesh of its own here; the shape comes from the MeshFilter on the same
  // object.
  wedge.AddComponent<MeshCollider>();
  EXPECT_NEAR(SurfaceAt(0, 0), 1.0f, 0.02f); // half way up the slope
  EXPECT_NEAR(SurfaceAt(1, 0), 1.5f, 0.02f);
  EXPECT_TRUE(std::isnan(SurfaceAt(0, 3))); // beside it

  // A dynamic barrel (a cylinder mesh, convex) lands on the ground and stands on its end.
  Ground();
  GameObject& barrel = Object("Barrel", {8, 2, 0});
  ShapeRecipe drum;
  drum.shape = ShapeKind::Cylinder;
  drum.radius = 0.4f;
  drum.height = 1.0f;
  barrel.AddComponent<MeshFilter>().shapes = {drum};
  barrel.AddComponent<MeshCollider>().convex = true;
  barrel.AddComponent<Rigidbody>().mass = 40.0f;
  Steps(150);
  // The origin is at the middle of the drum, so standing on its end puts it half of the 1 m height
  // above the ground. Lying on its side it would rest at the radius, 0.4, outside the tolerance.
  EXPECT_NEAR(barrel.GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_GT(barrel.GetTransform().Up().y, 0.99f);
}

TEST_F(ColliderShapesTest, ScenesConfigureBodiesCollidersAndConstraintsByName) {
  const auto doc = nlohmann::json::parse(R"({ "name": "Snippet", "objects": [
    { "name": "Crate", "position": [0, 3, 0], "layer": 12,
      "components": [
        { "type": "Rigidbody", "mass": 25, "useGravity": false, "constraints": ["FreezeRotation", "FreezePositionX"],
          "interpolation": "Interpolate" },
        { "type": "BoxCollider", "size": [0.8, 0.8, 0.8], "isTrigger": true, "center": [0, 0.4, 0],
          "material": { "friction": 0.2, "bounciness": 0.5 } } ] } ] })");
  auto scene = SceneLoader::Load(doc, "snippet.json", "Snippet", -1);
  ASSERT_TRUE(scene) << scene.ErrorMessage();
  // The scene is moved into the world, so the crate is looked up through the world from here on.
  world.RunScene(std::move(scene.Value()));
  GameObject* crate = world.Find("Crate");
  ASSERT_NE(crate, nullptr);
  const auto& body = *crate->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(body.mass, 25.0f);
  EXPECT_FALSE(body.useGravity);
  // The names in the JSON array are combined into one set of flags.
  EXPECT_EQ(body.constraints, RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX);
  EXPECT_EQ(body.interpolation, RigidbodyInterpolation::Interpolate);
  const auto& box = *crate->GetComponent<BoxCollider>();
  EXPECT_TRUE(box.isTrigger);
  EXPECT_FLOAT_EQ(box.material.bounciness, 0.5f);

  const auto bad = nlohmann::json::parse(R"({ "name": "Bad", "objects": [
    { "name": "Crate", "components": [ { "type": "Rigidbody", "constraints": ["FreezeEverything"] } ] } ] })");
  auto refused = SceneLoader::Load(bad, "bad.json", "Bad", -1);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.ErrorMessage().find("bad.json"), std::string::npos) << refused.ErrorMessage();
  // The error must name the file and the JSON path down to the array element, here the first
  // constraint of the first component, so that an author can find the bad value.
  EXPECT_NE(refused.ErrorMessage().find("/objects/0/components/0/constraints/0"), std::string::npos)
      << refused.ErrorMessage();
}

} // namespace
} // namespace tq::test
