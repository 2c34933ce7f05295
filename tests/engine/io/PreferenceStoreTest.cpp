/*
 * Exercises PreferenceStore against real files in a temporary folder made anew for each test. The
 * usual path is to set values or put bytes on disk, Flush or Load, and then read back through a
 * second store, so that the checked values have passed through the file and not just memory. A
 * LogCapture opened ahead of the step under test shows which log lines that step wrote. Broken
 * input has three expected outcomes: the whole file is set aside, single entries are dropped while
 * the original is kept as a copy, or the file stays in place and Flush refuses to write.
 */
#include "engine/io/PreferenceStore.h"

#include "engine/core/Log.h"
#include "tests/support/Programs.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tq {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) { return test::Slurp(file); }

// Binary mode and truncation make the file hold exactly these bytes, which the tests on damaged
// files later compare with the copy set aside.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Tells whether a file was rewritten, even with equal contents: replacing it by a rename shows as
// another inode, writing in place as another modification time.
struct FileIdentity {
  ino_t inode = 0;
  long long mtimeNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity Identify(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005. Whole
  // seconds alone would miss a rewrite within the same second.
  return {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// Directory iteration has no fixed order, so the paths are sorted to make comparisons and indexing
// repeatable.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the string holds the real folder name
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "torqway-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    // Just a path at this point. A test that writes no bytes first makes Load meet a missing file,
    // which must count as success with an empty store.
    m_file = m_folder / "prefs.json";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  // A store on the test file, loaded as the engine host does at start.
  std::unique_ptr<PreferenceStore> Open() {
    // A failed Load is recorded as a test failure but the store is still returned. Tests that
    // expect Load to fail therefore build their store directly instead of calling this.
    auto store = std::make_unique<PreferenceStore>(m_file);
    Result<void> loaded = store->Load();
    EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    return store;
  }

  fs::path m_folder;
  // Read by Open at each call, so a test may point it elsewhere before opening a store.
  fs::path m_file;
};

TEST_F(PreferenceStoreTest, EveryTypeRoundTripsAcrossARestart) {
  const std::vector<std::pair<std::string, std::int32_t>> ints = {{"zero", 0},
                                                                  {"minusOne", -1},
                                                                  {"coins", 500},
                                                                  {"min", std::numeric_limits<std::int32_t>::min()},
                                                                  {"max", std::numeric_limits<std::int32_t>::max()}};
  // Values that a careless text form would change: 0.1f and a third need enough digits, FLT_MAX
  // and the denormal sit at the ends of the range, negative zero needs its sign, and -42.0f must
  // come back as a float although it is a whole number.
  const std::vector<std::pair<std::string, float>> floats = {{"tenth", 0.1f},
                                                             {"negZero", -0.0f},
                                                             {"big", FLT_MAX},
                                                             {"tiny", FLT_MIN},
                                                             {"denormal", std::numeric_limits<float>::denorm_min()},
                                                             {"third", 1.0f / 3.0f},
                                                             {"whole", -42.0f}};
  // The "nul" entry passes its length 3, because building a string from the plain literal would
  // stop at the zero byte and test only "a". The empty key is a valid key as well.
  const std::vector<std::pair<std::string, std::string>> strings = {{"empty", ""},
                                                                    {"plain", "Ada"},
                                                                    {"unicode", "Grüße 🚗 שלום"},
                                                                    {"escapes", "quote\" back\\ tab\t nl\n"},
                                                                    {"nul", std::string("a\0b", 3)},
                                                                    {"", "empty key"},
                                                                    {"ключ", "non-ASCII key"}};
  {
    auto store = Open();
    for (const auto& [k, v] : ints) store->SetInt(k, v);
    for (const auto& [k, v] : floats) store->SetFloat(k, v);
    for (const auto& [k, v] : strings) store->SetString(k, v);
    EXPECT_TRUE(store->IsDirty());
    ASSERT_TRUE(store->Flush().Ok());
    EXPECT_FALSE(store->IsDirty());
  }
  // The first store is gone by now, so everything read below comes from the file.
  auto store = Open();
  EXPECT_FALSE(store->IsDirty());
  // 5 ints, 7 floats and 7 strings make 19, which also shows that no key was merged with another
  // or lost.
  EXPECT_EQ(store->Size(), ints.size() + floats.size() + strings.size());
  // The fallbacks 7, 7.0f and "fallback" are not among the stored values, so a lost key cannot
  // pass as a match. With a fallback of 0, a missing "zero" would go unnoticed.
  for (const auto& [k, v] : ints) EXPECT_EQ(store->GetInt(k, 7), v) << k;
  for (const auto& [k, v] : floats) {
    const float got = store->GetFloat(k, 7.0f);
    EXPECT_EQ(got, v) << k;
    // -0.0f == 0.0f is true, so the comparison above cannot notice a lost sign.
    EXPECT_EQ(std::signbit(got), std::signbit(v)) << k;
  }
  for (const auto& [k, v] : strings) EXPECT_EQ(store->GetString(k, "fallback"), v) << k;
}

TEST_F(PreferenceStoreTest, FileCarriesFormatAndVersion) {
  auto store = Open();
  store->SetInt("coins", 500);
  ASSERT_TRUE(store->Flush().Ok());
  const auto json = nlohmann::json::parse(ReadBytes(m_file));
  EXPECT_EQ(json.at("format"), PreferenceStore::kFormat);
  EXPECT_EQ(json.at("version"), PreferenceStore::kVersion);
  // Each value is an object whose single member names its type. That tag is what lets a reload
  // tell a whole-number float from an int.
  EXPECT_EQ(json.at("values").at("coins").at("int"), 500);
}

TEST_F(PreferenceStoreTest, MissingKeysReadZeroOrTheFallback) {
  auto store = Open();
  EXPECT_EQ(store->GetInt("coins"), 0);
  EXPECT_EQ(store->GetInt("coins", 500), 500);
  EXPECT_EQ(store->GetFloat("volume"), 0.0f);
  EXPECT_EQ(store->GetFloat("volume", 0.5f), 0.5f);
  EXPECT_EQ(store->GetString("name"), "");
  EXPECT_EQ(store->GetString("name", "Ada"), "Ada");
  EXPECT_FALSE(store->HasKey("coins"));
  // A fallback is just returned, not stored: asking for "coins" with 500 leaves the key absent and
  // the store clean.
  EXPECT_FALSE(store->IsDirty());
}

TEST_F(PreferenceStoreTest, ReadingAsAnotherTypeGivesTheFallback) {
  auto store = Open();
  store->SetInt("i", 5);
  store->SetFloat("f", 2.5f);
  // Text that would parse as a number, to show that even "12" is not converted when read as an int
  // or a float.
  store->SetString("s", "12");
  EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(store->GetString("i", "x"), "x");
  EXPECT_EQ(store->GetInt("f", -1), -1);
  EXPECT_EQ(store->GetString("f", "x"), "x");
  EXPECT_EQ(store->GetInt("s", -1), -1);
  EXPECT_EQ(store->GetFloat("s", -1.0f), -1.0f);
  EXPECT_TRUE(store->HasKey("i") && store->HasKey("f") && store->HasKey("s"));
}

TEST_F(PreferenceStoreTest, SettingAnotherTypeReplacesTheValue) {
  auto store = Open();
  store->SetInt("k", 3);
  // Flushing here puts the int on disk first, so the string must replace an entry that was already
  // saved.
  ASSERT_TRUE(store->Flush().Ok());
  store->SetString("k", "three");
  EXPECT_TRUE(store->IsDirty());
  ASSERT_TRUE(store->Flush().Ok());
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("k", -1), -1);
  EXPECT_EQ(reopened->GetString("k"), "three");
  // The type is not part of the key; an int and a string under "k" would otherwise make 2.
  EXPECT_EQ(reopened->Size(), 1u);
}

TEST_F(PreferenceStoreTest, DeletionsPersist) {
  {
    auto store = Open();
    store->SetInt("Activity", 4);
    store->SetInt("coins", 900);
    store->SetString("name", "Ada");
    ASSERT_TRUE(store->Flush().Ok());
    // Deleted after a flush, so the file still holds 900. If a deletion did not mark the store
    // dirty, the next Flush would skip writing and the key would return on reload.
    store->DeleteKey("coins");
    EXPECT_FALSE(store->HasKey("coins"));
    ASSERT_TRUE(store->Flush().Ok());
  }
  {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(store->GetInt("coins"), 0);
    EXPECT_EQ(store->GetInt("Activity"), 4);
    store->DeleteAll();
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_FALSE(store->HasKey("Activity"));
    // Emptying a store that had entries is a change and must be written, unlike DeleteAll on a
    // store that was empty already.
    ASSERT_TRUE(store->Flush().Ok());
  }
  auto store = Open();
  EXPECT_EQ(store->Size(), 0u);
  EXPECT_EQ(store->GetString("name", "none"), "none");
}

// Every operation here leaves the contents as they are, so none may cause a rewrite.
TEST_F(PreferenceStoreTest, UnchangedValuesAreNotRewritten) {
  {
    auto store = Open();
    store->SetInt("coins", 500);
    store->SetFloat("volume", 0.1f);
    store->SetFloat("zero", -0.0f);
    store->SetString("name", "Grüße");
    ASSERT_TRUE(store->Flush().Ok());
  }
  const FileIdentity before = Identify(m_file);
  // Lambdas without captures convert to plain function pointers, so each operation takes the store
  // as its argument and can be run in the loop with its name for messages.
  const std::vector<std::pair<const char*, void (*)(PreferenceStore&)>> noOps = {
      {"same int", [](PreferenceStore& s) { s.SetInt("coins", 500); }},
      {"same float", [](PreferenceStore& s) { s.SetFloat("volume", 0.1f); }},
      {"same negative zero", [](PreferenceStore& s) { s.SetFloat("zero", -0.0f); }},
      {"same string", [](PreferenceStore& s) { s.SetString("name", "Grüße"); }},
      {"delete missing key", [](PreferenceStore& s) { s.DeleteKey("absent"); }},
      {"refused NaN", [](PreferenceStore& s) { s.SetFloat("volume", std::nanf("")); }},
  };
  // A fresh store compares against loaded values, the path the frame loop takes after a restart.
  auto store = Open();
  LogCapture capture;
  for (const auto& [name, op] : noOps) {
    op(*store);
    EXPECT_FALSE(store->IsDirty()) << name;
    // Flush on a clean store must succeed without touching the file. Both the inode and the time
    // are compared, so a rewrite with the same bytes would fail here.
    ASSERT_TRUE(store->Flush().Ok()) << name;
    EXPECT_EQ(Identify(m_file), before) << name;
  }
  // The check above only means something if a real change is seen as one.
  store->SetFloat("zero", 0.0f);
  // The stored value is -0.0f, which == treats as equal to 0.0f. A store that compared floats that
  // way would drop this change and stay clean.
  EXPECT_TRUE(store->IsDirty());
  ASSERT_TRUE(store->Flush().Ok());
  EXPECT_NE(Identify(m_file), before);
}

TEST_F(PreferenceStoreTest, DeleteAllOnAnEmptyStoreWritesNothing) {
  auto store = Open();
  store->DeleteAll();
  EXPECT_FALSE(store->IsDirty());
  ASSERT_TRUE(store->Flush().Ok());
  // Success does not imply that a file exists: with nothing changed, Flush creates none.
  EXPECT_FALSE(fs::exists(m_file));
}

TEST_F(PreferenceStoreTest, RefusedValuesWarnAndKeepTheOldValue) {
  auto store = Open();
  store->SetFloat("volume", 0.5f);
  store->SetString("name", "Ada");
  // Leaves the store clean, so the later IsDirty check shows that the refused calls changed
  // nothing.
  ASSERT_TRUE(store->Flush().Ok());
  LogCapture capture;
  store->SetFloat("volume", std::numeric_limits<float>::infinity());
  store->SetFloat("volume", -std::numeric_limits<float>::infinity());
  store->SetFloat("volume", std::nanf(""));
  // Three kinds of invalid UTF-8: bytes that occur in no valid text, a two-byte form of '/' where
  // one byte is required, and an encoded surrogate, U+D800.
  store->SetString("name", "bad \xff\xfe bytes");
  store->SetString("name", "overlong \xc0\xaf");
  store->SetString("name", "surrogate \xed\xa0\x80");
  // Keys are checked as well as values. The int is fine here, and the call is refused for its key
  // alone.
  store->SetInt("bad key \xff", 1);
  EXPECT_FALSE(store->IsDirty());
  EXPECT_EQ(store->GetFloat("volume"), 0.5f);
  EXPECT_EQ(store->GetString("name"), "Ada");
  EXPECT_EQ(store->Size(), 2u);
  int warnings = 0;
  for (const LogLine& line : capture.Lines()) warnings += line.level == LogLevel::Warning;
  // Three floats, three strings and one key make 7. Refusals are reported one by one, not folded
  // into a single warning.
  EXPECT_EQ(warnings, 7);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "SetFloat(\"volume\") refused"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "SetString(\"name\") refused"));
}

// The name becomes the last part of the test's name, so it must be unique in its list and made of
// letters and digits.
struct DamagedCase {
  const char* name;
  std::string bytes;
};

class PreferenceStoreDamagedTest : public PreferenceStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

// Open expects Load to succeed, so damage that could be moved aside is a warning and not an error.
// The store ends up empty and clean, which keeps a following Flush from creating a file that
// nobody asked for.
TEST_P(PreferenceStoreDamagedTest, IsSetAsideWithAWarningAndTheStoreStartsEmpty) {
  const std::string bytes = GetParam().bytes;
  WriteBytes(m_file, bytes);
  LogCapture capture;
  auto store = Open();
  EXPECT_EQ(store->Size(), 0u);
  EXPECT_FALSE(store->IsDirty());
  EXPECT_FALSE(fs::exists(m_file));

  const std::vector<fs::path> files = FilesIn(m_folder);
  // One file means the original was renamed and nothing was written in its place.
  ASSERT_EQ(files.size(), 1u);
  const fs::path aside = files[0];
  EXPECT_TRUE(aside.filename().string().starts_with("prefs.json.damaged-")) << aside;
  EXPECT_EQ(ReadBytes(aside), bytes);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
  // The closing quote matters. The path of the copy begins with the path of the original, so
  // without the quote, naming just the copy would satisfy this check too.
  EXPECT_TRUE(capture.Contains(m_file.string() + "'"));
  EXPECT_TRUE(capture.Contains(aside.string()));

  // Later writes start a new file and leave the damaged one alone.
  store->SetInt("coins", 1);
  ASSERT_TRUE(store->Flush().Ok());
  EXPECT_EQ(ReadBytes(aside), bytes);
  // A fresh store reads the new file, and its Load must succeed beside the damaged copy.
  EXPECT_EQ(Open()->GetInt("coins"), 1);
}

// Puts the text in as it is, without checking or escaping, so callers can pass broken JSON. Format
// and version are written out by hand and must match what the store accepts, or cases meant to
// fail further in would fail at the header.
std::string Wrap(const std::string& values) {
  return R"({"format": "torqway-preferences", "version": 1, "values": )" + values + "}";
}

// Each case breaks one thing. The header in Wrap takes 58 characters, so cutting at 60 leaves the
// text ending in {" at the start of the first key. 1e400 is well-formed JSON but too large for a
// double. The 200 brackets are balanced, so only their depth is wrong. In the last case the string
// alone is as long as the size limit, and the text around it pushes the file over.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferenceStoreDamagedTest,
    ::testing::Values(
        DamagedCase{"Empty", ""}, DamagedCase{"NotJson", "coins=500"},
        DamagedCase{"Truncated", Wrap(R"({"coins": {"int": 500}})").substr(0, 60)},
        DamagedCase{"InvalidUtf8", Wrap("{\"name\": {\"string\": \"\xff\"}}")}, DamagedCase{"Array", "[1, 2, 3]"},
        DamagedCase{"NoFormat", R"({"version": 1, "values": {}})"},
        DamagedCase{"OtherFormat", R"({"format": "something-else", "version": 1, "values": {}})"},
        DamagedCase{"NoVersion", R"({"format": "torqway-preferences", "values": {}})"},
        DamagedCase{"VersionAsText", R"({"format": "torqway-preferences", "version": "1", "values": {}})"},
        DamagedCase{"NewerVersion", R"({"format": "torqway-preferences", "version": 2, "values": {}})"},
        DamagedCase{"NoValues", R"({"format": "torqway-preferences", "version": 1})"},
        DamagedCase{"ValuesAsArray", Wrap("[]")},
        DamagedCase{"VersionOutOfRange", R"({"format": "torqway-preferences", "version": 1e400, "values": {}})"},
        DamagedCase{"TooDeep", Wrap(R"({"a": {"string": )" + std::string(200, '[') + std::string(200, ']') + "}}")},
        DamagedCase{"OverTheSizeLimit",
                    Wrap(R"({"s": {"string": ")" + std::string(PreferenceStore::kMaxFileBytes, 'x') + "\"}}")}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose structure is sound but with some bad entries keeps the good ones.
struct BadEntryCase {
  const char* name;
  std::string entry; // the bad entry, as "key": {...}
};

class PreferenceStoreBadEntryTest : public PreferenceStoreTest, public ::testing::WithParamInterface<BadEntryCase> {};

TEST_P(PreferenceStoreBadEntryTest, OnlyTheBadEntryIsDroppedAndTheOriginalIsKeptAside) {
  // The bad entry goes between good ones, so the test also fails if loading stops at the first bad
  // entry.
  const std::string bytes =
      Wrap(R"({"coins": {"int": 500}, )" + GetParam().entry + R"(, "name": {"string": "Ada"}, "v": {"float": 0.5}})");
  WriteBytes(m_file, bytes);
  LogCapture capture;
  auto store = Open();
  // "coins", "name" and "v" remain.
  EXPECT_EQ(store->Size(), 3u);
  EXPECT_EQ(store->GetInt("coins"), 500);
  EXPECT_EQ(store->GetString("name"), "Ada");
  EXPECT_EQ(store->GetFloat("v"), 0.5f);
  EXPECT_FALSE(store->HasKey("bad"));

  // One warning names the dropped entry and the kept copy.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
  EXPECT_TRUE(capture.Contains("\"bad\"")) << capture.Lines()[0].text;
  EXPECT_TRUE(capture.Contains("1 bad entry")) << capture.Lines()[0].text;

  const std::vector<fs::path> files = FilesIn(m_folder);
  // The cleaned prefs.json and the copy of the original. The copy must hold the bytes as they
  // were, including the bad entry, so nothing the user had is lost.
  ASSERT_EQ(files.size(), 2u);
  const fs::path aside = files[0] == m_file ? files[1] : files[0];
  EXPECT_TRUE(aside.filename().string().starts_with("prefs.json.damaged-")) << aside;
  EXPECT_TRUE(capture.Contains(aside.string()));
  EXPECT_EQ(ReadBytes(aside), bytes);

  // The cleaned file is already on disk: a crash now loses nothing that was readable.
  EXPECT_FALSE(store->IsDirty());
  // A second capture, limited to the reload. If the bad entry were still on disk, this Load would
  // warn and set a copy aside again.
  LogCapture again;
  auto reopened = Open();
  EXPECT_TRUE(again.Lines().empty());
  EXPECT_EQ(reopened->Size(), 3u);
  EXPECT_EQ(reopened->GetInt("coins"), 500);
}

// The int limits are missed by one: 2147483648 is one above the largest 32-bit value and
// -2147483649 one below the smallest. 1e300 fits a double but not a float, whose maximum is about
// 3.4e38, while 1e400 does not fit a double either and so fails while the number is being read.
// Even that must cost just the one entry and not the whole file. Text and fractions are not
// converted: "500" and 1.5 are bad ints.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceStoreBadEntryTest,
                         ::testing::Values(BadEntryCase{"BareNumber", R"("bad": 500)"},
                                           BadEntryCase{"TwoTypes", R"("bad": {"int": 1, "float": 1.0})"},
                                           BadEntryCase{"UnknownType", R"("bad": {"bool": true})"},
                                           BadEntryCase{"IntAsText", R"("bad": {"int": "500"})"},
                                           BadEntryCase{"IntWithFraction", R"("bad": {"int": 1.5})"},
                                           BadEntryCase{"IntTooBig", R"("bad": {"int": 2147483648})"},
                                           BadEntryCase{"IntTooSmall", R"("bad": {"int": -2147483649})"},
                                           BadEntryCase{"IntBeyondADouble", R"("bad": {"int": 1e400})"},
                                           BadEntryCase{"FloatAsText", R"("bad": {"float": "0.5"})"},
                                           BadEntryCase{"FloatOutOfRange", R"("bad": {"float": 1e300})"},
                                           BadEntryCase{"FloatBeyondADouble", R"("bad": {"float": -1e400})"},
                                           BadEntryCase{"FloatNull", R"("bad": {"float": null})"},
                                           BadEntryCase{"StringAsNumber", R"("bad": {"string": 5})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, SeveralBadEntriesAreNamedInOneWarning) {
  // "b" is the one good entry and sits between bad ones. "c" overflows a double, so it fails in a
  // different way from the wrong types in "a" and "d", yet lands in the same warning.
  WriteBytes(m_file, Wrap(R"({"a": {"int": "x"}, "b": {"int": 1}, "c": {"float": 1e999}, "d": {"bool": 1}})"));
  LogCapture capture;
  auto store = Open();
  EXPECT_EQ(store->Size(), 1u);
  EXPECT_EQ(store->GetInt("b"), 1);
  ASSERT_EQ(capture.Lines().size(), 1u);
  // The count covers the three dropped keys and takes the plural, where a single one reads "1 bad
  // entry".
  for (const char* key : {"\"a\"", "\"c\"", "\"d\"", "3 bad entries"})
    EXPECT_TRUE(capture.Contains(key)) << key << " in " << capture.Lines()[0].text;
}

// The path exists but cannot be read (as root a permission bit does not stop reading, so a folder
// in its place and a symlink loop stand in for it): the file stays and is never written over.
TEST_F(PreferenceStoreTest, AnUnreadableFileStaysWhereItIsAndIsNotOverwritten) {
  for (const char* kind : {"folder", "loop"}) {
    SCOPED_TRACE(kind);
    // Clears the folder left by the first round. It removes a symlink itself without following it,
    // and does nothing when the path is absent.
    fs::remove_all(m_file);
    if (std::string(kind) == "folder")
      fs::create_directory(m_file);
    else
      fs::create_symlink(m_file, m_file);
    // Built directly because Open would record the expected Load failure as a test failure.
    PreferenceStore store(m_file);
    LogCapture capture;
    Result<void> loaded = store.Load();
    EXPECT_FALSE(loaded.Ok());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "left where it is")) << loaded.ErrorMessage();
    EXPECT_NE(loaded.ErrorMessage().find(m_file.string()), std::string::npos);
    store.SetInt("coins", 5);
    // The failed Load blocks writing. The value set above stays in memory and must not replace
    // contents that were never read.
    EXPECT_FALSE(store.Flush().Ok());
    EXPECT_EQ(FilesIn(m_folder), std::vector<fs::path>{m_file}) << "nothing set aside, nothing written";
    // The order matters: is_symlink looks at the link itself, while is_directory follows it and
    // would throw on a link that points to itself.
    EXPECT_TRUE(fs::is_symlink(m_file) || fs::is_directory(m_file));
  }
}

TEST_F(PreferenceStoreTest, AFileWithoutReadPermissionStaysWhereItIs) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  WriteBytes(m_file, Wrap(R"({"coins": {"int": 500}})"));
  fs::permissions(m_file, fs::perms::none);
  PreferenceStore store(m_file);
  EXPECT_FALSE(store.Load().Ok());
  store.SetInt("coins", 1);
  EXPECT_FALSE(store.Flush().Ok());
  // Read permission comes back so the contents can be checked: 500 shows that the refused Flush
  // did not write the 1.
  fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Open()->GetInt("coins"), 500);
}

TEST_F(PreferenceStoreTest, ValuesTooLargeForAReadableFileAreNotWritten) {
  auto store = Open();
  store->SetInt("coins", 5);
  ASSERT_TRUE(store->Flush().Ok());
  // The value alone is as long as the limit, so the file with its key and header must exceed it.
  // Setting it is accepted; the size is judged when Flush has the whole text.
  store->SetString("blob", std::string(PreferenceStore::kMaxFileBytes, 'x'));
  LogCapture capture;
  EXPECT_FALSE(store->Flush().Ok());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "over the limit"));
  // The limit is checked before the old file is replaced. Otherwise the next Load would find a
  // file over the limit and set it aside, losing "coins" too.
  EXPECT_EQ(Open()->GetInt("coins"), 5) << "the last readable file stays";
}

TEST_F(PreferenceStoreTest, EachDamageKeepsItsOwnCopy) {
  WriteBytes(m_file, "first damage");
  // The store is dropped at once; only the move done by Load matters. Both moves happen within
  // moments of each other, so the second copy must get a free name even if the clock has barely
  // advanced.
  Open();
  WriteBytes(m_file, "second damage");
  Open();
  std::vector<std::string> contents;
  for (const fs::path& f : FilesIn(m_folder)) contents.push_back(ReadBytes(f));
  // Sorted by contents, so the test does not depend on how the copies are named.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

// A name so long that no ".damaged-<time>" name fits beside it makes the rename fail, even as root.
TEST_F(PreferenceStoreTest, ADamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
  // The ".damaged-" part adds 9 to the 240, making 249 and leaving 6 characters for the time under
  // the usual limit of 255 for one name.
  m_file = m_folder / std::string(240, 'p');
  WriteBytes(m_file, "damaged");
  PreferenceStore store(m_file);
  LogCapture capture;
  Result<void> loaded = store.Load();
  ASSERT_FALSE(loaded.Ok());
  EXPECT_NE(loaded.ErrorMessage().find(m_file.string()), std::string::npos) << loaded.ErrorMessage();
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "left untouched"));
  EXPECT_EQ(store.Size(), 0u);

  store.SetInt("coins", 5);
  EXPECT_EQ(store.GetInt("coins"), 5) << "the store still works in memory";
  // A temporary name, ".tmp-" and six characters, would make 251 and still fit. So it is the
  // failed Load that stops this write and not the length of the name.
  EXPECT_FALSE(store.Flush().Ok());
  // Asked twice because the refusal must last; the first failed attempt must not clear it.
  EXPECT_FALSE(store.Flush().Ok());
  EXPECT_TRUE(store.IsDirty());
  EXPECT_EQ(ReadBytes(m_file), "damaged");
  EXPECT_EQ(FilesIn(m_folder).size(), 1u);
}

TEST_F(PreferenceStoreTest, AValidFileLoadsWithoutAnyLogLine) {
  WriteBytes(m_file, Wrap(R"({"coins": {"int": 500}, "v": {"float": 2}, "s": {"string": "x"}})"));
  LogCapture capture;
  auto store = Open();
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(store->GetInt("coins"), 500);
  EXPECT_EQ(store->GetFloat("v"), 2.0f); // an integral number is a valid float
  EXPECT_EQ(store->GetString("s"), "x");
}

TEST_F(PreferenceStoreTest, FailedWriteLogsOnceStaysDirtyAndIsRetried) {
  const fs::path nested = m_folder / "gone";
  fs::create_directory(nested);
  m_file = nested / "prefs.json";
  // Loaded while the folder still exists, so the failures below come from writing and not from a
  // refused or failed Load.
  auto store = Open();
  store->SetInt("coins", 700);
  fs::remove_all(nested); // the folder vanishing makes every write fail, even as root

  LogCapture capture;
  Result<void> first = store->Flush();
  EXPECT_FALSE(first.Ok());
  EXPECT_NE(first.ErrorMessage().find(m_file.string()), std::string::npos) << first.ErrorMessage();
  EXPECT_TRUE(store->IsDirty());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(capture.Contains(m_file.string()));

  // The same failure again stays out of the log, but the caller still gets the error and the value
  // still waits to be written.
  EXPECT_FALSE(store->Flush().Ok());
  EXPECT_TRUE(store->IsDirty());
  EXPECT_EQ(capture.Lines().size(), 1u) << "a repeated identical failure is not logged every frame";

  fs::create_directory(nested);
  ASSERT_TRUE(store->Flush().Ok());
  EXPECT_FALSE(store->IsDirty());
  // The count is 2, so it includes the attempt that was not logged. The value from before the
  // failures is written without being set again.
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "after 2 failed attempt(s)"));
  EXPECT_EQ(Open()->GetInt("coins"), 700);
  EXPECT_EQ(FilesIn(nested).size(), 1u) << "failed writes leave no temporary behind";
}

TEST_F(PreferenceStoreTest, LoadRemovesTemporariesOfAnInterruptedWrite) {
  // The sweep must match both parts of the name: this file's own name before ".tmp-" and exactly
  // six characters after it. "a1B2c3" has six, "notours" has seven and stays, and "other.json"
  // belongs to another store.
  WriteBytes(m_folder / "prefs.json.tmp-a1B2c3", "partial");
  WriteBytes(m_folder / "other.json.tmp-a1B2c3", "not ours");
  WriteBytes(m_folder / "prefs.json.tmp-notours", "not our pattern");
  Open();
  EXPECT_FALSE(fs::exists(m_folder / "prefs.json.tmp-a1B2c3"));
  EXPECT_TRUE(fs::exists(m_folder / "other.json.tmp-a1B2c3"));
  EXPECT_TRUE(fs::exists(m_folder / "prefs.json.tmp-notours"));
}

TEST_F(PreferenceStoreTest, FlushBeforeLoadNeverTouchesTheFile) {
  WriteBytes(m_file, Wrap(R"({"coins": {"int": 500}})"));
  PreferenceStore store(m_file);
  // Makes the store dirty, so Flush has something to write and cannot succeed merely because
  // nothing changed.
  store.SetInt("other", 1);
  LogCapture capture;
  // In a debug build the block runs in a child process that must die with this text; in a release
  // build it runs here and Flush must return an error.
  EXPECT_DEBUG_DEATH(
      {
        Result<void> flushed = store.Flush();
        EXPECT_FALSE(flushed.Ok());
      },
      "before Load");
  // Holds for both builds, since a child process would have written to the same file on disk.
  // Writing "other" here would have wiped out "coins", which the store had never read.
  EXPECT_EQ(ReadBytes(m_file), Wrap(R"({"coins": {"int": 500}})"));
}

} // namespace
} // namespace tq
