// The --dump document of a small scene: every object depth first with its path, flags, world
// placement and components.

#include "engine/app/WorldDump.h"

#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTypes.h"
#include "tests/support/WorldFixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace tq::test {
namespace {

// Lamp has a child and Floor comes after it, so a depth first listing (Lamp, Bulb, Floor) differs
// from one by level (Lamp, Floor, Bulb). The light and the bulb are switched off in different
// ways, one as a component and one as an object.
class WorldDumpTest : public WorldFixture {
protected:
  WorldDumpTest() {
    RegisterRenderTypes();
    auto scene = std::make_unique<Scene>("Small");
    GameObject& lamp = scene->CreateObject("Lamp");
    lamp.SetTag("Prop");
    lamp.SetLayer(5);
    lamp.GetTransform().SetPosition({1, 2, 3});
    lamp.GetTransform().SetLocalScale({2, 2, 2});
    lamp.AddComponent<Light>().SetEnabled(false);
    GameObject& bulb = Scene::CreateChild(lamp, "Bulb");
    // Under Lamp, at height 2 with scale 2, this local height of 1 becomes 2 + 2 × 1 = 4 in the
    // world, so a dump of local positions would be noticed.
    bulb.GetTransform().SetLocalPosition({0, 1, 0});
    bulb.GetTransform().SetLocalEulerAngles({0, 90, 0});
    bulb.SetActive(false);
    scene->CreateObject("Floor");
    world.RunScene(std::move(scene));
  }
};

TEST_F(WorldDumpTest, ListsEveryObjectDepthFirstWithWorldPlacement) {
  Step(1);
  const nlohmann::json doc = WorldDump::Build(world);
  ASSERT_EQ(doc["scenes"].size(), 1u);
  EXPECT_EQ(doc["scenes"][0]["name"], "Small");
  const auto& objects = doc["scenes"][0]["objects"];
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["path"], "Lamp");
  EXPECT_EQ(objects[1]["path"], "Lamp/Bulb");
  EXPECT_EQ(objects[2]["path"], "Floor");

  const auto& lamp = objects[0];
  EXPECT_EQ(lamp["tag"], "Prop");
  EXPECT_EQ(lamp["layer"], 5);
  EXPECT_EQ(lamp["position"], nlohmann::json::array({1.0, 2.0, 3.0}));
  EXPECT_EQ(lamp["scale"], nlohmann::json::array({2.0, 2.0, 2.0}));
  // The Transform counts as a component and comes first, so one added Light makes two entries.
  ASSERT_EQ(lamp["components"].size(), 2u);
  EXPECT_EQ(lamp["components"][0]["type"], "Transform");
  EXPECT_EQ(lamp["components"][0]["enabled"], true);
  EXPECT_EQ(lamp["components"][1]["type"], "Light");
  EXPECT_EQ(lamp["components"][1]["enabled"], false);

  const auto& bulb = objects[1];
  EXPECT_EQ(bulb["activeSelf"], false);
  EXPECT_EQ(bulb["activeInHierarchy"], false);
  EXPECT_NEAR(bulb["position"][1].get<float>(), 4.0f, 1e-5f); // 1 m up under a parent scaled 2x
  // Lamp is not rotated, so the bulb's world angle equals its local 90 degrees. The tolerance
  // allows for the conversion from a rotation back to angles.
  EXPECT_NEAR(bulb["rotation"][1].get<float>(), 90.0f, 1e-3f);
  EXPECT_EQ(objects[2]["activeInHierarchy"], true);
}

TEST_F(WorldDumpTest, WritesTheDocumentToAFile) {
  TempFolder folder;
  const auto file = folder.Path() / "dump.json";
  ASSERT_TRUE(WorldDump::Write(world, file));
  std::ifstream in(file);
  const auto doc = nlohmann::json::parse(in);
  EXPECT_EQ(doc["scenes"][0]["objects"].size(), 3u);
  // The folder "missing" does not exist: Write reports failure by returning false and does not
  // create it.
  EXPECT_FALSE(WorldDump::Write(world, folder.Path() / "missing" / "dump.json"));
}

} // namespace
} // namespace tq::test
