/*
 * Turns a controller's JSON into an AnimatorController whose transitions, conditions and motions
 * refer to states, parameters and clips by index, stopping at the first error. LoadFromContent
 * reads the file and hands it to Parse, which makes an empty controller and lets a Reader fill it.
 * Parameters must be read before layers, because blend trees, speed parameters and conditions look
 * names up in the controller's list. Within a layer, the state names go in before the state bodies
 * so that transitions can point forwards. Errors travel back up as partial JSON paths, with
 * callers adding their own part in front.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/animation/HumanBone.h"
#include "engine/animation/StateBehaviourRegistry.h"
#include "engine/io/Resources.h"
#include "engine/io/Template.h"
#include "engine/reflect/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

using json = nlohmann::json;
using Ctrl = AnimatorController;

// Errors are built from the innermost key outwards: "/states/2/clip: ...".
Error Fail(const std::string& pointer, const std::string& message) { return Error{pointer + ": " + message}; }

// Rejects the first key of an object that is not in the list, so a misspelt optional key fails the
// load instead of quietly leaving its default. Callers check is_object first, since items() on an
// array would yield indices as keys.
Result<void> OnlyKeys(const json& v, std::initializer_list<const char*> keys) {
  for (const auto& item : v.items()) {
    const std::string& key = item.key(); // a named copy: clang 14 lambdas cannot capture bindings
    if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) == keys.end()) {
      std::string list;
      for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
      return Fail("/" + key, fmt::format("unknown key (expected {})", list));
    }
  }
  return {};
}

// Reads an optional number with inclusive bounds. A missing key gives the fallback, which is not
// checked against the range; a key that is present but wrong is an error and never falls back.
// With bounds 0 and 1, a weight of 1 passes and 1.5 fails.
Result<float> Number(const json& v, const char* key, float fallback, float min, float max) {
  if (!v.contains(key)) return fallback;
  const json& n = v[key];
  // is_number has to come first: get<double>() throws on a string or an object, and the short
  // circuit keeps it from being reached.
  if (!n.is_number() || !std::isfinite(n.get<double>()) || n.get<float>() < min || n.get<float>() > max)
    return Fail(std::string("/") + key, fmt::format("expected a number from {} to {}, got {}", min, max, n.dump()));
  return n.get<float>();
}

// Fills one controller in place. Its methods append to that controller as they go, so after a
// failure it is left half filled and has to be dropped, as Parse does.
class Reader {
public:
  explicit Reader(Ctrl& c) : m_c(c) {}

  // Unlike the other methods here, this one puts its own "/parameters" at the front of its errors,
  // so Parse adds just the source name.
  Result<void> Parameters(const json& list) {
    if (!list.is_array()) return Fail("/parameters", "expected an array");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& p = list[i];
      const std::string at = fmt::format("/parameters/{}", i);
      if (!p.is_object()) return Fail(at, "expected an object with name and type");
      if (auto r = OnlyKeys(p, {"name", "type", "default"}); !r) return Error{at + r.ErrorMessage()};
      if (!p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty())
        return Fail(at + "/name", "expected a parameter name");
      Ctrl::Parameter param;
      param.name = p["name"].get<std::string>();
      param.hash = AnimatorStringToHash(param.name);
      // The new parameter is not in the list yet, so this finds earlier ones alone. Unique names
      // matter because conditions and blend trees turn a name into a single index.
      if (m_c.FindParameter(param.name) >= 0)
        return Fail(at + "/name", fmt::format("a second parameter called \"{}\"", param.name));
      // A missing type and one that is not a string both become an empty string, which matches no
      // branch below and ends in the "/type" error.
      const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
      if (type == "float")
        param.type = AnimatorParameterType::Float;
      else if (type == "int")
        param.type = AnimatorParameterType::Int;
      else if (type == "bool")
        param.type = AnimatorParameterType::Bool;
      else if (type == "trigger")
        param.type = AnimatorParameterType::Trigger;
      else
        return Fail(at + "/type", "expected float, int, bool or trigger");
      if (p.contains("default")) {
        const json& d = p["default"];
        // The default must have the JSON type of its parameter: 1 is refused for a bool and 0.5
        // for an int, while a float accepts 1 as well as 1.0.
        const bool boolish = param.type == AnimatorParameterType::Bool || param.type == AnimatorParameterType::Trigger;
        if (boolish && !d.is_boolean()) return Fail(at + "/default", "expected true or false");
        if (param.type == AnimatorParameterType::Int && !d.is_number_integer())
          return Fail(at + "/default", "expected an integer");
        if (param.type == AnimatorParameterType::Float && !d.is_number())
          return Fail(at + "/default", "expected a number");
        // One float field holds the default of every parameter type, so true is stored as 1 and an
        // int default of 3 as 3.0.
        param.defaultValue = boolish ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
      }
      m_c.parameters.push_back(std::move(param));
    }
    return {};
  }

  // Fills a layer owned by the caller, with error paths relative to that layer. Parameters must
  // already be in the controller, and the states come before defaultState and anyStateTransitions,
  // which both look up state names.
  Result<void> Layer(const json& l, Ctrl::Layer& layer) {
    if (!l.is_object()) return Fail("", "expected an object");
    if (auto r = OnlyKeys(l, {"name", "weight", "blending", "mask", "defaultState", "states", "anyStateTransitions"});
        !r)
      return r;
    layer.name = l.contains("name") && l["name"].is_string() ? l["name"].get<std::string>() : "";
    if (layer.name.empty()) return Fail("/name", "expected a layer name");
    auto weight = Number(l, "weight", 1.0f, 0.0f, 1.0f);
    if (!weight) return Error{weight.ErrorMessage()};
    layer.weight = weight.Value();
    if (l.contains("blending")) {
      const std::string b = l["blending"].is_string() ? l["blending"].get<std::string>() : "";
      if (b == "override")
        layer.blending = Ctrl::Blending::Override;
      else if (b == "additive")
        layer.blending = Ctrl::Blending::Additive;
      else
        return Fail("/blending", "expected override or additive");
    }
    // Entries are checked for being non-empty strings and not matched against bones or objects, so
    // an unknown name loads without an error.
    if (l.contains("mask")) {
      const json& m = l["mask"];
      if (!m.is_array()) return Fail("/mask", "expected a list of humanoid bones and object paths");
      for (size_t i = 0; i < m.size(); ++i) {
        if (!m[i].is_string() || m[i].get<std::string>().empty())
          return Fail(fmt::format("/mask/{}", i), "expected a bone name or an object path");
        layer.mask.push_back(m[i].get<std::string>());
      }
      // Set by the presence of the key, not by its entries: an empty list gives a masked layer
      // with nothing in the mask, which differs from a layer with no mask key.
      layer.masked = true;
    }
    if (!l.contains("states") || !l["states"].is_array() || l["states"].empty())
      return Fail("/states", "expected a non-empty array of states");
    const json& states = l["states"];
    // First pass: names and hashes. Every state gets its index before any transition is read, so
    // state 0 may have a transition to state 1 or to itself. Duplicates are refused because
    // IndexOf would find just the first of them.
    for (size_t i = 0; i < states.size(); ++i) {
      const json& s = states[i];
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
        return Fail(fmt::format("/states/{}/name", i), "expected a state name");
      Ctrl::State state;
      state.name = s["name"].get<std::string>();
      state.hash = AnimatorStringToHash(state.name);
      for (const auto& other : layer.states)
        if (other.name == state.name)
          return Fail(fmt::format("/states/{}/name", i), fmt::format("a second state called \"{}\"", state.name));
      layer.states.push_back(std::move(state));
    }
    // Second pass: the bodies. Index i means the same state in the JSON and in layer.states, since
    // the first pass added one entry per element. Nothing is added to layer.states here, so the
    // reference handed to State stays valid.
    for (size_t i = 0; i < states.size(); ++i)
      if (auto r = State(states[i], layer, layer.states[i]); !r)
        return Error{fmt::format("/states/{}{}", i, r.ErrorMessage())};
    // Without this key defaultState stays 0, the first state listed. A value that is not a string
    // takes the same -1 path as an unknown name.
    if (l.contains("defaultState")) {
      const json& d = l["defaultState"];
      const int found = d.is_string() ? IndexOf(layer, d.get<std::string>()) : -1;
      if (found < 0) return Fail("/defaultState", fmt::format("no state called {} in this layer", d.dump()));
      layer.defaultState = found;
    }
    if (l.contains("anyStateTransitions"))
      if (auto r = Transitions(l["anyStateTransitions"], layer, layer.anyStateTransitions); !r)
        return Error{"/anyStateTransitions" + r.ErrorMessage()};
    return {};
  }

private:
  // Exact, case-sensitive match within one layer. Callers treat -1 as an error, so a negative
  // index from here is not stored.
  static int IndexOf(const Ctrl::Layer& layer, const std::string& name) {
    for (size_t i = 0; i < layer.states.size(); ++i)
      if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
  }

  // Loads a clip, appends it to the controller's list and returns its index there. Nothing is
  // removed or reordered in that list, so indices given out earlier stay right. If the list held
  // two clips, the new one gets index 2.
  Result<int> Clip(const json& v) {
    if (!v.is_string() || v.get<std::string>().empty()) return Fail("", "expected a clip name");
    auto loaded = Resources::Load(std::type_index(typeid(AnimationClip)), v.get<std::string>());
    if (!loaded) return Fail("", loaded.ErrorMessage());
    // Load hands back a more general asset pointer, and the cast gives null when the asset is not
    // an AnimationClip.
    auto clip = std::dynamic_pointer_cast<AnimationClip>(loaded.Value());
    if (!clip) return Fail("", "not a clip");
    m_c.clips.push_back(std::move(clip));
    return static_cast<int>(m_c.clips.size()) - 1;
  }

  // Resolves a parameter whose value will be used as a number. Despite the name, ints are accepted
  // too; bools and triggers are refused although their defaults are also stored as floats.
  Result<int> FloatParameter(const json& v) {
    const int p = v.is_string() ? m_c.FindParameter(v.get<std::string>()) : -1;
    if (p < 0) return Fail("", fmt::format("no parameter called {}", v.dump()));
    const auto type = m_c.parameters[static_cast<size_t>(p)].type;
    if (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int)
      return Fail("", fmt::format("parameter {} is a bool or trigger; a number parameter is needed", v.dump()));
    return p;
  }

  // Reads a 1D or 2D tree into the motion. The type is settled first because it decides which
  // parameter key is needed and which keys a child may have.
  Result<void> BlendTree(const json& t, Ctrl::Motion& motion) {
    if (!t.is_object()) return Fail("", "expected an object with type, parameter(s) and children");
    if (auto r = OnlyKeys(t, {"type", "parameter", "parameters", "children"}); !r) return r;
    const std::string type = t.contains("type") && t["type"].is_string() ? t["type"].get<std::string>() : "";
    if (type == "1d") {
      motion.kind = Ctrl::MotionKind::Blend1D;
      if (!t.contains("parameter")) return Fail("/parameter", "missing");
      auto p = FloatParameter(t["parameter"]);
      if (!p) return Error{"/parameter" + p.ErrorMessage()};
      motion.parameterX = p.Value();
    } else if (type == "2d") {
      motion.kind = Ctrl::MotionKind::Blend2D;
      if (!t.contains("parameters") || !t["parameters"].is_array() || t["parameters"].size() != 2)
        return Fail("/parameters", "expected two parameter names [x, y]");
      // The order in the file is the axis order: ["Turn", "Forward"] puts the index of Turn in
      // parameterX and that of Forward in parameterY. Naming the same parameter twice is allowed.
      for (int axis = 0; axis < 2; ++axis) {
        auto p = FloatParameter(t["parameters"][static_cast<size_t>(axis)]);
        if (!p) return Error{fmt::format("/parameters/{}{}", axis, p.ErrorMessage())};
        (axis == 0 ? motion.parameterX : motion.parameterY) = p.Value();
      }
    } else {
      return Fail("/type", "expected 1d or 2d");
    }
    if (!t.contains("children") || !t["children"].is_array() || t["children"].empty())
      return Fail("/children", "expected a non-empty array");
    const json& children = t["children"];
    for (size_t i = 0; i < children.size(); ++i) {
      const json& c = children[i];
      const std::string at = fmt::format("/children/{}", i);
      if (!c.is_object() || !c.contains("clip")) return Fail(at + "/clip", "missing");
      Ctrl::BlendChild child;
      auto clip = Clip(c["clip"]);
      if (!clip) return Error{at + "/clip" + clip.ErrorMessage()};
      child.clip = clip.Value();
      // The allowed keys depend on the tree type, so a "position" in a 1D tree or a "threshold" in
      // a 2D tree is an unknown key and not silently ignored.
      if (motion.kind == Ctrl::MotionKind::Blend1D) {
        if (auto r = OnlyKeys(c, {"clip", "threshold"}); !r) return Error{at + r.ErrorMessage()};
        if (!c.contains("threshold") || !c["threshold"].is_number())
          return Fail(at + "/threshold", "expected a number");
        child.threshold = c["threshold"].get<float>();
      } else {
        if (auto r = OnlyKeys(c, {"clip", "position"}); !r) return Error{at + r.ErrorMessage()};
        if (!c.contains("position")) return Fail(at + "/position", "missing");
        // Both coordinates are written through the address of x, which relies on glm::vec2 keeping
        // x and y next to each other.
        if (auto r = codec::ReadFloats(c["position"], &child.position.x, 2, 2, "a position [x, y]"); !r)
          return Fail(at + "/position", r.ErrorMessage());
        // An exact comparison, so positions that differ by a tiny amount both pass. The 1D branch
        // has no such check, and children there may share a threshold.
        for (const auto& other : motion.children)
          if (other.position == child.position) return Fail(at + "/position", "two children share this position");
      }
      motion.children.push_back(child);
    }
    // Keeps the sorted order the header promises whatever the order in the file. Thresholds 0.5,
    // 0, 1 with clips 4, 5, 6 become 0, 0.5, 1 with clips 5, 4, 6; the clip list itself does not
    // move. Being stable, the sort leaves children with equal thresholds in file order.
    if (motion.kind == Ctrl::MotionKind::Blend1D)
      std::stable_sort(motion.children.begin(), motion.children.end(),
                       [](const auto& a, const auto& b) { return a.threshold < b.threshold; });
    return {};
  }

  // Fills in a state whose name and hash Layer has already set. That first pass also made sure s
  // is an object, which OnlyKeys needs. A state with neither a clip nor a blend tree is valid and
  // keeps MotionKind::None.
  Result<void> State(const json& s, const Ctrl::Layer& layer, Ctrl::State& state) {
    if (auto r = OnlyKeys(s, {"name", "clip", "blendTree", "speed", "speedParameter", "transitions", "behaviours"}); !r)
      return r;
    if (s.contains("clip") && s.contains("blendTree"))
      return Fail("/blendTree", "a state plays a clip or a blend tree, not both");
    if (s.contains("clip")) {
      auto clip = Clip(s["clip"]);
      if (!clip) return Error{"/clip" + clip.ErrorMessage()};
      state.motion.kind = Ctrl::MotionKind::Clip;
      state.motion.clip = clip.Value();
    } else if (s.contains("blendTree")) {
      if (auto r = BlendTree(s["blendTree"], state.motion); !r) return Error{"/blendTree" + r.ErrorMessage()};
    }
    // The range runs below zero, so negative speeds load, as does 0.
    auto speed = Number(s, "speed", 1.0f, -100.0f, 100.0f);
    if (!speed) return Error{speed.ErrorMessage()};
    state.speed = speed.Value();
    if (s.contains("speedParameter")) {
      auto p = FloatParameter(s["speedParameter"]);
      if (!p) return Error{"/speedParameter" + p.ErrorMessage()};
      state.speedParameter = p.Value();
    }
    if (s.contains("transitions"))
      if (auto r = Transitions(s["transitions"], layer, state.transitions); !r)
        return Error{"/transitions" + r.ErrorMessage()};
    if (s.contains("behaviours")) {
      const json& list = s["behaviours"];
      if (!list.is_array()) return Fail("/behaviours", "expected an array");
      for (size_t i = 0; i < list.size(); ++i) {
        // Made once here so a bad field fails the load, not the first frame that plays it.
        if (auto made = StateBehaviourRegistry::Create(list[i]); !made)
          return Error{fmt::format("/behaviours/{}{}", i, made.ErrorMessage())};
        // Stores a recipe, not the instance made above, so each call yields a new behaviour for
        // whoever asks. The lambda holds its own copy of the JSON and can outlive the document.
        // Value() is taken without a check on the strength of the trial creation just before.
        state.behaviours.push_back(
            [spec = list[i]] { return std::move(StateBehaviourRegistry::Create(spec).Value()); });
      }
    }
    return {};
  }

  // Reads one condition and checks that its mode suits the type of its parameter, which is why the
  // parameter is resolved first.
  Result<void> Condition(const json& c, Ctrl::Condition& out) {
    if (!c.is_object()) return Fail("", "expected an object with parameter and mode");
    if (auto r = OnlyKeys(c, {"parameter", "mode", "threshold"}); !r) return r;
    const int p = c.contains("parameter") && c["parameter"].is_string()
                      ? m_c.FindParameter(c["parameter"].get<std::string>())
                      : -1;
    if (p < 0)
      return Fail("/parameter",
                  fmt::format("no parameter called {}", c.contains("parameter") ? c["parameter"].dump() : "(missing)"));
    out.parameter = p;
    const auto type = m_c.parameters[static_cast<size_t>(p)].type;
    const std::string mode = c.contains("mode") && c["mode"].is_string() ? c["mode"].get<std::string>() : "";
    // One row per mode: boolish means the mode is for bools and triggers, and floats means a float
    // parameter may use it. Ints need no column, as they take every mode that is not boolish.
    struct Row {
      const char* name;
      Ctrl::ConditionMode mode;
      bool boolish;
      bool floats;
    };
    static constexpr Row kModes[] = {{"if", Ctrl::ConditionMode::If, true, false},
                                     {"ifNot", Ctrl::ConditionMode::IfNot, true, false},
                                     {"greater", Ctrl::ConditionMode::Greater, false, true},
                                     {"less", Ctrl::ConditionMode::Less, false, true},
                                     {"equals", Ctrl::ConditionMode::Equals, false, false},
                                     {"notEqual", Ctrl::ConditionMode::NotEqual, false, false}};
    const Row* row = nullptr;
    for (const Row& r : kModes)
      if (mode == r.name) row = &r;
    if (!row) return Fail("/mode", "expected if, ifNot, greater, less, equals or notEqual");
    const bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    // The first test separates bools and triggers from numbers: "if" on an int fails because true
    // differs from false. The second narrows floats to greater and less, so "equals" passes for an
    // int and fails for a float.
    if (row->boolish != boolish || (type == AnimatorParameterType::Float && !row->floats))
      return Fail("/mode", fmt::format("\"{}\" does not apply to parameter \"{}\"", mode,
                                       m_c.parameters[static_cast<size_t>(p)].name));
    out.mode = row->mode;
    // Number parameters must state a threshold, as there is no default to fall back on. For a bool
    // or trigger the key is accepted but not read, and the field stays 0.
    if (!boolish) {
      if (!c.contains("threshold") || !c["threshold"].is_number()) return Fail("/threshold", "expected a number");
      out.threshold = c["threshold"].get<float>();
    }
    return {};
  }

  // Appends to out in file order; used for the transitions of a state and for those of a whole
  // layer. Destinations are looked up in the given layer alone, so a transition cannot lead to
  // another layer.
  Result<void> Transitions(const json& list, const Ctrl::Layer& layer, std::vector<Ctrl::Transition>& out) {
    if (!list.is_array()) return Fail("", "expected an array of transitions");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& t = list[i];
      const std::string at = fmt::format("/{}", i);
      if (!t.is_object()) return Fail(at, "expected an object");
      if (auto r = OnlyKeys(t, {"to", "conditions", "duration", "fixedDuration", "exitTime", "offset"}); !r)
        return Error{at + r.ErrorMessage()};
      Ctrl::Transition tr;
      tr.destination = t.contains("to") && t["to"].is_string() ? IndexOf(layer, t["to"].get<std::string>()) : -1;
      if (tr.destination < 0)
        return Fail(at + "/to",
                    fmt::format("no state called {} in this layer", t.contains("to") ? t["to"].dump() : "(missing)"));
      if (t.contains("conditions")) {
        if (!t["conditions"].is_array()) return Fail(at + "/conditions", "expected an array");
        for (size_t k = 0; k < t["conditions"].size(); ++k) {
          Ctrl::Condition c;
          if (auto r = Condition(t["conditions"][k], c); !r)
            return Error{fmt::format("{}/conditions/{}{}", at, k, r.ErrorMessage())};
          tr.conditions.push_back(c);
        }
      }
      // The type test guards get<bool>(), which throws on other types. A value such as 1 gives
      // false here for a moment and is then refused by the next check.
      tr.fixedDuration =
          t.contains("fixedDuration") && t["fixedDuration"].is_boolean() && t["fixedDuration"].get<bool>();
      if (t.contains("fixedDuration") && !t["fixedDuration"].is_boolean())
        return Fail(at + "/fixedDuration", "expected true or false");
      auto duration = Number(t, "duration", 0.25f, 0.0f, 1000.0f);
      if (!duration) return Error{at + duration.ErrorMessage()};
      tr.duration = duration.Value();
      auto offset = Number(t, "offset", 0.0f, 0.0f, 1.0f);
      if (!offset) return Error{at + offset.ErrorMessage()};
      tr.offset = offset.Value();
      // The presence of the key is what counts, so an exitTime of 0 is still an exit time. Values
      // above 1 are accepted, up to 1000. The fallback of 1 is not reached, because the key is
      // known to exist.
      if (t.contains("exitTime")) {
        auto exit = Number(t, "exitTime", 1.0f, 0.0f, 1000.0f);
        if (!exit) return Error{at + exit.ErrorMessage()};
        tr.hasExitTime = true;
        tr.exitTime = exit.Value();
      }
      // An empty conditions array counts the same as a missing one. With "exitTime": 0 and no
      // conditions, the transition passes.
      if (!tr.hasExitTime && tr.conditions.empty())
        return Fail(at, "a transition needs conditions or an exit time, or it would fire every frame");
      out.push_back(std::move(tr));
    }
    return {};
  }

  // A reference, so the controller has to outlive the Reader; Parse holds it in a shared_ptr for
  // that whole time.
  Ctrl& m_c;
};

} // namespace

// Compares names and not hashes. It is also used while the list is being read, when it sees just
// the parameters added so far.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// A layer index that is negative or past the end gives -1, the same answer as an unknown name, so
// callers cannot tell the two apart.
int AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return -1;
  const auto& states = layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Parameters are optional, but at least one layer is required. The controller is handed out only
// once everything has been read, so on an error the partly filled object and its clip references
// are dropped. A complete message reads like "source: /layers/0/states/2/clip: expected a clip
// name".
Result<std::shared_ptr<AnimatorController>> AnimatorController::Parse(const nlohmann::json& doc,
                                                                      const std::string& source) {
  if (!doc.is_object()) return Error{fmt::format("{}: expected an object, got {}", source, codec::Describe(doc))};
  if (auto r = OnlyKeys(doc, {"parameters", "layers"}); !r) return Error{source + ": " + r.ErrorMessage()};
  auto controller = std::make_shared<AnimatorController>();
  Reader reader(*controller);
  if (doc.contains("parameters"))
    if (auto r = reader.Parameters(doc["parameters"]); !r) return Error{source + ": " + r.ErrorMessage()};
  if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty())
    return Error{source + ": /layers: expected a non-empty array of layers"};
  // Each layer is read into a local and moved in after it succeeds. Its clips go straight into the
  // controller's shared list, so clip indices run on across layers: if layer 0 used three clips,
  // the first one in layer 1 gets index 3.
  for (size_t i = 0; i < doc["layers"].size(); ++i) {
    Layer layer;
    if (auto r = reader.Layer(doc["layers"][i], layer); !r)
      return Error{fmt::format("{}: /layers/{}{}", source, i, r.ErrorMessage())};
    controller->layers.push_back(std::move(layer));
  }
  return controller;
}

// The file's path serves as the source, so parse errors name the file itself. Read errors are
// passed on unchanged. Every call reads and parses the file again and returns a separate
// controller.
Result<std::shared_ptr<AnimatorController>> AnimatorController::LoadFromContent(const std::string& name) {
  const auto file = Resources::ContentRoot() / "controllers" / (name + ".json");
  auto doc = ReadJsonFile(file);
  if (!doc) return Error{doc.ErrorMessage()};
  return Parse(doc.Value(), file.string());
}

} // namespace tq
