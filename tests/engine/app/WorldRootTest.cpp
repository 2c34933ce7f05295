// Each world is a root of its own: its systems run in their rank order, and two worlds alive at
// once never see each other's input, time or preferences, whatever order they die in.

#include "engine/core/FrameSystem.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/VirtualInput.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "tests/support/WorldFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tq {
namespace {

// Writes its name into a shared list from every hook, so the order of systems shows.
class NamedSystem final : public FrameSystem {
public:
  NamedSystem(std::vector<std::string>& seen, std::string name) : m_seen(seen), m_name(std::move(name)) {}
  void OnInput(World&) override { m_seen.push_back("input:" + m_name); }
  void OnRender(World&) override { m_seen.push_back("render:" + m_name); }

private:
  // Borrowed from the test: the list must exist whenever a frame runs.
  std::vector<std::string>& m_seen;
  std::string m_name;
};

TEST(SystemOrder, SystemsRunInTheirRankOrderWhateverTheOrderTheyWereAddedIn) {
  World world;
  std::vector<std::string> seen;
  world.AddSystem<NamedSystem>(SystemRank::Preferences, seen, "prefs");
  world.AddSystem<NamedSystem>(SystemRank::Render, seen, "render");
  world.AddSystem<NamedSystem>(SystemRank::Input, seen, "input");
  world.AddSystem<NamedSystem>(SystemRank::ScriptedInput, seen, "script");
  world.AddSystem<NamedSystem>(SystemRank::Input, seen, "input2"); // same rank: after the first
  // One frame calls the input hook of all five systems in rank order before the first render hook,
  // which gives two groups of five entries.
  world.RunFrame(0.02f);
  EXPECT_EQ(seen, (std::vector<std::string>{"input:script", "input:input", "input:input2", "input:render",
                                            "input:prefs", "render:script", "render:input", "render:input2",
                                            "render:render", "render:prefs"}));
}

TEST(SystemOrder, ARemovedSystemNoLongerRunsNorAnswersAsAService) {
  World world;
  std::vector<std::string> seen;
  NamedSystem kept(seen, "kept");
  // Added by reference, so the test keeps ownership. Adding also makes the system findable by its
  // type, and removal must undo both.
  world.AddSystem(kept, SystemRank::Ui);
  ASSERT_EQ(world.TryGet<NamedSystem>(), &kept);
  world.RemoveSystem(kept);
  world.RunFrame(0.02f);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(world.TryGet<NamedSystem>(), nullptr);
}

// One run of the game: a world with its own input system and preference store.
struct GameRun {
  explicit GameRun(const std::filesystem::path& prefsFile) : prefs(prefsFile) {
    world = std::make_unique<World>();
    input = &world->AddSystem<InputSystem>(SystemRank::Input);
    world->Provide<PreferenceStore>(prefs);
  }
  // Declared before `world`, so it is destroyed after it: members die in reverse order, and the
  // world refers to this store as a service.
  PreferenceStore prefs;
  std::unique_ptr<World> world;
  // Owned by the world, so it dangles once `world` is reset.
  InputSystem* input = nullptr;
};

SDL_Event KeyDown(SDL_Scancode code) {
  // Zeroed first, so fields not set here, such as the repeat flag, read as 0.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = code;
  return e;
}

TEST(TwoWorlds, SteppedAlternatelyEachKeepsItsOwnInputTimeAndPreferences) {
  test::TempFolder folder;
  GameRun a(folder.Path() / "a.json");
  GameRun b(folder.Path() / "b.json");

  // Makes this the running world, the one that the static calls below act on until b is entered.
  a.world->Enter();
  PlayerPrefs::SetInt("coins", 10);
  VirtualInput::SetAxis("Horizontal", 1.0f);
  Screen::Set(640, 360, 96.0f);
  Time::SetTimeScale(0.5f);
  b.world->Enter();
  PlayerPrefs::SetInt("coins", 99);
  // Sent while b is the running world: the event must still reach the input system it was handed
  // to.
  a.input->HandleEvent(KeyDown(SDL_SCANCODE_A));

  for (int i = 0; i < 3; ++i) {
    // RunFrame leaves its world as the running one, so the static reads after it need no Enter.
    a.world->RunFrame(0.1f);
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 10);
    EXPECT_EQ(Screen::Width(), 640);
    b.world->RunFrame(0.02f);
    EXPECT_FALSE(Input::GetKey(Key::A)) << "a key pressed in the other world";
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 99);
    // Still the default width, as the 640 was set while a was running.
    EXPECT_EQ(Screen::Width(), 1280);
  }
  // Three frames of 0.1 s at half speed give 0.15 s. The other clock is not slowed and shows 0.06
  // s.
  EXPECT_NEAR(a.world->GetClock().time, 3 * 0.1 * 0.5, 1e-6);
  EXPECT_NEAR(b.world->GetClock().time, 3 * 0.02, 1e-6);
  EXPECT_EQ(a.prefs.GetInt("coins"), 10);
  EXPECT_EQ(b.prefs.GetInt("coins"), 99);
}

TEST(TwoWorlds, EitherCanDieFirstAndTheOtherGoesOnRunning) {
  test::TempFolder folder;
  for (const bool firstDiesFirst : {true, false}) {
    SCOPED_TRACE(firstDiesFirst ? "first dies first" : "second dies first");
    GameRun first(folder.Path() / "first.json");
    GameRun second(folder.Path() / "second.json");
    // Written straight to the stores, so it does not matter which world is running at this point.
    first.prefs.SetInt("which", 1);
    second.prefs.SetInt("which", 2);
    GameRun& survivor = firstDiesFirst ? second : first;
    (firstDiesFirst ? first : second).world.reset();
    // The remaining world is the running one without a call to Enter, whether the one that died
    // was made first or second.
    EXPECT_EQ(World::TryRunning(), survivor.world.get());
    survivor.world->RunFrame(0.02f);
    EXPECT_EQ(PlayerPrefs::GetInt("which"), firstDiesFirst ? 2 : 1);
    survivor.world.reset();
    EXPECT_EQ(World::TryRunning(), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("which", -1), -1) << "no world, no store";
  }
}

} // namespace
} // namespace tq
