// Which shadow casters stand still (drawn once into a kept map) and when that map must be drawn
// again.

#include "engine/render/ShadowCasterCache.h"

#include "engine/render/MeshBuilder.h"

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tq::test {
namespace {

constexpr std::uint64_t kWhole = 1;

glm::mat4 At(float x) { return glm::translate(glm::mat4(1.0f), {x, 0, 0}); }

// A cache and what it is fed: one mesh, a shadow projection, casters by id and place.
struct Stage {
  // One frame with the given casters (id, model); returns the still map's revision.
  std::uint64_t Frame(const std::vector<std::pair<std::uint64_t, glm::mat4>>& casters,
                      std::vector<bool>* still = nullptr) {
    cache.Begin(projection);
    for (const auto& [id, model] : casters) {
      const bool s = cache.IsStill(id, mesh, model, kWhole, poseRevision);
      if (still) still->push_back(s);
    }
    return cache.End();
  }
  ShadowCasterCache cache;
  glm::mat4 projection = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.0f, 50.0f);
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>(MeshBuilder::Box({1, 1, 1}));
  std::uint64_t poseRevision = 0;
};

class ShadowCasterCacheTest : public ::testing::Test, protected Stage {};

TEST_F(ShadowCasterCacheTest, NewCastersAreStillAndTheirMapIsDrawnOnce) {
  std::vector<bool> still;
  const auto first = Frame({{1, At(0)}, {2, At(3)}}, &still);
  EXPECT_EQ(still, (std::vector<bool>{true, true}));
  EXPECT_EQ(Frame({{1, At(0)}, {2, At(3)}}), first) << "nothing changed, the kept map holds";
  EXPECT_EQ(Frame({{1, At(0)}, {2, At(3)}}), first);
}

// Someone walking into a scene would otherwise cost two redraws: one to join as scenery and one
// to leave again at the first step.
TEST_F(ShadowCasterCacheTest, ACasterThatAppearsLaterWaitsWithTheMovingOnesUntilItSettles) {
  const auto start = Frame({{1, At(0)}});
  std::vector<bool> still;
  EXPECT_EQ(Frame({{1, At(0)}, {2, At(3)}}, &still), start) << "no redraw for the newcomer";
  EXPECT_EQ(still, (std::vector<bool>{true, false}));
  EXPECT_EQ(Frame({{1, At(0)}, {2, At(3.5f)}}), start) << "nor for its first step";
  for (int i = 0; i < ShadowCasterCache::kSettleFrames; ++i) Frame({{1, At(0)}, {2, At(3.5f)}});
  projection[3][0] += 0.5f;
  still.clear();
  EXPECT_NE(Frame({{1, At(0)}, {2, At(3.5f)}}, &still), start);
  EXPECT_EQ(still, (std::vector<bool>{true, true})) << "settled, it rides along with a redraw";
  // One that appears in a frame whose still map is drawn anyway goes straight in.
  projection[3][0] += 0.5f;
  still.clear();
  Frame({{1, At(0)}, {2, At(3.5f)}, {3, At(6)}}, &still);
  EXPECT_EQ(still, (std::vector<bool>{true, true, true}));
}

TEST_F(ShadowCasterCacheTest, AMovingCasterLeavesTheStillMapOnceAndRejoinsItLateOnItsOwn) {
  const auto start = Frame({{1, At(0)}, {2, At(3)}});
  std::vector<bool> still;
  const auto moved = Frame({{1, At(0.1f)}, {2, At(3)}}, &still);
  EXPECT_EQ(still, (std::vector<bool>{false, true}));
  EXPECT_NE(moved, start) << "the still map must lose the caster that moved";
  EXPECT_EQ(Frame({{1, At(0.2f)}, {2, At(3)}}), moved) << "moving on draws only the moving caster";
  // Standing still from here on, with nothing else to redraw the still map for: it waits.
  for (int i = 1; i < ShadowCasterCache::kLateJoinFrames; ++i) {
    still.clear();
    ASSERT_EQ(Frame({{1, At(0.2f)}, {2, At(3)}}, &still), moved) << "frame " << i;
    ASSERT_FALSE(still[0]) << "frame " << i;
  }
  still.clear();
  const auto joined = Frame({{1, At(0.2f)}, {2, At(3)}}, &still);
  EXPECT_TRUE(still[0]);
  EXPECT_NE(joined, moved) << "the still map is drawn again with the caster at its new place";
  EXPECT_EQ(Frame({{1, At(0.2f)}, {2, At(3)}}), joined);
}

// Settled casters ride along with a redraw that happens anyway; one still moving, or not yet
// settled, does not.
TEST_F(ShadowCasterCacheTest, SettledCastersJoinTheStillMapWhenItIsDrawnAnyway) {
  Frame({{1, At(0)}, {2, At(3)}, {3, At(6)}});
  Frame({{1, At(1)}, {2, At(4)}, {3, At(6)}});
  // Caster 1 stands still from here; caster 2 stops later.
  for (int i = 0; i < ShadowCasterCache::kSettleFrames; ++i)
    Frame({{1, At(1)}, {2, At(4.0f + 0.1f * static_cast<float>(i))}, {3, At(6)}});
  const auto waiting = Frame({{1, At(1)}, {2, At(9)}, {3, At(6)}});
  std::vector<bool> still;
  EXPECT_EQ(Frame({{1, At(1)}, {2, At(9)}, {3, At(6)}}, &still), waiting) << "settled, but nothing to ride along with";
  EXPECT_EQ(still, (std::vector<bool>{false, false, true}));
  projection[3][0] += 0.5f;
  still.clear();
  const auto redrawn = Frame({{1, At(1)}, {2, At(9)}, {3, At(6)}}, &still);
  EXPECT_NE(redrawn, waiting);
  EXPECT_EQ(still, (std::vector<bool>{true, false, true})) << "caster 2 stopped only two frames ago";
}

TEST_F(ShadowCasterCacheTest, WhatRedrawsTheStillMap) {
  struct Case {
    std::string name;
    std::function<void(Stage&)> change;
    bool redraws;
  };
  auto other = std::make_shared<Mesh>(MeshBuilder::Box({1, 1, 1}));
  const std::vector<Case> cases = {
      {"shadow projection", [](Stage& t) { t.projection[3][0] += 0.5f; }, true},
      {"an edit of the same mesh",
       [](Stage& t) {
         std::vector<glm::vec3> p = t.mesh->Positions();
         for (glm::vec3& v : p) v *= 2.0f;
         t.mesh->SetPositions(std::move(p));
       },
       true},
      {"another mesh", [other](Stage& t) { t.mesh = other; }, true},
      {"a new skin pose of the same mesh", [](Stage& t) { t.poseRevision = 7; }, true},
      {"nothing", [](Stage&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage t;
    const auto before = t.Frame({{1, At(0)}});
    c.change(t);
    EXPECT_EQ(t.Frame({{1, At(0)}}) != before, c.redraws);
  }
}

// A parked car's body at rest in the physics world moves by rounding errors every step; its
// shadow must not be drawn again every frame for that. Movement that shows still counts, however
// slowly it adds up and however it comes (a turn moves the far end of a long part most).
TEST_F(ShadowCasterCacheTest, WhatCountsAsMovingForAShadow) {
  const auto turned = [](float degrees) {
    return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 1, 0));
  };
  struct Case {
    std::string name;
    std::function<glm::mat4(int frame)> place;
    bool leavesStillMap;
  };
  const std::vector<Case> cases = {
      {"rounding jitter", [](int f) { return At(f % 2 ? 1e-7f : -1e-7f); }, false},
      {"a creep that adds up", [](int f) { return At(0.0002f * static_cast<float>(f)); }, true},
      {"a turn too small to see", [turned](int f) { return turned(f % 2 ? 0.001f : 0.0f); }, false},
      {"a turn of a degree", [turned](int f) { return turned(f > 0 ? 1.0f : 0.0f); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage t;
    t.mesh = std::make_shared<Mesh>(MeshBuilder::Box({4, 1, 1}));
    const auto first = t.Frame({{1, c.place(0)}});
    bool left = false;
    for (int f = 1; f <= 20 && !left; ++f) {
      std::vector<bool> still;
      t.Frame({{1, c.place(f)}}, &still);
      left = !still[0];
    }
    EXPECT_EQ(left, c.leavesStillMap);
    if (!c.leavesStillMap) {
      EXPECT_EQ(t.cache.StillRevision(), first);
    }
  }
}

TEST_F(ShadowCasterCacheTest, ACastMaskChangeCountsAsAChange) {
  cache.Begin(projection);
  ASSERT_TRUE(cache.IsStill(1, mesh, At(0), 0b11));
  const auto before = cache.End();
  cache.Begin(projection);
  EXPECT_FALSE(cache.IsStill(1, mesh, At(0), 0b01)) << "a sub-mesh turned transparent";
  EXPECT_NE(cache.End(), before);
}

TEST_F(ShadowCasterCacheTest, AStillCasterThatGoesAwayRedrawsTheMapAMovingOneDoesNot) {
  Frame({{1, At(0)}, {2, At(3)}});
  const auto moving = Frame({{1, At(1)}, {2, At(3)}});
  EXPECT_EQ(Frame({{2, At(3)}}), moving) << "the moving caster was not in the still map";
  EXPECT_NE(Frame({}), moving) << "the still caster was";
}

} // namespace
} // namespace tq::test
