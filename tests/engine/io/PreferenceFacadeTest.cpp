/*
 * Checks that the static PlayerPrefs calls act on the PreferenceStore last passed to SetStore, and
 * what they do when none is installed. Each test starts with a loaded store in its own temporary
 * folder but must install it itself. The installed pointer outlives a single test, so teardown
 * clears it.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace tq {
namespace {

namespace fs = std::filesystem;

class PreferenceFacadeTest : public ::testing::Test {
protected:
  World world; // first: the facades below reach this world
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "torqway-playerprefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    m_store = std::make_unique<PreferenceStore>(m_folder / "prefs.json");
    ASSERT_TRUE(m_store->Load().Ok());
  }
  void TearDown() override {
    // Runs before m_store is destroyed; otherwise the static pointer would dangle into the next
    // test.
    PlayerPrefs::SetStore(nullptr);
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  fs::path m_folder;
  std::unique_ptr<PreferenceStore> m_store;
};

TEST_F(PreferenceFacadeTest, ForwardsEveryCallToTheInstalledStore) {
  PlayerPrefs::SetStore(m_store.get());
  EXPECT_EQ(PlayerPrefs::Store(), m_store.get());
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 0);
  EXPECT_FALSE(PlayerPrefs::HasKey("coins"));

  PlayerPrefs::SetInt("coins", 500);
  PlayerPrefs::SetFloat("volume", 0.25f);
  PlayerPrefs::SetString("name", "Ada");
  EXPECT_EQ(m_store->GetInt("coins"), 500);
  EXPECT_EQ(m_store->GetFloat("volume"), 0.25f);
  EXPECT_EQ(m_store->GetString("name"), "Ada");

  m_store->SetInt("Activity", 3);
  EXPECT_EQ(PlayerPrefs::GetInt("Activity"), 3);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "Ada");
  // "name" holds a string, so an int read gives the fallback 9 instead of a conversion.
  EXPECT_EQ(PlayerPrefs::GetInt("name", 9), 9);
  EXPECT_TRUE(PlayerPrefs::HasKey("coins"));

  PlayerPrefs::DeleteKey("coins");
  EXPECT_FALSE(m_store->HasKey("coins"));
  PlayerPrefs::Save();
  EXPECT_FALSE(m_store->IsDirty());
  PlayerPrefs::DeleteAll();
  EXPECT_EQ(m_store->Size(), 0u);
}

TEST_F(PreferenceFacadeTest, WithoutAStoreReadsGiveTheFallbackAndWritesWarnOnce) {
  PlayerPrefs::SetStore(nullptr);
  LogCapture capture;
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("coins", 500), 500);
  EXPECT_EQ(PlayerPrefs::GetFloat("v", 1.5f), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetString("s", "x"), "x");
  EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
  EXPECT_TRUE(capture.Lines().empty()) << "reads stay quiet";

  PlayerPrefs::SetInt("coins", 1);
  PlayerPrefs::SetString("s", "y");
  PlayerPrefs::DeleteAll();
  // Three writes give one line: SetInt comes first and is named in it, SetString and DeleteAll add
  // nothing.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
  EXPECT_TRUE(capture.Contains("PlayerPrefs.SetInt(\"coins\") ignored"));

  // Installing and detaching again re-arms the warning for the next detached period.
  PlayerPrefs::SetStore(m_store.get());
  PlayerPrefs::SetStore(nullptr);
  PlayerPrefs::DeleteKey("k");
  EXPECT_EQ(capture.Lines().size(), 2u);
  // The detached SetInt("coins") and SetString("s") were dropped, not queued: the store was
  // installed in between and is still empty.
  EXPECT_EQ(m_store->Size(), 0u);
}

} // namespace
} // namespace tq
