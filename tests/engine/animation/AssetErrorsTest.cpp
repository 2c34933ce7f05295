/*
 * Feeds malformed controller and clip documents to the two animation parsers and checks that the
 * message points to the mistake by file and JSON path. Two tables of bad documents drive two
 * parameterised tests: a row is parsed, and its expected fragment is looked for in the message.
 * Controller rows run on the animation fixture because some refer to a clip that has to exist;
 * clip rows need no such setup. A separate test checks values read from curves under three kinds
 * of interpolation.
 */
#include "tests/engine/animation/AnimationFixture.h"

namespace tq::test {
namespace {

// One table row, shared by both suites. The text has to be well-formed JSON that is wrong in
// content, because it goes through the JSON library before it reaches the parser under test.
struct BadAsset {
  const char* what;
  const char* text;
  const char* error; // expected fragment: file, JSON path and reason
};

// The fixture already brings gtest's test base, so parameter support is mixed in through
// WithParamInterface; TestWithParam would add a second base.
class ControllerErrors : public AnimationFixture, public ::testing::WithParamInterface<BadAsset> {
protected:
  // Two blend tree rows use the clip Idle correctly and are wrong elsewhere. With the clip
  // registered, the error they get is the one they expect and not a missing clip.
  void SetUp() override { AddHoldClip("Idle", "Box", 0.0f); }
};

TEST_P(ControllerErrors, AreReportedWithFileAndJsonPath) {
  auto parsed = AnimatorController::Parse(nlohmann::json::parse(GetParam().text), "content/controllers/Bad.json");
  ASSERT_FALSE(parsed.Ok()) << GetParam().what;
  // The fragment may sit anywhere in the message, so a row can leave out the front of a long path,
  // as the condition mode row does with /conditions/0/mode.
  EXPECT_NE(parsed.ErrorMessage().find(GetParam().error), std::string::npos) << parsed.ErrorMessage();
  // rfind with position 0 can match at the very start or not at all, which makes this a
  // starts-with check.
  EXPECT_EQ(parsed.ErrorMessage().rfind("content/controllers/Bad.json: ", 0), 0u) << parsed.ErrorMessage();
}

// Rows that aim at one transition rule satisfy the others: the unknown target and the negative
// duration both carry an exitTime, since without it the transition would also lack conditions or
// an exit time. The two parameter rows have an empty layers list, so the parameter error has to be
// reported in spite of it.
INSTANTIATE_TEST_SUITE_P(
    EachKind, ControllerErrors,
    ::testing::Values(
        BadAsset{"no layers", R"({"parameters": []})", "/layers: expected a non-empty array"},
        BadAsset{"parameter type", R"({"parameters": [{"name": "F", "type": "double"}], "layers": []})",
                 "/parameters/0/type: expected float, int, bool or trigger"},
        BadAsset{"duplicate parameter",
                 R"({"parameters": [{"name": "F", "type": "float"}, {"name": "F", "type": "bool"}], "layers": []})",
                 "/parameters/1/name: a second parameter"},
        BadAsset{"missing clip", R"({"layers": [{"name": "B", "states": [{"name": "S", "clip": "Nope"}]}]})",
                 "/layers/0/states/0/clip: "},
        BadAsset{"duplicate state", R"({"layers": [{"name": "B", "states": [{"name": "S"}, {"name": "S"}]}]})",
                 "/layers/0/states/1/name: a second state"},
        BadAsset{"default state", R"({"layers": [{"name": "B", "defaultState": "X", "states": [{"name": "S"}]}]})",
                 "/layers/0/defaultState: no state called \"X\""},
        BadAsset{"layer weight", R"({"layers": [{"name": "B", "weight": 2, "states": [{"name": "S"}]}]})",
                 "/layers/0/weight: expected a number from 0 to 1"},
        BadAsset{"blending", R"({"layers": [{"name": "B", "blending": "multiply", "states": [{"name": "S"}]}]})",
                 "/layers/0/blending: expected override or additive"},
        BadAsset{
            "transition target",
            R"({"layers": [{"name": "B", "states": [{"name": "S", "transitions": [{"to": "T", "exitTime": 1}]}]}]})",
            "/layers/0/states/0/transitions/0/to: no state called \"T\""},
        BadAsset{"transition that always fires",
                 R"({"layers": [{"name": "B", "states": [{"name": "S", "transitions": [{"to": "S"}]}]}]})",
                 "/layers/0/states/0/transitions/0: a transition needs conditions or an exit time"},
        BadAsset{
            "condition parameter",
            R"({"layers": [{"name": "B", "states": [{"name": "S", "transitions": [{"to": "S", "conditions": [{"parameter": "G", "mode": "if"}]}]}]}]})",
            "/layers/0/states/0/transitions/0/conditions/0/parameter: no parameter called \"G\""},
        BadAsset{
            "condition mode",
            R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"name": "B", "states": [{"name": "S", "transitions": [{"to": "S", "conditions": [{"parameter": "F", "mode": "if"}]}]}]}]})",
            "/conditions/0/mode: \"if\" does not apply to parameter \"F\""},
        BadAsset{
            "any-state transition",
            R"({"layers": [{"name": "B", "states": [{"name": "S"}], "anyStateTransitions": [{"to": "S", "duration": -1, "exitTime": 1}]}]})",
            "/layers/0/anyStateTransitions/0/duration: expected a number"},
        BadAsset{
            "blend tree parameter",
            R"({"parameters": [{"name": "A", "type": "bool"}], "layers": [{"name": "B", "states": [{"name": "S", "blendTree": {"type": "1d", "parameter": "A", "children": [{"clip": "Idle", "threshold": 0}]}}]}]})",
            "/layers/0/states/0/blendTree/parameter: parameter \"A\" is a bool"},
        BadAsset{
            "2d tree",
            R"({"parameters": [{"name": "X", "type": "float"}], "layers": [{"name": "B", "states": [{"name": "S", "blendTree": {"type": "2d", "parameters": ["X"], "children": []}}]}]})",
            "/layers/0/states/0/blendTree/parameters: expected two parameter names"},
        BadAsset{
            "tree child",
            R"({"parameters": [{"name": "X", "type": "float"}], "layers": [{"name": "B", "states": [{"name": "S", "blendTree": {"type": "1d", "parameter": "X", "children": [{"clip": "Idle"}]}}]}]})",
            "/blendTree/children/0/threshold: expected a number"},
        BadAsset{"behaviour type",
                 R"({"layers": [{"name": "B", "states": [{"name": "S", "behaviours": [{"type": "Nope"}]}]}]})",
                 "/layers/0/states/0/behaviours/0/type: no state-behaviour type \"Nope\""},
        BadAsset{"speed parameter", R"({"layers": [{"name": "B", "states": [{"name": "S", "speedParameter": "Q"}]}]})",
                 "/layers/0/states/0/speedParameter: no parameter called \"Q\""},
        BadAsset{"unknown key", R"({"layers": [{"name": "B", "states": [{"name": "S", "clips": "Idle"}]}]})",
                 "/layers/0/states/0/clips: unknown key"}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores here, so "any-state transition" becomes
      // any_state_transition. Row names must still differ from each other after that.
      std::string n = info.param.what;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

class ClipErrors : public ::testing::TestWithParam<BadAsset> {};

TEST_P(ClipErrors, AreReportedWithFileAndJsonPath) {
  auto parsed = AnimationClip::Parse(nlohmann::json::parse(GetParam().text), "content/clips/Bad.json");
  ASSERT_FALSE(parsed.Ok()) << GetParam().what;
  // File name and fragment are joined before the search, so unlike the controller rows a fragment
  // here has to give the JSON path from its root.
  EXPECT_NE(parsed.ErrorMessage().find(std::string("content/clips/Bad.json: ") + GetParam().error), std::string::npos)
      << parsed.ErrorMessage();
}

// Key times are judged against the key before: 0.2 after 0.5 is blamed on keys/1, the later of the
// two. The event row sets a length of 1 s so that its event at 2 s lies outside.
INSTANTIATE_TEST_SUITE_P(
    EachKind, ClipErrors,
    ::testing::Values(
        BadAsset{"length", R"({"length": 0})", "/length: expected a length above 0"},
        BadAsset{"bone",
                 R"({"curves": [{"bone": "Tail", "property": "rotation", "keys": [{"t": 0, "euler": [0, 0, 0]}]}]})",
                 "/curves/0/bone: \"Tail\" is not a humanoid bone"},
        BadAsset{"two targets", R"({"curves": [{"bone": "Head", "path": "X", "property": "rotation", "keys": []}]})",
                 "/curves/0: a curve names exactly one"},
        BadAsset{"property", R"({"curves": [{"path": "X", "property": "colour", "keys": [{"t": 0, "value": 1}]}]})",
                 "/curves/0/property: unknown property \"colour\""},
        BadAsset{
            "times not rising",
            R"({"curves": [{"path": "X", "property": "position", "keys": [{"t": 0.5, "value": [0, 0, 0]}, {"t": 0.2, "value": [0, 0, 0]}]}]})",
            "/curves/0/keys/1/t: key times must rise"},
        BadAsset{"value size",
                 R"({"curves": [{"path": "X", "property": "scale", "keys": [{"t": 0, "value": [1, 1]}]}]})",
                 "/curves/0/keys/0/value: "},
        BadAsset{
            "interpolation",
            R"({"curves": [{"path": "X", "property": "position", "interpolation": "cubic", "keys": [{"t": 0, "value": [0, 0, 0]}]}]})",
            "/curves/0/interpolation: expected smooth, linear or stepped"},
        BadAsset{"event past the end", R"({"length": 1, "events": [{"time": 2, "function": "Step"}]})",
                 "/events/0/time: 2 s lies past the clip's end"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(ClipCurves, InterpolateSmoothLinearAndStepped) {
  const Keyframe keys[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
  AnimationCurve smooth({keys[0], keys[1]}, Interpolation::Smooth);
  AnimationCurve linear({keys[0], keys[1]}, Interpolation::Linear);
  AnimationCurve stepped({keys[0], keys[1]}, Interpolation::Stepped);
  // With flat tangents the value is 3t² - 2t³; at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-5f); // flat tangents: smoothstep
  EXPECT_NEAR(linear.Evaluate(0.25f), 0.25f, 1e-6f);
  // A stepped curve keeps the earlier key's value right up to the next key's time and changes
  // exactly there.
  EXPECT_EQ(stepped.Evaluate(0.99f), 0.0f);
  EXPECT_EQ(stepped.Evaluate(1.0f), 1.0f);
  // Outside the keys the curve holds its end values instead of extending the slope: -1 s reads the
  // first key, 5 s the last.
  EXPECT_EQ(linear.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(linear.Evaluate(5.0f), 1.0f);
}

} // namespace
} // namespace tq::test
