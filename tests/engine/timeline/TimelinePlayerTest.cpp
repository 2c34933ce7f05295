/*
 * Plays timeline assets built from JSON and checks what their tracks do to objects in a test
 * world. Play resolves each track's binding path and applies time 0; after that TimelineSystem
 * advances the player as Step runs frames of 0.02 s, so 50 frames make one second. SetTime jumps
 * and applies the new pose without a frame. Signals and the player's finished and stopped events
 * are appended to one shared list, which lets a test check their order relative to each other. The
 * last test covers only the parser and its error messages.
 */
#include "engine/timeline/TimelinePlayer.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/timeline/TimelineAnimationTarget.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/timeline/TimelineTypes.h"
#include "tests/support/WorldFixture.h"

#include <nlohmann/json.hpp>

namespace tq::test {
namespace {

// Records the signals that reach it, in order.
class SignalProbe final : public Behaviour {
public:
  // Points at the fixture's list, so several probes and the player's own events share one
  // sequence. It must be set before a signal arrives, as the methods do not check it.
  std::vector<std::string>* calls = nullptr;
  void Ping() { calls->push_back(GetGameObject().Name() + ".Ping"); }
  void Say(const std::string& word) { calls->push_back(GetGameObject().Name() + ".Say " + word); }
};

// A character that plays clips by recording them; its clip "Walk" moves 1 m per second forwards.
class FakeCharacter final : public Behaviour, public TimelineAnimationTarget {
public:
  // Holds just the begin and end of control; the samples in between go to lastClip and lastTime,
  // so the number of frames does not affect the comparison.
  std::vector<std::string> log;
  void BeginTimelineControl() override { log.push_back("begin"); }
  void SampleClip(const std::string& clip, float clipTime, float) override { lastClip = clip, lastTime = clipTime; }
  // Moves by the clip time that passed, whatever the clip: from 0.25 to 0.75 gives 0.5 m along z.
  Motion RootMotion(const std::string&, float from, float to) const override {
    return {{0, 0, to - from}, {1, 0, 0, 0}};
  }
  float ClipLength(const std::string&) const override { return 2.0f; }
  void EndTimelineControl() override { log.push_back("end"); }
  std::string lastClip;
  // Negative until the first sample, a value no clip time in these tests takes.
  float lastTime = -1.0f;
};

class TimelinePlayerTest : public WorldFixture {
protected:
  TimelinePlayerTest() {
    // The type registry is shared by the whole process while the fixture is built for each test,
    // so a static initialiser registers the types once. This has to come before any asset with
    // signals is parsed, because the parser refuses operations that no component has.
    static const bool registered = [] {
      RegisterTimelineTypes();
      TypeRegistry::Get()
          .Register<SignalProbe, Behaviour>("SignalProbe")
          .Op("Ping", &SignalProbe::Ping)
          .Op("Say", &SignalProbe::Say);
      return true;
    }();
    (void)registered;
    world.AddSystem(timelines, SystemRank::Timeline);
    GameObject& go = ActiveScene().CreateObject("Director");
    player = &go.AddComponent<TimelinePlayer>();
    player->OnFinished.AddListener([this] { calls.push_back("finished"); });
    player->OnStopped.AddListener([this] { calls.push_back("stopped"); });
  }
  ~TimelinePlayerTest() override {
    // The objects go first, while `timelines` and `calls` still exist: the player's listeners and
    // the probes refer to `calls`, and both members are destroyed before the base class's world.
    world.DestroyAll();
    world.RemoveSystem(timelines);
  }

  std::shared_ptr<TimelineAsset> Asset(const nlohmann::json& doc) {
    auto parsed = TimelineAsset::Parse(doc, "test.json");
    // EXPECT and not ASSERT, as ASSERT can be used only in functions returning void. On failure an
    // empty asset is returned, so the test fails without a null pointer.
    EXPECT_TRUE(parsed.Ok()) << parsed.ErrorMessage();
    return parsed.Ok() ? parsed.Value() : std::make_shared<TimelineAsset>();
  }
  GameObject& Object(const std::string& name, bool withProbe = false) {
    GameObject& go = ActiveScene().CreateObject(name);
    if (withProbe) go.AddComponent<SignalProbe>().calls = &calls;
    return go;
  }

  TimelineSystem timelines;
  TimelinePlayer* player = nullptr;
  std::vector<std::string> calls;
};

// The lamp is on from 1 to 2 s and from 3 to 4 s; the crate moves in a straight line at 2 m per
// second, so its x is twice the time.
const nlohmann::json kLampShow = {
    {"duration", 4.0},
    {"tracks",
     {{{"type", "activation"}, {"binding", "Lamp"}, {"spans", {{1.0, 2.0}, {3.0, 4.0}}}},
      {{"type", "transform"},
       {"binding", "Crate"},
       {"smooth", false},
       {"keys", {{{"time", 0}, {"position", {0, 0, 0}}}, {{"time", 4}, {"position", {8, 0, 0}}}}}}}}};

TEST_F(TimelinePlayerTest, ActivationSpansSwitchTheirObjectAndKeysMoveAnother) {
  GameObject& lamp = Object("Lamp");
  GameObject& crate = Object("Crate");
  player->Play(Asset(kLampShow));
  // Play has already applied time 0, which lies outside both spans, so the lamp goes dark before
  // any frame runs.
  EXPECT_FALSE(lamp.ActiveSelf());
  const struct {
    int frames;
    bool lampOn;
    float crateX;
  } rows[] = {{25, false, 1.0f}, {50, true, 3.0f}, {50, false, 5.0f}, {50, true, 7.0f}};
  for (const auto& row : rows) {
    Step(row.frames);
    EXPECT_EQ(lamp.ActiveSelf(), row.lampOn) << player->Time();
    EXPECT_NEAR(crate.GetTransform().LocalPosition().x, row.crateX, 1e-3f) << player->Time();
  }
  Step(25); // the end: the last span is over, the crate at its last key
  EXPECT_FALSE(lamp.ActiveSelf());
  EXPECT_NEAR(crate.GetTransform().LocalPosition().x, 8.0f, 1e-4f);
  EXPECT_EQ(calls, (std::vector<std::string>{"finished", "stopped"}));
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(TimelinePlayerTest, SettingTheTimeNearTheEndPlaysTheRestAndEndsAsAFullRunDoes) {
  // Without a "duration" the timeline lasts as long as its content, here 3 s.
  const nlohmann::json doc = {
      {"tracks",
       {{{"type", "activation"}, {"binding", "Cutscene"}, {"spans", {{0.0, 3.0}}}},
        {{"type", "signal"},
         {"binding", "Door"},
         {"signals", {{{"time", 1.0}, {"op", "Ping"}}, {{"time", 2.95}, {"op", "Say"}, {"arg", "late"}}}}},
        {{"type", "transform"},
         {"binding", "Crate"},
         {"keys", {{{"time", 0}, {"position", {0, 0, 0}}}, {{"time", 3}, {"position", {3, 0, 0}}}}}}}}};
  GameObject& cutscene = Object("Cutscene");
  Object("Door", true);
  GameObject& crate = Object("Crate");
  player->Play(Asset(doc));
  EXPECT_TRUE(cutscene.ActiveSelf());
  Step(10);
  // Jumps from 0.2 to 2.9 s. The Ping at 1.0 lies in the part jumped over and must not fire.
  player->SetTime(player->Duration() - 0.1f);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_TRUE(cutscene.ActiveSelf()); // the remainder has yet to play
  // Three frames reach about 2.96 s, past the late signal at 2.95; three more pass the end at 3 s.
  Step(3);
  EXPECT_TRUE(player->IsPlaying());
  Step(3);
  // Ends exactly as after a full run: the span over, the last key reached, the late signal
  // fired (the skipped one did not), finished then stopped.
  EXPECT_FALSE(cutscene.ActiveSelf());
  EXPECT_NEAR(crate.GetTransform().LocalPosition().x, 3.0f, 1e-4f);
  EXPECT_EQ(calls, (std::vector<std::string>{"Door.Say late", "finished", "stopped"}));
}

// Keys carry their channels together and may leave any out: each channel runs through the keys
// that set it, holding its first value before them and its last after.
TEST_F(TimelinePlayerTest, EachChannelRunsThroughTheKeysThatSetItAlone) {
  const nlohmann::json doc = {{"duration", 6.0},
                              {"tracks",
                               {{{"type", "transform"},
                                 {"binding", "Crate"},
                                 {"smooth", false},
                                 {"keys",
                                  {{{"time", 0}, {"position", {0, 0, 0}}, {"rotation", {0, 0, 0}}},
                                   {{"time", 1}, {"rotation", {0, 90, 0}}},
                                   {{"time", 2}, {"position", {4, 0, 0}}},
                                   {{"time", 3}, {"scale", {2, 2, 2}}},
                                   {{"time", 4}, {"position", {4, 6, 0}}}}}},
                                {{"type", "transform"},
                                 {"binding", "Ball"},
                                 {"smooth", true},
                                 {"keys",
                                  {{{"time", 0}, {"position", {0, 0, 0}}},
                                   {{"time", 1}, {"position", {1, 0, 0}}},
                                   {{"time", 2}, {"position", {2, 0, 0}}},
                                   {{"time", 3}, {"position", {3, 0, 0}}}}}}}}};
  Transform& crate = Object("Crate").GetTransform();
  Transform& ball = Object("Ball").GetTransform();
  player->Play(Asset(doc));
  // Position has keys at 0, 2 and 4 s, rotation at 0 and 1 s, scale at 3 s alone. At 1.5 s, x is 4
  // * 1.5 / 2 = 3; at 3 s the crate is halfway from (4, 0, 0) to (4, 6, 0), so y is 3. The ball's
  // last key is at 3 s, and it stays there until the timeline ends at 6.
  const struct {
    float time;
    glm::vec3 position, scale;
    float yaw;   // degrees
    float ballX; // a curve through evenly spaced keys on a line stays on it
  } rows[] = {
      {0.0f, {0, 0, 0}, {2, 2, 2}, 0.0f, 0.0f},  // before the scale key: its value holds
      {0.5f, {1, 0, 0}, {2, 2, 2}, 45.0f, 0.5f}, // position skips the rotation-only key
      {1.5f, {3, 0, 0}, {2, 2, 2}, 90.0f, 1.5f}, // after the last rotation key: it holds
      {3.0f, {4, 3, 0}, {2, 2, 2}, 90.0f, 3.0f}, {4.0f, {4, 6, 0}, {2, 2, 2}, 90.0f, 3.0f},
      {5.0f, {4, 6, 0}, {2, 2, 2}, 90.0f, 3.0f},
  };
  for (const auto& row : rows) {
    // The pose is read straight after SetTime with no Step between, so the times are exact and not
    // sums of frames.
    player->SetTime(row.time);
    const glm::vec3 p = crate.LocalPosition();
    EXPECT_NEAR(glm::distance(p, row.position), 0.0f, 1e-4f) << row.time << ": " << p.x << ", " << p.y;
    EXPECT_NEAR(glm::distance(crate.LocalScale(), row.scale), 0.0f, 1e-4f) << row.time;
    EXPECT_NEAR(crate.LocalEulerAngles().y, row.yaw, 1e-2f) << row.time;
    EXPECT_NEAR(ball.LocalPosition().x, row.ballX, 1e-4f) << row.time;
  }
}

TEST_F(TimelinePlayerTest, SignalsFireInTimeOrderAcrossTracksAndTiesKeepTrackOrder) {
  // Both signal tracks list a later signal first, so the player has to sort them. At 0.5 s B and A
  // tie, and B comes first because its track does.
  const nlohmann::json doc = {
      {"tracks",
       {{{"type", "signal"},
         {"binding", "B"},
         {"signals", {{{"time", 0.5}, {"op", "Ping"}}, {{"time", 0.0}, {"op", "Say"}, {"arg", "zero"}}}}},
        {{"type", "signal"},
         {"binding", "A"},
         {"signals", {{{"time", 0.5}, {"op", "Ping"}}, {{"time", 0.25}, {"op", "Ping"}}}}},
        {{"type", "signal"}, {"binding", "A"}, {"signals", {{{"time", 1.0}, {"op", "SetActive"}, {"arg", false}}}}}}}};
  Object("A", true);
  GameObject& b = Object("B", true);
  player->Play(Asset(doc));
  // Sixty frames make 1.2 s. The last signal sits exactly at the end, 1.0 s, and must still take
  // effect: it switches A off, which is why Find no longer sees it.
  Step(60); // one long run of frames covers them all; a frame that spans several keeps their order
  EXPECT_EQ(calls, (std::vector<std::string>{"B.Say zero", "A.Ping", "B.Ping", "A.Ping", "finished", "stopped"}));
  EXPECT_FALSE(world.Find("A"));
  EXPECT_TRUE(b.ActiveSelf());
}

TEST_F(TimelinePlayerTest, HoldKeepsTheLastFrameAndStopRewinds) {
  GameObject& lamp = Object("Lamp");
  Object("Crate");
  player->WrapMode = TimelineWrapMode::Hold;
  player->Play(Asset(kLampShow));
  // Five seconds of frames for a 4 s timeline: time stops at 4.0, "finished" is reported once and
  // "stopped" not at all.
  Step(250);
  EXPECT_EQ(calls, std::vector<std::string>{"finished"});
  EXPECT_FLOAT_EQ(player->Time(), 4.0f);
  player->SetTime(3.5f); // back from the end: playing again
  EXPECT_TRUE(lamp.ActiveSelf());
  // From 3.5 s, 0.6 s of frames reach the end again, so a second "finished" is reported.
  Step(30);
  EXPECT_EQ(calls, (std::vector<std::string>{"finished", "finished"}));
  // In Hold mode "stopped" comes from this explicit call, which also puts the time back to 0.
  player->Stop();
  EXPECT_EQ(calls.back(), "stopped");
  EXPECT_FLOAT_EQ(player->Time(), 0.0f);
}

TEST_F(TimelinePlayerTest, BindingsByPathCanBeReplacedAtRunTime) {
  GameObject& first = Object("Crate");
  GameObject& second = Object("Other");
  Object("Lamp");
  player->Play(Asset(kLampShow));
  Step(50);
  EXPECT_NEAR(first.GetTransform().LocalPosition().x, 2.0f, 1e-3f);
  // Takes effect in the middle of play: from 1 to 2 s the new object follows the same track and
  // reaches x = 4, while the old one is released without being reset.
  player->SetBinding("Crate", &second);
  Step(50);
  EXPECT_NEAR(first.GetTransform().LocalPosition().x, 2.0f, 1e-3f); // left where it was
  EXPECT_NEAR(second.GetTransform().LocalPosition().x, 4.0f, 1e-3f);

  // Paths reach into children and inactive objects; a track bound to nothing is reported once.
  GameObject& parent = Object("Rig");
  GameObject& child = Scene::CreateChild(parent, "Lamp");
  // Inactive before Play, so the lookup must find an object that is switched off for the span at 0
  // to switch it on.
  child.SetActive(false);
  const nlohmann::json doc = {{"tracks",
                               {{{"type", "activation"}, {"binding", "Rig/Lamp"}, {"spans", {{0.0, 1.0}}}},
                                {{"type", "activation"}, {"binding", "Nowhere"}, {"spans", {{0.0, 1.0}}}}}}};
  player->Play(Asset(doc));
  EXPECT_TRUE(child.ActiveSelf());
  // Several frames run with the unbound track, and the warning must still appear just once.
  Step(5);
  EXPECT_EQ(log.Count("TimelinePlayer on 'Director': track 'Nowhere' of '' drives nothing (no object at 'Nowhere')"),
            1);
}

TEST_F(TimelinePlayerTest, HumanoidClipsPoseTheBoundCharacterAndMoveItsRoot) {
  GameObject& hero = Object("Hero");
  auto& character = hero.AddComponent<FakeCharacter>();
  // The clip plays from 0.5 to 1.5 s, starting 0.25 s into "Walk" and moving the root. Timeline
  // time t therefore maps to clip time t - 0.5 + 0.25.
  const nlohmann::json doc = {
      {"tracks",
       {{{"type", "humanoid"},
         {"binding", "Hero"},
         {"clips", {{{"start", 0.5}, {"duration", 1.0}, {"clip", "Walk"}, {"clipIn", 0.25}, {"moveRoot", true}}}}}}},
      {"duration", 2.0}};
  player->Play(Asset(doc));
  Step(25);
  EXPECT_TRUE(character.log.empty());
  Step(25);
  EXPECT_EQ(character.lastClip, "Walk");
  // At 1.0 s the clip time is 0.75, and the root has walked the 0.5 s since the clip began, not
  // the 0.75 s of clip time.
  EXPECT_NEAR(character.lastTime, 0.75f, 1e-3f);
  EXPECT_NEAR(hero.GetTransform().Position().z, 0.5f, 1e-3f);
  Step(50);
  // The clip ended at 1.5 s, and control was taken and given back once each. The root has gone 1
  // m; the tolerance covers a frame's worth of movement, 0.02 m, at the clip's edges.
  EXPECT_EQ(character.log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_NEAR(hero.GetTransform().Position().z, 1.0f, 0.03f);
}

TEST(TimelineAssetTest, BadDocumentsAreRefusedWithTheFileAndJsonPath) {
  // Each document has one fault, and its message must give the JSON pointer to that place. The
  // text is matched as a part of the message, so some rows leave out the file name.
  const struct {
    const char* doc;
    const char* expected;
  } rows[] = {
      {R"({})", "test.json: /tracks: expected a list of tracks"},
      {R"({"tracks": [{"type": "sound"}]})",
       "test.json: /tracks/0/type: expected activation, transform, signal or humanoid"},
      {R"({"tracks": [{"type": "activation", "spans": [[2, 1]]}]})",
       "test.json: /tracks/0/spans/0: a span must end after it starts"},
      {R"({"tracks": [{"type": "transform", "keys": [{"time": 1}, {"time": 0.5}]}]})",
       "/tracks/0/keys/1/time: keys must be in increasing time order"},
      {R"({"tracks": [{"type": "transform", "keys": [{"time": 0, "colour": [1, 1, 1]}]}]})",
       "/tracks/0/keys/0/colour: unknown key"},
      {R"({"tracks": [{"type": "signal", "signals": [{"time": 1, "op": "Explode"}]}]})",
       "/tracks/0/signals/0/op: no component has an operation 'Explode'"},
      {R"({"tracks": [{"type": "signal", "signals": [{"time": -1, "op": "SetActive"}]}]})",
       "/tracks/0/signals/0/time: a time must be"},
      {R"({"tracks": [], "duration": "long"})", "/duration: expected a time in seconds"},
  };
  for (const auto& row : rows) {
    auto parsed = TimelineAsset::Parse(nlohmann::json::parse(row.doc), "test.json");
    ASSERT_FALSE(parsed.Ok()) << row.doc;
    EXPECT_NE(parsed.ErrorMessage().find(row.expected), std::string::npos) << parsed.ErrorMessage();
  }
}

} // namespace
} // namespace tq::test
