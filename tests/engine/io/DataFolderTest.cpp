/*
 * Checks how the data folder is chosen, created and prepared. Resolve only picks a path and names
 * its source: the override first, then TORQWAY_DATA_DIR, then XDG_DATA_HOME, then HOME. It reads
 * variables through a function passed in, so the table of cases never touches the real
 * environment. Create makes the folder on disk and uses the source name in its errors, and Prepare
 * does both with the process environment. The disk tests work inside a temporary folder of their
 * own.
 */
#include "engine/io/DataFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace tq {
namespace {

namespace fs = std::filesystem;

using Env = std::map<std::string, std::string>;

// The map is captured by value, so the returned function stays valid after the caller's map is
// gone. A variable set to "" is returned as an empty string, not as nullopt, which lets the cases
// tell empty from unset.
DataFolder::Environment From(const Env& env) {
  return [env](std::string_view name) -> std::optional<std::string> {
    const auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

struct ResolveCase {
  const char* name;
  std::string override;
  Env env;
  std::string path; // empty: resolution fails
  std::string source;
};

class DataFolderResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DataFolderResolveTest, PicksTheFirstUsableSource) {
  const ResolveCase& c = GetParam();
  Result<DataFolder::Choice> choice = DataFolder::Resolve(c.override, From(c.env));
  if (c.path.empty()) {
    // The streamed text is evaluated only if the assertion fails, which is when there is a choice
    // to read.
    ASSERT_FALSE(choice.Ok()) << choice->path;
    // The error has to tell the user both ways out: the variable and the command line option.
    EXPECT_NE(choice.ErrorMessage().find("TORQWAY_DATA_DIR"), std::string::npos) << choice.ErrorMessage();
    EXPECT_NE(choice.ErrorMessage().find("--data-dir"), std::string::npos) << choice.ErrorMessage();
    return;
  }
  ASSERT_TRUE(choice.Ok()) << choice.ErrorMessage();
  EXPECT_EQ(choice->path, fs::path(c.path));
  EXPECT_EQ(choice->source, c.source);
}

const Env kAll = {{"TORQWAY_DATA_DIR", "/env/dir"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ada"}};

// An empty or relative XDG_DATA_HOME is skipped in favour of HOME, while an empty or relative HOME
// leaves nothing to fall back on and fails. A relative override is kept as given, since making it
// absolute is left to Create. The XDG folder gets "/torqway" appended and HOME gets
// "/.local/share/torqway"; the override and TORQWAY_DATA_DIR are used unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, DataFolderResolveTest,
    ::testing::Values(
        ResolveCase{"OverrideWins", "/cli/dir", kAll, "/cli/dir", "--data-dir"},
        ResolveCase{"RelativeOverrideKept", "saves", kAll, "saves", "--data-dir"},
        ResolveCase{"EnvironmentVariableNext", "", kAll, "/env/dir", "TORQWAY_DATA_DIR"},
        ResolveCase{"EmptyEnvironmentVariableIgnored",
                    "",
                    {{"TORQWAY_DATA_DIR", ""}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ada"}},
                    "/xdg/torqway",
                    "XDG_DATA_HOME"},
        ResolveCase{
            "XdgDataHome", "", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ada"}}, "/xdg/torqway", "XDG_DATA_HOME"},
        ResolveCase{"EmptyXdgUsesHome",
                    "",
                    {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ada"}},
                    "/home/ada/.local/share/torqway",
                    "HOME"},
        ResolveCase{"RelativeXdgIgnored",
                    "",
                    {{"XDG_DATA_HOME", "rel/xdg"}, {"HOME", "/home/ada"}},
                    "/home/ada/.local/share/torqway",
                    "HOME"},
        ResolveCase{"HomeOnly", "", {{"HOME", "/home/ada"}}, "/home/ada/.local/share/torqway", "HOME"},
        ResolveCase{"NothingSet", "", {}, "", ""}, ResolveCase{"EmptyHome", "", {{"HOME", ""}}, "", ""},
        ResolveCase{"RelativeHome", "", {{"HOME", "home"}, {"XDG_DATA_HOME", "x"}}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class DataFolderCreateTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "torqway-datafolder-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and that string
    // then holds the real path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw when the cleanup fails.
    fs::remove_all(m_root, ec);
  }
  fs::path m_root;
};

TEST_F(DataFolderCreateTest, CreatesMissingParentsPrivateToTheUser) {
  const fs::path target = m_root / "a" / "b" / "torqway";
  Result<fs::path> made = DataFolder::Create(target, "XDG_DATA_HOME");
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  EXPECT_EQ(*made, target);
  for (const fs::path& level : {m_root / "a", m_root / "a" / "b", target}) {
    ASSERT_TRUE(fs::is_directory(level)) << level;
    struct stat st {};
    ASSERT_EQ(::stat(level.c_str(), &st), 0);
    // The mask keeps the permission bits; 0700 gives access to the owner alone. Parents made on
    // the way must be as private as the folder itself.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
  }
  // Second start: the folder is already there.
  Result<fs::path> again = DataFolder::Create(target.string() + "/", "XDG_DATA_HOME");
  ASSERT_TRUE(again.Ok()) << again.ErrorMessage();
  // The trailing slash passed in is gone from the result.
  EXPECT_EQ(*again, target);
}

TEST_F(DataFolderCreateTest, RelativePathsBecomeAbsolute) {
  const fs::path before = fs::current_path();
  fs::current_path(m_root);
  Result<fs::path> made = DataFolder::Create("saves/../data", "--data-dir");
  // Restored before the assertions: a failing ASSERT returns at once and would leave the process
  // in a folder that TearDown removes.
  fs::current_path(before);
  ASSERT_TRUE(made.Ok()) << made.ErrorMessage();
  EXPECT_EQ(*made, m_root / "data");
  EXPECT_TRUE(fs::is_directory(m_root / "data"));
}

TEST_F(DataFolderCreateTest, AFileInTheWayIsAnErrorNamingPathAndSource) {
  std::ofstream(m_root / "file") << "x";
  // The first target is the file itself, the second needs the file as a parent folder.
  for (const fs::path& target : {m_root / "file", m_root / "file" / "torqway"}) {
    Result<fs::path> made = DataFolder::Create(target, "TORQWAY_DATA_DIR");
    ASSERT_FALSE(made.Ok()) << target;
    EXPECT_NE(made.ErrorMessage().find(target.string()), std::string::npos) << made.ErrorMessage();
    EXPECT_NE(made.ErrorMessage().find("TORQWAY_DATA_DIR"), std::string::npos) << made.ErrorMessage();
  }
}

TEST_F(DataFolderCreateTest, PrepareUsesTheProcessEnvironment) {
  const char* old = std::getenv("TORQWAY_DATA_DIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TORQWAY_DATA_DIR", (m_root / "from-env").c_str(), 1);
  Result<fs::path> fromEnv = DataFolder::Prepare("");
  // The variable is still set here, so this also shows the override winning over it.
  Result<fs::path> fromOverride = DataFolder::Prepare((m_root / "from-cli").string());
  if (saved)
    ::setenv("TORQWAY_DATA_DIR", saved->c_str(), 1);
  else
    ::unsetenv("TORQWAY_DATA_DIR");

  ASSERT_TRUE(fromEnv.Ok()) << fromEnv.ErrorMessage();
  EXPECT_EQ(*fromEnv, m_root / "from-env");
  ASSERT_TRUE(fromOverride.Ok()) << fromOverride.ErrorMessage();
  EXPECT_EQ(*fromOverride, m_root / "from-cli");
  EXPECT_TRUE(fs::is_directory(m_root / "from-env"));
  EXPECT_TRUE(fs::is_directory(m_root / "from-cli"));
}

} // namespace
} // namespace tq
