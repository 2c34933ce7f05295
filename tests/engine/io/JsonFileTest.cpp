// The one JSON reader: every failure is a result naming the file and the JSON path.

#include "engine/io/JsonFile.h"

#include "tests/support/WorldFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tq {
namespace {

namespace fs = std::filesystem;

// One malformed text and the part of the error that is special to it.
struct BadText {
  const char* name;
  std::string text;
  std::string expected; // the error starts with "doc.json: " and then holds this
};

class JsonFileBadTextTest : public ::testing::TestWithParam<BadText> {};

TEST_P(JsonFileBadTextTest, IsAnErrorNamingTheSourceAndThePath) {
  Result<nlohmann::json> parsed = JsonFile::Parse(GetParam().text, "doc.json");
  // A Result converts to false when it holds an error.
  ASSERT_FALSE(parsed);
  EXPECT_TRUE(parsed.ErrorMessage().starts_with("doc.json: ")) << parsed.ErrorMessage();
  EXPECT_NE(parsed.ErrorMessage().find(GetParam().expected), std::string::npos) << parsed.ErrorMessage();
}

// Paths are JSON Pointers, so in a key "/" becomes "~1" and "~" becomes "~0": x/y~z is reported as
// x~1y~0z. Bytes count from 1, and a bad number is reported at its last character: the final 0 of
// 1e400 is byte 21. In the truncated text the elements 0 and 1 are complete, so the error points
// at index 2, where the text breaks off.
INSTANTIATE_TEST_SUITE_P(Cases, JsonFileBadTextTest,
                         ::testing::Values(BadText{"Empty", "", "/: not valid JSON at byte"},
                                           BadText{"NumberBeyondADouble", R"({"a": [1, {"b": 1e400}]})",
                                                   "/a/1/b: not valid JSON at byte 21: number overflow"},
                                           BadText{"NegativeBeyondADouble", "[-1e400]", "/0: not valid JSON"},
                                           BadText{"Truncated", R"({"a": [1, 2)", "/a/2: not valid JSON"},
                                           BadText{"KeyWithSlash", R"({"x/y~z": nul})", "/x~1y~0z: not valid JSON"},
                                           BadText{"InvalidUtf8", "[\"\xff\"]", "/0: not valid JSON"},
                                           BadText{"TrailingGarbage", "{} x", "not valid JSON at byte 4"},
                                           BadText{"TooDeep", std::string(200, '['), "nested deeper than 128 levels"},
                                           BadText{"KeyGivenTwice", R"({"a": [{"o": 1, "p": 2, "o": 3}]})",
                                                   "/a/0/o: the key \"o\" is given twice in one object"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonFile, TheSameKeyInSeparateObjectsIsFine) {
  // The duplicate check is per object. Here "o" appears in an object nested under another "o" and
  // in two siblings, which are all different objects.
  auto parsed = JsonFile::Parse(R"({"o": {"o": 1}, "p": [{"o": 2}, {"o": 3}]})", "doc.json");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  EXPECT_EQ(parsed.Value()["p"][1]["o"], 3);
}

TEST(JsonFile, DeepButAllowedNestingAndLargeIntegersParse) {
  // Exactly kMaxDepth levels are accepted, so the limit is inclusive.
  const std::string deep = std::string(JsonFile::kMaxDepth, '[') + std::string(JsonFile::kMaxDepth, ']');
  EXPECT_TRUE(JsonFile::Parse(deep, "deep.json"));
  // The first number is the largest uint64_t, and 1e308 still fits a double. The last fits no
  // 64-bit integer and becomes a floating-point value, losing digits instead of failing.
  Result<nlohmann::json> big = JsonFile::Parse("[18446744073709551615, 1e308, 123456789012345678901234567890]", "n");
  ASSERT_TRUE(big) << big.ErrorMessage();
  EXPECT_TRUE((*big)[2].is_number_float());
}

TEST(JsonFile, OverflowAsNullBlanksJustThoseNumbers) {
  Result<nlohmann::json> parsed =
      JsonFile::Parse(R"({"a": 1e400, "b": [2, -1e999], "c": "1e400"})", "p", JsonFile::Overflow::Null);
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  // With Overflow::Null the two numbers too large for a double turn into null. The neighbouring 2
  // and the string "1e400" stay as they are, so the choice affects numbers only.
  EXPECT_TRUE((*parsed)["a"].is_null());
  EXPECT_EQ((*parsed)["b"][0], 2);
  EXPECT_TRUE((*parsed)["b"][1].is_null());
  EXPECT_EQ((*parsed)["c"], "1e400");
}

TEST(JsonFile, TypeErrorsWhileDecodingNameTheSourceAndThePath) {
  Result<nlohmann::json> doc = JsonFile::Parse(R"({"objects": [{"name": "a"}, {"name": 5}]})", "scene.json");
  ASSERT_TRUE(doc);
  // Decode runs the callable and turns the JSON library's exceptions into an error Result, so
  // decoding code can use at() and get() without checking each step.
  Result<std::string> name = JsonFile::Decode("scene.json", [&]() -> Result<std::string> {
    std::string all;
    // The first name is a string and passes; the second is the number 5, so get throws and the
    // error names /objects/1/name.
    for (const auto& o : doc->at("objects")) all += o.at("name").get<std::string>();
    return all;
  });
  ASSERT_FALSE(name);
  EXPECT_TRUE(name.ErrorMessage().starts_with("scene.json: /objects/1/name: type must be string"))
      << name.ErrorMessage();

  // For a missing key the path is that of the object searched, here the root "/", because the key
  // itself has no place in the document.
  Result<int> missing = JsonFile::Decode("scene.json", [&]() -> Result<int> { return doc->at("layers").get<int>(); });
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.ErrorMessage().starts_with("scene.json: /: key 'layers' not found")) << missing.ErrorMessage();
}

TEST(JsonFile, ReadTellsMissingUnreadableAndOversizedApart) {
  test::TempFolder folder;
  const fs::path file = folder.Path() / "a.json";
  // ReadText reports the kind of failure through this pointer. The kind matters because a missing
  // file is often normal, while an unreadable one is not.
  JsonFile::ReadFailure failure = JsonFile::ReadFailure::None;
  EXPECT_FALSE(JsonFile::ReadText(file, 100, &failure));
  EXPECT_EQ(failure, JsonFile::ReadFailure::Missing);

  // A folder where the file should be exists but cannot be read as text, so it must not count as
  // missing.
  fs::create_directory(file);
  Result<std::string> folderRead = JsonFile::ReadText(file, 100, &failure);
  EXPECT_EQ(failure, JsonFile::ReadFailure::Unreadable);
  EXPECT_TRUE(folderRead.ErrorMessage().starts_with(file.string() + ": ")) << folderRead.ErrorMessage();
  fs::remove(file);

  // A link to itself can never be resolved. It must count as unreadable, since something does
  // stand at that path.
  fs::create_symlink(file, file);
  EXPECT_FALSE(JsonFile::ReadText(file, 100, &failure));
  EXPECT_EQ(failure, JsonFile::ReadFailure::Unreadable);
  fs::remove(file);

  // The file is 202 bytes: over the limit of 100 below, but within 1000, where it parses as an
  // empty array. The temporary stream closes at the end of the statement, so the text is on disk
  // before Read opens it.
  std::ofstream(file) << "[" << std::string(200, ' ') << "]";
  Result<nlohmann::json> large = JsonFile::Read(file, 100);
  ASSERT_FALSE(large);
  EXPECT_NE(large.ErrorMessage().find("over the limit of 100"), std::string::npos) << large.ErrorMessage();
  EXPECT_TRUE(JsonFile::Read(file, 1000));
}

} // namespace
} // namespace tq
