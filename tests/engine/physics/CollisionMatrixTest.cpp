// The layers' names and collision matrix as the content file gives them, and its errors.

#include "engine/physics/CollisionMatrix.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tq::test {
namespace {

// Feeds small JSON documents to CollisionMatrix and checks both the answers of a good one and the
// refusals of bad ones. The first test parses a valid document and queries the result by layer
// number and by name. A table of broken documents then goes through the same Parse, which takes
// the file name as text just to put it in its errors. The last test goes through Load, which takes
// a path instead. No state is shared between the tests.
TEST(CollisionMatrix, EveryPairTouchesUnlessIgnoredByNameOrNumber) {
  const auto doc = nlohmann::json::parse(R"({ "layers": { "8": "Player", "11": "Screws" },
                                              "ignore": [ ["Player", "Screws"], [3, "Player"] ] })");
  auto parsed = CollisionMatrix::Parse(doc, "physics.json");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  const CollisionMatrix& m = parsed.Value();
  EXPECT_FALSE(m.Touches(8, 11));
  EXPECT_FALSE(m.Touches(11, 8));
  EXPECT_FALSE(m.Touches(8, 3));
  EXPECT_TRUE(m.Touches(8, 8));
  EXPECT_TRUE(m.Touches(0, 11));
  EXPECT_FALSE(m.Touches(0, 32)); // out of range never touches
  EXPECT_EQ(m.LayerOf("Screws"), 11);
  EXPECT_EQ(m.LayerName(0), "Default");
  EXPECT_EQ(m.GetMask({"Player", "Screws"}).bits, (1u << 8) | (1u << 11));
  // Layer 8 loses just bits 11 and 3, which leaves 0xFFFFF7F7. Its own bit 8 stays set, since a
  // layer touches itself unless told otherwise.
  EXPECT_EQ(m.TouchedBy(8).bits, 0xFFFFFFFFu & ~(1u << 11) & ~(1u << 3));
}

struct BadFile {
  const char* name;
  const char* json;
  const char* pointer; // the JSON path the error must name
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedNamingTheFileAndPath) {
  auto parsed = CollisionMatrix::Parse(nlohmann::json::parse(GetParam().json), "content/physics.json");
  ASSERT_FALSE(parsed);
  // The colon after the path closes it, so an error at /ignore/0/1 cannot pass for one at
  // /ignore/0.
  EXPECT_NE(parsed.ErrorMessage().find("content/physics.json: " + std::string(GetParam().pointer) + ":"),
            std::string::npos)
      << parsed.ErrorMessage();
}

// The path goes as deep as the fault: a pair of the wrong size is named as a whole, a bad entry by
// its index inside the pair, and a repeated name by the second key that uses it.
INSTANTIATE_TEST_SUITE_P(Cases, BadFiles,
                         ::testing::Values(BadFile{"notAnObject", "[]", "/"},
                                           BadFile{"unknownKey", R"({"matrix": []})", "/matrix"},
                                           BadFile{"layerKeyNotANumber", R"({"layers": {"x": "A"}})", "/layers/x"},
                                           BadFile{"layerOutOfRange", R"({"layers": {"32": "A"}})", "/layers/32"},
                                           BadFile{"emptyName", R"({"layers": {"3": ""}})", "/layers/3"},
                                           BadFile{"nameTwice", R"({"layers": {"3": "A", "4": "A"}})", "/layers/4"},
                                           BadFile{"pairOfThree", R"({"ignore": [[1, 2, 3]]})", "/ignore/0"},
                                           BadFile{"unknownName", R"({"ignore": [[1, "Nobody"]]})", "/ignore/0/1"},
                                           BadFile{"numberOutOfRange", R"({"ignore": [[-1, 2]]})", "/ignore/0/0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CollisionMatrix, AMissingFileMeansEverythingTouches) {
  auto loaded = CollisionMatrix::Load("/nonexistent/physics.json");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded.Value().Touches(4, 9));
}

} // namespace
} // namespace tq::test
