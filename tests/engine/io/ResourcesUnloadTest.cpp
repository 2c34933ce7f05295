/*
 * Checks that unloading drops a cached asset once the cache holds its last shared pointer, and
 * keeps one that a caller still holds.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Resources.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

struct Probe : Asset {};

TEST(ResourcesUnloadTest, OnlyAssetsNobodyHoldsAreUnloaded) {
  World world; // the cache is the running world's
  Resources::ClearCache();
  Log::SetConsoleEnabled(false);
  auto held = std::make_shared<Probe>();
  Resources::Add<Probe>("held", held);
  // The temporary pointer dies with this statement, which leaves the cache as sole owner.
  Resources::Add<Probe>("dropped", std::make_shared<Probe>());
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  EXPECT_EQ(Resources::Load<Probe>("held"), held) << "an asset in use stays cached";
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u);
  held.reset();
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  Log::SetConsoleEnabled(true);
  Resources::ClearCache();
}

} // namespace
} // namespace tq
