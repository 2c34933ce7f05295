// The save file operations: path, save and load, the missing-file and bad-file cases, removal.

#include "game/frontend/SaveLoadData.h"

#include "engine/io/Nrbf.h"
#include "tests/game/SaveLoadDataFixture.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace nrbf = tq::nrbf;
using savetest::MakeData;
using savetest::Slurp;
using savetest::WriteBytes;

// Adds nothing to the shared fixture except a suite name; the temporary folder, the captured log
// and the preference store the tests use are inherited.
class SaveLoadDataTest : public savetest::SaveDataFixture {};

TEST_F(SaveLoadDataTest, FileLivesInTheDataFolder) {
  EXPECT_EQ(SaveLoadData::fileName, "Gearloft.Data");
  EXPECT_EQ(SaveLoadData::Path(), SaveFile());
  // Checked before the first save, so the later true result can only come from SaveData having
  // created the file.
  EXPECT_FALSE(SaveLoadData::FileCheck());
  ASSERT_TRUE(SaveLoadData::SaveData(GameData()).Ok());
  EXPECT_TRUE(SaveLoadData::FileCheck());
  EXPECT_TRUE(fs::is_regular_file(SaveFile()));
}

TEST_F(SaveLoadDataTest, WhatIsSavedLoadsBack) {
  // The rows cover a default record, both ends of the 32-bit range, a negative value and an absent
  // optional. Each pass saves over the previous file, so a save that silently did nothing would
  // load the older record and compare unequal.
  for (const GameData& data : {GameData(), MakeData(7, 3, 250, true), MakeData(INT32_MIN, INT32_MAX, -30, false),
                               MakeData(2, 1, std::nullopt, true)}) {
    ASSERT_TRUE(SaveLoadData::SaveData(data).Ok());
    std::optional<GameData> loaded = SaveLoadData::LoadData();
    ASSERT_TRUE(loaded.has_value()) << savetest::PeerLine(data);
    EXPECT_EQ(*loaded, data);
  }
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

// The writer is .NET-exact, so the file is exactly the stream of the record's graph.
TEST_F(SaveLoadDataTest, FileIsTheRecordsStreamAndNothingElse) {
  GameData data = MakeData(5, 4, 99, true);
  // The file starts out as 4096 filler bytes. A save that wrote over the front without replacing
  // the whole file would leave a tail of x behind any shorter stream, and the comparison below
  // would fail.
  WriteBytes(SaveFile(), std::string(4096, 'x'));
  ASSERT_TRUE(SaveLoadData::SaveData(data).Ok());
  std::vector<uint8_t> expected = nrbf::Writer::Write(data.ToGraph()).Value();
  EXPECT_EQ(Slurp(SaveFile()), std::string(expected.begin(), expected.end()));
  // No temporary file may remain beside the finished one after a successful save.
  EXPECT_TRUE(savetest::FilesStartingWith(folder.Path(), "Gearloft.Data.tmp").empty());
}

TEST_F(SaveLoadDataTest, MissingFileLoadsNothingAndLogsNoFileFound) {
  EXPECT_FALSE(SaveLoadData::LoadData().has_value());
  // This has to be an ASSERT, because the next lines index the first entry.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, tq::LogLevel::Error);
  EXPECT_EQ(log.Lines()[0].text, "No File Found");
  EXPECT_FALSE(SaveLoadData::FileCheck()); // looking created nothing
}

// LoadData only reports: it leaves a bad file where it is for DataManager to set aside.
TEST_F(SaveLoadDataTest, FilesThatAreNotAGameDataLoadNothingAndStayAsTheyAre) {
  // A well-formed stream whose root is a PlayerData record, so it is the root's class that is
  // refused and not the encoding.
  nrbf::Graph playerRoot;
  playerRoot.SetRoot(playerRoot.Add(PlayerData(12).ToRecord(std::string(nrbf::kDefaultLibrary))));
  std::vector<uint8_t> playerBytes = nrbf::Writer::Write(playerRoot).Value();
  std::vector<uint8_t> good = nrbf::Writer::Write(GameData().ToGraph()).Value();
  // Each row pairs the file's content with text its single logged error must contain. Only the
  // first row pins down the reason; the others just require the file name.
  struct Case {
    const char* name;
    std::string bytes;
    const char* fragment;
  };
  const std::vector<Case> cases = {
      {"another root type", std::string(playerBytes.begin(), playerBytes.end()), "expected a GameData"},
      {"truncated", std::string(good.begin(), good.end() - 5), "Gearloft.Data"},
      {"empty", "", "Gearloft.Data"},
      {"text", "{\"Activity\": 3}", "Gearloft.Data"},
  };
  for (const Case& c : cases) {
    // Cleared on each pass so that the counts of exactly one below belong to this case alone.
    log.Clear();
    WriteBytes(SaveFile(), c.bytes);
    EXPECT_FALSE(SaveLoadData::LoadData().has_value()) << c.name;
    EXPECT_EQ(ErrorsContaining(SaveFile().string()), 1) << c.name;
    EXPECT_EQ(ErrorsContaining(c.fragment), 1) << c.name;
    // Compares the whole content, so a load that rewrote, truncated or removed the bad file would
    // be caught.
    EXPECT_EQ(Slurp(SaveFile()), c.bytes) << c.name;
    EXPECT_FALSE(SaveLoadData::ReadData().Ok()) << c.name;
  }
  EXPECT_TRUE(savetest::FilesStartingWith(folder.Path(), "Gearloft.Data.damaged").empty());
}

TEST_F(SaveLoadDataTest, OversizedFileIsRefusedUnread) {
  std::vector<uint8_t> good = nrbf::Writer::Write(GameData().ToGraph()).Value();
  std::string bytes(good.begin(), good.end());
  // One byte above the limit is the smallest size that must be refused.
  bytes.resize(SaveLoadData::kMaxFileBytes + 1, '\0'); // a valid stream followed by junk
  WriteBytes(SaveFile(), bytes);
  auto read = SaveLoadData::ReadData();
  ASSERT_FALSE(read.Ok());
  // Matching the message separates a refusal by size from a parse error, which the trailing zeros
  // might also cause.
  EXPECT_NE(read.ErrorMessage().find("over the limit"), std::string::npos) << read.ErrorMessage();
}

// BinaryFormatter with TypesWhenNeeded leaves the member types out of the class records.
TEST_F(SaveLoadDataTest, RecordsWrittenWithoutMemberTypesLoad) {
  GameData data = MakeData(6, 5, 321, true);
  nrbf::Graph graph = data.ToGraph();
  // Drops the member types from each record. FindClass is dereferenced unchecked, so this relies
  // on every object in the graph being a class record.
  for (const auto& [id, object] : graph.Objects()) graph.FindClass(nrbf::ObjectRef{id})->typesInRecord = false;
  ASSERT_TRUE(nrbf::Writer::WriteFile(graph, SaveFile()).Ok());
  nrbf::ReadOptions options;
  // Supplies the member types the stream leaves out, which the reader needs to decode the fields.
  options.memberTypes = &GameData::MemberTypes;
  auto stored = nrbf::Reader::ReadFile(SaveFile(), options);
  ASSERT_TRUE(stored.Ok()) << stored.ErrorMessage();
  // Proves the file on disk really lacks the types; otherwise the ReadData check below could pass
  // without exercising that path.
  ASSERT_FALSE(stored->RootClass().Value()->typesInRecord);
  auto read = SaveLoadData::ReadData();
  ASSERT_TRUE(read.Ok()) << read.ErrorMessage();
  EXPECT_EQ(*read, data);
}

TEST_F(SaveLoadDataTest, RemoveDeletesTheFileAndClearsThePreferences) {
  ASSERT_TRUE(SaveLoadData::SaveData(MakeData(1, 1, 5, false)).Ok());
  tq::PlayerPrefs::SetInt("coins", 500);
  tq::PlayerPrefs::SetInt("Player0", 1);
  SaveLoadData::RemoveData();
  EXPECT_FALSE(fs::exists(SaveFile()));
  EXPECT_FALSE(SaveLoadData::FileCheck());
  EXPECT_FALSE(tq::PlayerPrefs::HasKey("coins"));
  EXPECT_FALSE(tq::PlayerPrefs::HasKey("Player0"));
  // The whole store is emptied, not just the two keys set above.
  EXPECT_EQ(prefs.Size(), 0u);
  EXPECT_EQ(ErrorsContaining(""), 0);
}

// With no file to delete, RemoveData logs the error and leaves the preferences alone, unlike the
// successful removal above, which clears them.
TEST_F(SaveLoadDataTest, RemoveWithoutAFileLogsNoFileFoundAndKeepsThePreferences) {
  tq::PlayerPrefs::SetInt("coins", 500);
  tq::PlayerPrefs::SetInt("Activity", 3);
  SaveLoadData::RemoveData();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, tq::LogLevel::Error);
  EXPECT_EQ(log.Lines()[0].text, "No File Found");
  EXPECT_EQ(tq::PlayerPrefs::GetInt("coins"), 500);
  EXPECT_EQ(tq::PlayerPrefs::GetInt("Activity"), 3);
}

TEST_F(SaveLoadDataTest, SetAsideKeepsTheBytesUnderAFreshName) {
  WriteBytes(SaveFile(), "first");
  auto first = SaveLoadData::SetAsideData();
  ASSERT_TRUE(first.Ok()) << first.ErrorMessage();
  WriteBytes(SaveFile(), "second");
  auto second = SaveLoadData::SetAsideData();
  ASSERT_TRUE(second.Ok()) << second.ErrorMessage();
  EXPECT_FALSE(fs::exists(SaveFile()));
  // Distinct names keep the second damaged file from replacing the first; both contents are read
  // back below.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->parent_path(), folder.Path());
  EXPECT_TRUE(first->filename().string().starts_with("Gearloft.Data.damaged-")) << *first;
  EXPECT_EQ(Slurp(*first), "first");
  EXPECT_EQ(Slurp(*second), "second");
  EXPECT_FALSE(SaveLoadData::SetAsideData().Ok()); // nothing left to move
}

TEST_F(SaveLoadDataTest, WithoutADataFolderNothingIsWrittenAnywhere) {
  tq::DataFolder::SetCurrent({});
  EXPECT_TRUE(SaveLoadData::Path().empty());
  EXPECT_FALSE(SaveLoadData::FileCheck());
  auto saved = SaveLoadData::SaveData(GameData());
  EXPECT_FALSE(saved.Ok());
  EXPECT_EQ(ErrorsContaining("no data folder"), 1);
  // An empty folder joined with the file name would give a relative path, which resolves against
  // the working directory, so that is where a stray file would appear.
  EXPECT_FALSE(fs::exists(fs::current_path() / "Gearloft.Data"));
  // The current folder is static state, so it is put back. Only EXPECT checks come before this
  // line, so a failed one cannot skip it.
  tq::DataFolder::SetCurrent(folder.Path());
}

} // namespace
