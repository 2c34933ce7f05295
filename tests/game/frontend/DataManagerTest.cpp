// DataManager: creation, the one-instance rule across scene loads, coins, load, and the damaged
// save file that is set aside instead of being overwritten.

#include "game/frontend/DataManager.h"

#include "engine/io/Nrbf.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/frontend/FrontendTypes.h"
#include "game/frontend/SaveLoadData.h"
#include "tests/game/SaveLoadDataFixture.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace nrbf = tq::nrbf;
using savetest::MakeData;
using savetest::Slurp;
using savetest::WriteBytes;

// A typical test here adds a DataManager to a world and compares the record in its memory, the
// record read back from disk through SaveLoadData and the lines caught in the log. Adding the
// component already loads the save or writes the first one, so a test that needs an existing file
// puts it in place before adding the manager, or calls Load afterwards. The save file is the state
// that successive managers share. A world made inside a test must therefore be given the files by
// ShareFiles before its manager is added, which is how a second launch is imitated.
class DataManagerTest : public savetest::SaveDataFixture {
protected:
  DataManager& AddManager(const std::string& name = "DataManager") {
    return ActiveScene().CreateObject(name).AddComponent<DataManager>();
  }
  // Reads the save anew, so a comparison does not lean on the manager's own memory. A failed read
  // is recorded by EXPECT, since ASSERT cannot be used in a function that returns a value. The
  // default record handed back then cannot hide the failure from a test that expects defaults.
  GameData FileRecord() {
    auto read = SaveLoadData::ReadData();
    EXPECT_TRUE(read.Ok()) << read.ErrorMessage();
    return read.Ok() ? *read : GameData();
  }
};

TEST_F(DataManagerTest, FirstLaunchWritesTheDefaultRecord) {
  DataManager& manager = AddManager();
  EXPECT_EQ(log.Count("Default"), 1);
  EXPECT_EQ(log.Count("Load From file"), 0);
  EXPECT_EQ(ErrorsContaining(""), 0);
  EXPECT_EQ(manager.Data, GameData());
  // MakeData takes Activity, UnlockActivity, the player's coins and TaskGenerateFirstTime, in that
  // order; no coins at all is std::nullopt.
  EXPECT_EQ(FileRecord(), MakeData(0, 0, 0, false));
  EXPECT_EQ(DataManager::Instance(), &manager);
}

// The inner block ends the earlier world before the log is cleared, so nothing that run logged,
// even while closing, counts for the second launch. The 75 coins tell a loaded record from a fresh
// one, which has 0.
TEST_F(DataManagerTest, NextLaunchLoadsTheFile) {
  { // the previous run
    tq::World previous;
    ShareFiles(previous);
    previous.ActiveScene().CreateObject("DataManager").AddComponent<DataManager>().SetCoins(75);
  }
  log.Clear();
  DataManager& manager = AddManager();
  EXPECT_EQ(log.Count("Load From file"), 1);
  EXPECT_EQ(log.Count("Default"), 0);
  EXPECT_EQ(manager.GetCoins(), 75);
  EXPECT_EQ(manager.Data, FileRecord());
}

// The manager leaves its scene for the persistent one, so the list of roots changes while the
// world is bringing that scene up. The probes placed behind it would show a root that was passed
// over because of this.
TEST_F(DataManagerTest, RootsAfterTheManagerStillStart) {
  std::vector<std::string> journal;
  auto scene = std::make_unique<tq::Scene>("Garage");
  scene->CreateObject("DataManager").AddComponent<DataManager>();
  for (const char* name : {"Second", "Third"}) {
    auto& probe = scene->CreateObject(name).AddComponent<tq::test::Probe>();
    probe.journal = &journal;
    probe.label = name;
  }
  world.RunScene(std::move(scene));
  Step();
  // The entries are looked for in any order. Third.Update shows that the frame went on past Start
  // for the last root too.
  for (const char* expected : {"Second.Awake", "Third.Awake", "Second.Start", "Third.Start", "Third.Update"})
    EXPECT_NE(std::find(journal.begin(), journal.end(), expected), journal.end()) << expected;
  world.DestroyAll(); // before the journal goes
}

TEST_F(DataManagerTest, ALaterInstanceDestroysItsOwnObjectAndLeavesTheFirstAlone) {
  DataManager& first = AddManager();
  first.SetCoins(20);
  const std::string fileBefore = Slurp(SaveFile());
  log.Clear();

  tq::GameObject& copyObject = ActiveScene().CreateObject("Copy");
  // Destruction is deferred: the copy is only marked at first, so the plain reference stays usable
  // until the step below. The two Refs are taken now because they turn false once their targets
  // are gone.
  tq::Ref<DataManager> copy(&copyObject.AddComponent<DataManager>());
  tq::Ref<tq::GameObject> copyRef(&copyObject);
  EXPECT_TRUE(copyObject.IsDestroyPending());
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text; // neither loads nor saves
  Step();
  EXPECT_FALSE(copyRef);
  EXPECT_FALSE(copy);
  EXPECT_EQ(DataManager::Instance(), &first);
  EXPECT_EQ(first.GetCoins(), 20);
  EXPECT_EQ(Slurp(SaveFile()), fileBefore);
}

TEST_F(DataManagerTest, TheFirstInstanceSurvivesSceneLoadsAndTheReloadedCopyGoesAway) {
  // Builds the same scene anew on each call, with a manager of its own, as loading a level a
  // second time does.
  auto garage = [] {
    auto scene = std::make_unique<tq::Scene>("Garage");
    scene->CreateObject("DataManager").AddComponent<DataManager>();
    scene->CreateObject("Workshop");
    return scene;
  };
  world.RunScene(garage());
  DataManager* first = DataManager::Instance();
  ASSERT_NE(first, nullptr);
  tq::Ref<DataManager> firstRef(first);
  first->SetCoins(5);

  world.SwitchSceneAtEndOfFrame(garage());
  // The switch waits for the end of the first frame. The second runs with the new scene in place,
  // and by then its copy must be gone.
  Step(2);
  ASSERT_TRUE(firstRef);
  EXPECT_EQ(&firstRef->GetGameObject(), world.PersistentScene().Roots().front().get());
  // The balance below could not tell the two managers apart, as a copy that had loaded the file
  // would also hold 5. The pointer does.
  EXPECT_EQ(DataManager::Instance(), first);
  EXPECT_EQ(first->GetCoins(), 5);
  std::vector<DataManager*> alive;
  // Both scenes are searched, since the survivor lives in the persistent one and a leftover copy
  // could sit in either.
  for (tq::Scene* scene : {&world.ActiveScene(), &world.PersistentScene()})
    for (const auto& root : scene->Roots()) root->GetComponentsInChildren<DataManager>(alive);
  EXPECT_EQ(alive, std::vector<DataManager*>{first});
  EXPECT_NE(world.ActiveScene().Find("Workshop"), nullptr);
}

TEST_F(DataManagerTest, SetCoinsAddsSavesAndShowsTheBalance) {
  struct Case {
    int32_t start;
    int add;
    int32_t expected;
  };
  // The amount is added, not assigned, and a balance may go below zero: 20 - 50 gives -30. At the
  // ends it stops instead of wrapping round: INT32_MAX - 5 plus 10 would be 5 too high and stays
  // at INT32_MAX, and INT32_MIN + 1 minus 5 stays at INT32_MIN.
  const std::vector<Case> cases = {
      {20, -50, -30}, {0, 100, 100}, {-30, 0, -30}, {INT32_MAX - 5, 10, INT32_MAX}, {INT32_MIN + 1, -5, INT32_MIN}};
  DataManager& manager = AddManager();
  tq::Text& label = ActiveScene().CreateObject("CoinsLabel").AddComponent<tq::Text>();
  for (const Case& c : cases) {
    manager.Data.m_PlayerData->PlayerCoins = c.start;
    // Overwritten before each case so that adding 0 must also write the label.
    label.SetText("unchanged");
    manager.SetCoins(c.add, &label);
    EXPECT_EQ(manager.GetCoins(), c.expected) << c.start << " + " << c.add;
    EXPECT_EQ(manager.Data.m_PlayerData->PlayerCoins, c.expected);
    EXPECT_EQ(FileRecord().m_PlayerData->PlayerCoins, c.expected);
    EXPECT_EQ(label.GetText(), std::to_string(c.expected));
  }
  // The label may be left out. The last case left the balance at INT32_MIN, so taking one more
  // coin must keep it there.
  manager.SetCoins(-1);
  EXPECT_EQ(FileRecord().m_PlayerData->PlayerCoins, INT32_MIN);
}

// A missing player reads as 0 coins, and the first change creates it: 0 - 50 is saved as -50,
// while the 3, 3 and false beside it are kept.
TEST_F(DataManagerTest, SetCoinsOnARecordWithoutPlayerDataStartsFromZero) {
  ASSERT_TRUE(SaveLoadData::SaveData(MakeData(3, 3, std::nullopt, false)).Ok());
  DataManager& manager = AddManager();
  EXPECT_EQ(manager.GetCoins(), 0);
  manager.SetCoins(-50);
  EXPECT_EQ(FileRecord(), MakeData(3, 3, -50, false));
}

TEST_F(DataManagerTest, LoadTakesTheFileAndSaveWritesData) {
  DataManager& manager = AddManager();
  // Written past the manager, which already holds its own record, so the new values can reach Data
  // only through Load.
  ASSERT_TRUE(SaveLoadData::SaveData(MakeData(4, 2, 9, true)).Ok());
  manager.Load();
  EXPECT_EQ(manager.Data, MakeData(4, 2, 9, true));
  manager.Data.Activity = 8;
  manager.Save();
  EXPECT_EQ(FileRecord(), MakeData(8, 2, 9, true));
  manager.Data.UnlockActivity = 7;
  // The order within the call matters: loading first would bring back the 2 still in the file and
  // lose the 7.
  manager.SaveAndLoad();
  EXPECT_EQ(manager.Data, MakeData(8, 7, 9, true));
  EXPECT_EQ(FileRecord(), manager.Data);
}

// At creation a missing file leads to a default record being written; here the manager already has
// a record, and its 40 coins must not fall back to 0.
TEST_F(DataManagerTest, LoadWithoutAFileLogsNoFileFoundAndKeepsData) {
  DataManager& manager = AddManager();
  manager.SetCoins(40);
  fs::remove(SaveFile());
  log.Clear();
  manager.Load();
  EXPECT_EQ(log.Count("No File Found"), 1);
  EXPECT_EQ(manager.GetCoins(), 40);
}

// The bytes are a std::string and not a C string because a binary save can hold zero bytes, which
// would cut a C string short.
struct Damage {
  const char* name;
  std::string bytes;
};

// Damage covers more than broken bytes: the last case is a complete, well-formed graph whose root
// is a PlayerData, so it fails only when it is mapped onto the record.
std::vector<Damage> Damages() {
  nrbf::Graph playerRoot;
  playerRoot.SetRoot(playerRoot.Add(PlayerData(12).ToRecord(std::string(nrbf::kDefaultLibrary))));
  std::vector<uint8_t> player = nrbf::Writer::Write(playerRoot).Value();
  // None of these values is a default, so anything taken over from the half file would show
  // against the fresh record.
  std::vector<uint8_t> good = nrbf::Writer::Write(MakeData(5, 5, 500, true).ToGraph()).Value();
  return {
      {"garbage", "not a save file at all"},
      {"empty", ""},
      {"truncated", std::string(good.begin(), good.begin() + good.size() / 2)},
      {"another root type", std::string(player.begin(), player.end())},
  };
}

TEST_F(DataManagerTest, ADamagedFileIsSetAsideAndAFreshRecordSaved) {
  for (const Damage& damage : Damages()) {
    SCOPED_TRACE(damage.name);
    tq::World run; // each case is a launch of its own
    ShareFiles(run);
    // The prefix matches both the save and the copy set aside by the previous case; with both
    // gone, exactly one damaged copy is expected below.
    for (const fs::path& old : savetest::FilesStartingWith(folder.Path(), "Gearloft.Data")) fs::remove(old);
    WriteBytes(SaveFile(), damage.bytes);
    log.Clear();

    DataManager& manager = run.ActiveScene().CreateObject("DataManager").AddComponent<DataManager>();
    std::vector<fs::path> aside = savetest::FilesStartingWith(folder.Path(), "Gearloft.Data.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Slurp(aside[0]), damage.bytes);
    EXPECT_EQ(manager.Data, GameData());
    EXPECT_EQ(FileRecord(), GameData());
    EXPECT_EQ(log.Count("Load From file"), 0);
    EXPECT_EQ(log.Count("Default"), 1);
    ASSERT_EQ(ErrorsContaining(aside[0].string()), 1);
    // The closing quote matters: the path set aside begins with the save's own path, and without
    // the quote it would match as well.
    EXPECT_EQ(ErrorsContaining("'" + SaveFile().string() + "'"), 1);
  }
}

// During a run the record in memory is worth more than defaults: the 33 coins are what goes into
// the new file, and the scribbled bytes are kept beside it.
TEST_F(DataManagerTest, ADamagedFileFoundByLoadIsSetAsideAndDataWrittenInItsPlace) {
  DataManager& manager = AddManager();
  manager.SetCoins(33);
  WriteBytes(SaveFile(), "scribbled over");
  log.Clear();
  manager.Load();
  EXPECT_EQ(manager.GetCoins(), 33);
  EXPECT_EQ(FileRecord(), manager.Data);
  std::vector<fs::path> aside = savetest::FilesStartingWith(folder.Path(), "Gearloft.Data.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Slurp(aside[0]), "scribbled over");
  EXPECT_EQ(ErrorsContaining(aside[0].string()), 1);
}

// As root a permission bit does not stop reading, so a folder and a symlink loop in the save's
// place stand in for a file the game may not read. Either way the file is not damaged: it stays
// where it is, the game says so, and nothing overwrites it for the run.
TEST_F(DataManagerTest, AnUnreadableSaveStaysWhereItIsAndIsNeverOverwritten) {
  for (const char* kind : {"folder", "loop"}) {
    SCOPED_TRACE(kind);
    tq::World run;
    ShareFiles(run);
    // Clears what the previous kind left; for a symlink this removes the link itself without
    // following it.
    fs::remove_all(SaveFile());
    // A link that points at itself cannot be resolved, so opening it fails although the name
    // exists.
    if (std::string(kind) == "folder")
      fs::create_directory(SaveFile());
    else
      fs::create_symlink(SaveFile(), SaveFile());
    log.Clear();

    DataManager& manager = run.ActiveScene().CreateObject("DataManager").AddComponent<DataManager>();
    EXPECT_EQ(manager.Data, GameData());
    EXPECT_EQ(ErrorsContaining("cannot be read"), 1);
    EXPECT_EQ(ErrorsContaining("left as it is"), 1);
    // The three calls cover each way to the file. The 5 coins must outlast Load, which finds
    // nothing it can read.
    manager.SetCoins(5);
    manager.Save();
    manager.Load();
    EXPECT_EQ(manager.GetCoins(), 5) << "the run goes on in memory";
    // is_symlink looks at the link itself and comes first, so is_directory, which would follow the
    // loop, is not asked about it.
    EXPECT_TRUE(fs::is_symlink(SaveFile()) || fs::is_directory(SaveFile()));
    EXPECT_TRUE(savetest::FilesStartingWith(folder.Path(), "Gearloft.Data.damaged-").empty());
    EXPECT_EQ(savetest::FilesStartingWith(folder.Path(), "Gearloft.Data").size(), 1u);
    EXPECT_GE(ErrorsContaining("not saved"), 1);
    fs::remove_all(SaveFile());
  }
}

TEST_F(DataManagerTest, ASaveWithoutReadPermissionIsKeptAsItIs) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  ASSERT_TRUE(SaveLoadData::SaveData(savetest::MakeData(3, 2, 99, true)).Ok());
  const std::string before = Slurp(SaveFile());
  fs::permissions(SaveFile(), fs::perms::none);
  DataManager& manager = AddManager();
  manager.SetCoins(1);
  // Reading is allowed again before Slurp, which could not open the file otherwise. Both creation
  // and SetCoins had a chance to replace the 99 coins by then.
  fs::permissions(SaveFile(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Slurp(SaveFile()), before);
}

TEST_F(DataManagerTest, InstanceIsNoneWithoutAManager) {
  EXPECT_EQ(DataManager::Instance(), nullptr);
  ActiveScene().CreateObject("Other");
  EXPECT_EQ(DataManager::Instance(), nullptr);
}

// Scenes hold DataManager by its registered name; its operations are bindable.
TEST_F(DataManagerTest, IsRegisteredForScenes) {
  // A static initialiser runs once per process, so repeating the test does not register the types
  // twice. The comma expression only supplies a value to store.
  static const bool registered = (RegisterFrontendTypes(), true);
  (void)registered;
  const tq::TypeInfo* type = tq::TypeRegistry::Get().Find("DataManager");
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->create);
  std::unique_ptr<tq::Component> made = type->create();
  EXPECT_NE(dynamic_cast<DataManager*>(made.get()), nullptr);
  for (const char* op : {"Save", "Load", "SaveAndLoad"})
    EXPECT_NE(type->FindOperation(op, tq::ArgKind::None), nullptr) << op;
}

} // namespace
