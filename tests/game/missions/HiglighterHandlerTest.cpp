/*
 * Covers how Highlight sets the `_Highlighted` float on the materials of its object's renderer: 1
 * for on, 0 for off, in each of the three slots. The fixture hands the same three shared materials
 * to every renderer it makes, and Glow reads back through GetMaterials, which gives the renderer's
 * own instances. Comparing the two sides shows whether a change stayed on one object or leaked
 * into the shared asset.
 */
#include "game/missions/HiglighterHandler.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/LevelFixture.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace game_test {
namespace {

class HiglighterHandlerTest : public LevelFixture {
protected:
  HiglighterHandlerTest() {
    for (auto& m : shared) m = std::make_shared<tq::Material>("Lit");
  }
  tq::MeshRenderer& AddRenderer(const std::string& name) {
    auto& r = NewSceneObject<tq::MeshRenderer>(name);
    // Screw and neighbour get the very same materials, so a write to a shared one would show up on
    // both.
    for (size_t i = 0; i < shared.size(); ++i) r.SetSharedMaterial(i, shared[i]);
    return r;
  }
  // `at` throws for a missing slot, so a renderer with too few materials fails the test.
  static float Glow(tq::MeshRenderer& r, size_t slot) { return r.GetMaterials().at(slot)->GetFloat("_Highlighted"); }

  std::array<std::shared_ptr<tq::Material>, 3> shared;
};

TEST_F(HiglighterHandlerTest, HighlightBeforeStartTakesTheRendererOnTheSpot) {
  tq::MeshRenderer& screw = AddRenderer("Screw");
  auto& h = screw.GetGameObject().AddComponent<HiglighterHandler>();
  RunLevel(); // no frame yet: Start has not run
  h.Highlight(true);
  for (size_t slot = 0; slot < 3; ++slot) EXPECT_EQ(Glow(screw, slot), 1.0f) << slot;
}

TEST_F(HiglighterHandlerTest, HighlightOffClearsEveryMaterial) {
  tq::MeshRenderer& screw = AddRenderer("Screw");
  auto& h = screw.GetGameObject().AddComponent<HiglighterHandler>();
  RunLevel();
  Step();
  // Switched on first, so the zeros below come from clearing and not from the default value.
  h.Highlight(true);
  h.Highlight(false);
  for (size_t slot = 0; slot < 3; ++slot) EXPECT_EQ(Glow(screw, slot), 0.0f) << slot;
}

TEST_F(HiglighterHandlerTest, OnlyTheRenderersOwnInstancesChange) {
  tq::MeshRenderer& screw = AddRenderer("Screw");
  tq::MeshRenderer& neighbour = AddRenderer("OtherScrew");
  auto& h = screw.GetGameObject().AddComponent<HiglighterHandler>();
  RunLevel();
  Step();
  h.Highlight(true);
  for (const auto& m : shared) EXPECT_EQ(m->GetFloat("_Highlighted"), 0.0f) << "the asset is untouched";
  EXPECT_EQ(Glow(neighbour, 0), 0.0f);
  EXPECT_EQ(Glow(screw, 0), 1.0f);
}

TEST_F(HiglighterHandlerTest, AnObjectWithoutRendererReportsIt) {
  auto& h = NewSceneObject<HiglighterHandler>("Bare");
  RunLevel();
  Step();
  h.Highlight(true);
  EXPECT_TRUE(log.Contains(tq::LogLevel::Error, "no MeshRenderer"));
}

} // namespace
} // namespace game_test
