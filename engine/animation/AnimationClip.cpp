/*
 * Turns a JSON document into an animation clip and samples the clip's curves at a given time.
 * Parsing goes down from the clip to a curve and then to its keys, and a curve's target, property
 * and interpolation must be known before its keys are read, because they decide what a key may
 * hold. A failure comes back up as a Result: inner readers return the tail of a JSON pointer and
 * callers put the front on, giving for instance "/curves/2/keys/0/t". The latest key time is
 * shared across curves and becomes the clip's length when the document gives none.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/core/Transform.h"
#include "engine/io/Resources.h"
#include "engine/io/Template.h"
#include "engine/reflect/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

Error At(const std::string& source, const std::string& pointer, const std::string& message) {
  return Error{fmt::format("{}: {}: {}", source, pointer, message)};
}

// Returns false for anything but the three known words and then leaves `out` as it was.
bool ReadInterpolation(const nlohmann::json& v, Interpolation& out) {
  if (!v.is_string()) return false;
  const auto s = v.get<std::string>();
  if (s == "smooth")
    out = Interpolation::Smooth;
  else if (s == "linear")
    out = Interpolation::Linear;
  else if (s == "stepped")
    out = Interpolation::Stepped;
  else
    return false;
  return true;
}

Result<void> ReadTarget(const nlohmann::json& c, AnimationClip::Curve& curve) {
  // Counting the keys refuses both none and several, so the last branch below can take "path" as
  // given without testing for it.
  const int given = int(c.contains("root")) + int(c.contains("bone")) + int(c.contains("path"));
  // The message starts with a colon because the fault lies with the curve itself: Parse puts
  // "/curves/2" directly in front of it.
  if (given != 1) return Error{": a curve names exactly one of \"root\", \"bone\" or \"path\""};
  if (c.contains("root")) {
    // Only a literal true is accepted. The type is tested first because get<bool> throws on other
    // JSON types.
    if (!c["root"].is_boolean() || !c["root"].get<bool>()) return Error{"/root: expected true"};
    curve.target = AnimationClip::Target::Root;
  } else if (c.contains("bone")) {
    const auto& b = c["bone"];
    // A value that is not a string becomes an empty optional, so it shares the error for an
    // unknown bone name.
    auto bone = b.is_string() ? HumanBoneFromName(b.get<std::string>()) : std::nullopt;
    if (!bone) return Error{fmt::format("/bone: {} is not a humanoid bone (Hips, Spine, LeftUpperArm, ...)", b.dump())};
    curve.target = AnimationClip::Target::Bone;
    curve.bone = *bone;
  } else {
    if (!c["path"].is_string())
      return Error{fmt::format("/path: expected a string, got {}", codec::Describe(c["path"]))};
    curve.target = AnimationClip::Target::Path;
    curve.path = c["path"].get<std::string>();
  }
  return {};
}

Result<void> ReadProperty(const nlohmann::json& c, AnimationClip::Curve& curve) {
  if (!c.contains("property") || !c["property"].is_string())
    return Error{"/property: expected position, rotation, scale, blendShape.<name> or parameter.<name>"};
  const auto p = c["property"].get<std::string>();
  using P = AnimationClip::Property;
  if (p == "position")
    curve.property = P::Position;
  else if (p == "rotation")
    curve.property = P::Rotation;
  else if (p == "scale")
    curve.property = P::Scale;
  else if (p.starts_with("blendShape.") && p.size() > 11) {
    curve.property = P::BlendShape;
    // 11 is the length of "blendShape.", so "blendShape.Smile" yields "Smile". The size test above
    // requires a name after the dot; a bare prefix ends up as an unknown property.
    curve.floatName = p.substr(11);
  } else if (p.starts_with("parameter.") && p.size() > 10) {
    curve.property = P::Parameter;
    curve.floatName = p.substr(10);
  } else {
    return Error{fmt::format("/property: unknown property \"{}\" (expected position, rotation, scale, "
                             "blendShape.<name> or parameter.<name>)",
                             p)};
  }
  // These combinations can be judged only now that both target and property are set. Path targets
  // pass with any of the five properties.
  if (curve.target == AnimationClip::Target::Bone &&
      (curve.property == P::Scale || curve.property == P::BlendShape || curve.property == P::Parameter))
    return Error{"/property: humanoid bones take position and rotation curves only"};
  if (curve.target == AnimationClip::Target::Root && curve.property != P::Position && curve.property != P::Rotation)
    return Error{"/property: root curves are position or rotation"};
  return {};
}

// Reads "value" (and "in"/"out") of one key into `n` floats each.
Result<void> ReadKeyValue(const nlohmann::json& k, int n, float* value, float* in, float* out, bool& slopes) {
  if (!k.contains("value")) return Error{"/value: missing"};
  if (n == 1) {
    if (!k["value"].is_number() || !std::isfinite(k["value"].get<double>()))
      return Error{"/value: expected a finite number"};
    value[0] = k["value"].get<float>();
  } else if (auto r = codec::ReadFloats(k["value"], value, n, n, "a 3-vector"); !r) {
    return Error{"/value: " + r.ErrorMessage()};
  }
  // One given side is enough to count the key as having its own slopes, since the missing side is
  // filled in below.
  slopes = k.contains("in") || k.contains("out");
  for (const char* key : {"in", "out"}) {
    float* target = key[0] == 'i' ? in : out;
    if (!k.contains(key)) continue;
    if (n == 1) {
      if (!k[key].is_number()) return Error{fmt::format("/{}: expected a number", key)};
      target[0] = k[key].get<float>();
    } else if (auto r = codec::ReadFloats(k[key], target, n, n, "a 3-vector"); !r) {
      return Error{fmt::format("/{}: {}", key, r.ErrorMessage())};
    }
  }
  if (k.contains("in") != k.contains("out")) {
    // One given slope stands for both sides.
    float* from = k.contains("in") ? in : out;
    // With only "in": 2 the outgoing slope becomes 2 as well, so the curve passes through the key
    // without a kink. When neither is given nothing is copied, and the caller's zeros stay.
    float* to = k.contains("in") ? out : in;
    std::copy(from, from + n, to);
  }
  return {};
}

Result<void> ReadKeys(const nlohmann::json& keys, AnimationClip::Curve& curve, float& lastTime) {
  if (!keys.is_array() || keys.empty()) return Error{"/keys: expected a non-empty array of keys"};
  const bool rotation = curve.property == AnimationClip::Property::Rotation;
  // Blend shapes and parameters are single numbers; the vector properties have three components.
  const int n =
      (curve.property == AnimationClip::Property::BlendShape || curve.property == AnimationClip::Property::Parameter)
          ? 1
          : 3;
  std::vector<Keyframe> columns[3];
  std::vector<uint8_t> given; // 1 where the key gave its slopes
  // Starting below 0 lets a first key at time 0 pass the rising test, as negative times are
  // refused before it.
  float previous = -1.0f;
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto& k = keys[i];
    const std::string at = fmt::format("/keys/{}", i);
    if (!k.is_object()) return Error{at + ": expected an object with \"t\" and a value"};
    if (!k.contains("t") || !k["t"].is_number() || !std::isfinite(k["t"].get<double>()) || k["t"].get<float>() < 0.0f)
      return Error{at + "/t: expected a time of 0 or more seconds"};
    const float t = k["t"].get<float>();
    // Equal times are refused too, so neighbouring keys always have a positive span between them,
    // which the binary search and the divisions in SampleRotation build on. The comparison is in
    // float: two times that round to the same float count as equal.
    if (t <= previous) return Error{fmt::format("{}/t: key times must rise ({} follows {})", at, t, previous)};
    previous = t;
    lastTime = std::max(lastTime, t);
    if (rotation) {
      glm::quat q(1, 0, 0, 0);
      // "euler" takes precedence when a key holds both forms.
      if (k.contains("euler")) {
        glm::vec3 e;
        if (auto r = codec::ReadFloats(k["euler"], &e.x, 3, 3, "Euler degrees [x, y, z]"); !r)
          return Error{at + "/euler: " + r.ErrorMessage()};
        q = QuatFromEuler(e);
      } else if (k.contains("value")) {
        if (auto r = codec::ReadQuat(k["value"], q); !r) return Error{at + "/value: " + r.ErrorMessage()};
      } else {
        return Error{at + ": a rotation key needs \"euler\" or \"value\""};
      }
      // q and -q are the same rotation, but blending their components is not the same. Flipping
      // against the previously stored key keeps neighbours in one hemisphere, which the smooth
      // sampling below needs.
      if (!curve.rotations.empty() && glm::dot(curve.rotations.back(), q) < 0.0f) q = -q; // shortest way round
      curve.rotationTimes.push_back(t);
      curve.rotations.push_back(glm::normalize(q));
      // Rotation keys are finished here; slopes are not read for them, as SampleRotation derives
      // its own from neighbouring keys.
      continue;
    }
    float value[3]{}, in[3]{}, out[3]{};
    bool slopes = false;
    if (auto r = ReadKeyValue(k, n, value, in, out, slopes); !r) return Error{at + r.ErrorMessage()};
    // A vector key is split into one keyframe per component, with the time repeated in each
    // column.
    for (int c = 0; c < n; ++c) columns[c].push_back({t, value[c], in[c], out[c]});
    given.push_back(slopes ? 1 : 0);
  }
  if (!rotation)
    for (int c = 0; c < n; ++c) {
      curve.components[c] = AnimationCurve(std::move(columns[c]), curve.mode);
      // Slopes are given per key and not per component, so the same flags serve each column. They
      // tell AutoTangents which keys brought their own.
      curve.components[c].AutoTangents(given);
    }
  return {};
}

Result<AnimationClip::Curve> ReadCurve(const nlohmann::json& c, float& lastTime) {
  AnimationClip::Curve curve;
  if (!c.is_object()) return Error{": expected an object"};
  // Unknown names are refused before anything else is read, so a misspelt "interpolation" is
  // reported instead of quietly leaving the default mode.
  for (const auto& [key, value] : c.items())
    if (key != "root" && key != "bone" && key != "path" && key != "property" && key != "interpolation" && key != "keys")
      return Error{fmt::format("/{}: unknown key (expected root, bone, path, property, interpolation, keys)", key)};
  if (auto r = ReadTarget(c, curve); !r) return Error{r.ErrorMessage()};
  if (auto r = ReadProperty(c, curve); !r) return Error{r.ErrorMessage()};
  // The mode has to be settled before ReadKeys, which builds the component curves with it. Without
  // the key, the curve keeps its default.
  if (c.contains("interpolation") && !ReadInterpolation(c["interpolation"], curve.mode))
    return Error{fmt::format("/interpolation: expected smooth, linear or stepped, got {}", c["interpolation"].dump())};
  if (!c.contains("keys")) return Error{"/keys: missing"};
  if (auto r = ReadKeys(c["keys"], curve, lastTime); !r) return Error{r.ErrorMessage()};
  return curve;
}

} // namespace

// Meant for position and scale. A blend shape or parameter curve has its keys in components[0]
// alone, and a rotation curve has none here.
glm::vec3 AnimationClip::Curve::SampleVector(float time) const {
  return {components[0].Evaluate(time), components[1].Evaluate(time), components[2].Evaluate(time)};
}

// Times outside the keys hold the first or last rotation, and a curve without keys gives the
// identity.
glm::quat AnimationClip::Curve::SampleRotation(float time) const {
  const size_t n = rotations.size();
  if (n == 0) return glm::quat(1, 0, 0, 0);
  if (n == 1 || time <= rotationTimes.front()) return rotations.front();
  if (time >= rotationTimes.back()) return rotations.back();
  // upper_bound finds the first key later than `time`, so the one before it starts the segment.
  // With keys at 0, 1 and 2, time 1 gives i = 1 and s = 0. The early returns above guarantee that
  // i + 1 is a valid index.
  const size_t i =
      static_cast<size_t>(std::upper_bound(rotationTimes.begin(), rotationTimes.end(), time) - rotationTimes.begin()) -
      1;
  const float span = rotationTimes[i + 1] - rotationTimes[i];
  const float s = span > 0.0f ? (time - rotationTimes[i]) / span : 1.0f;
  switch (mode) {
  case Interpolation::Stepped:
    return rotations[i];
  case Interpolation::Linear:
    return glm::slerp(rotations[i], rotations[i + 1], s);
  case Interpolation::Smooth:
    break;
  }
  // Catmull-Rom on the (same-hemisphere) components keeps the turn rate continuous across keys.
  const size_t i0 = i == 0 ? 0 : i - 1, i3 = i + 2 < n ? i + 2 : n - 1;
  auto slope = [&](size_t a, size_t b) {
    const float dt = rotationTimes[b] - rotationTimes[a];
    return dt > 0.0f ? (rotations[b] - rotations[a]) * (1.0f / dt) : glm::quat(0, 0, 0, 0);
  };
  // Slopes are per second, while the blend runs over s from 0 to 1, so they are scaled by the
  // segment's length. Without that, unevenly spaced keys would give a jump in turn rate.
  const glm::quat m1 = slope(i0, i + 1) * span, m2 = slope(i, i3) * span;
  const float s2 = s * s, s3 = s2 * s;
  // Cubic Hermite weights: at s = 0 only the first rotation remains, at s = 1 only the second.
  // Halfway, the weights are 0.5, 0.125, 0.5 and -0.125.
  const glm::quat q = rotations[i] * (2 * s3 - 3 * s2 + 1) + m1 * (s3 - 2 * s2 + s) +
                      rotations[i + 1] * (-2 * s3 + 3 * s2) + m2 * (s3 - s2);
  // A weighted sum of unit quaternions is generally not of unit length, so it is normalized to be
  // a rotation again.
  return glm::normalize(q);
}

Result<std::shared_ptr<AnimationClip>> AnimationClip::Parse(const nlohmann::json& doc, const std::string& source) {
  if (!doc.is_object()) return Error{fmt::format("{}: expected an object, got {}", source, codec::Describe(doc))};
  auto clip = std::make_shared<AnimationClip>();
  bool lengthGiven = false;
  float lastTime = 0.0f;
  for (const auto& [key, value] : doc.items()) {
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    if (key == "length") {
      if (!value.is_number() || !(value.get<double>() > 0.0) || !std::isfinite(value.get<double>()))
        return At(source, "/length", "expected a length above 0 seconds");
      clip->length = value.get<float>();
      lengthGiven = true;
    } else if (key == "loop") {
      if (!value.is_boolean()) return At(source, "/loop", "expected true or false");
      clip->loop = value.get<bool>();
    } else if (key == "curves") {
      if (!value.is_array()) return At(source, "/curves", "expected an array");
      for (size_t i = 0; i < value.size(); ++i) {
        auto curve = ReadCurve(value[i], lastTime);
        if (!curve) return Error{fmt::format("{}: /curves/{}{}", source, i, curve.ErrorMessage())};
        clip->curves.push_back(std::move(curve.Value()));
      }
    } else if (key == "events") {
      if (!value.is_array()) return At(source, "/events", "expected an array");
      for (size_t i = 0; i < value.size(); ++i) {
        const auto& e = value[i];
        const std::string at = fmt::format("/events/{}", i);
        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || e["time"].get<float>() < 0.0f)
          return At(source, at + "/time", "expected a time of 0 or more seconds");
        if (!e.contains("function") || !e["function"].is_string() || e["function"].get<std::string>().empty())
          return At(source, at + "/function", "expected the name of an operation");
        Event event{e["time"].get<float>(), e["function"].get<std::string>(), {}};
        if (e.contains("arg")) {
          if (!e["arg"].is_string()) return At(source, at + "/arg", "expected a string");
          event.argument = e["arg"].get<std::string>();
        }
        clip->events.push_back(std::move(event));
      }
    } else {
      return At(source, "/" + key, "unknown key (expected length, loop, curves, events)");
    }
  }
  // Without a "length", the latest key over the curves decides it. A clip with no curves, or with
  // keys only at time 0, gets 1 second so that its length stays above 0.
  if (!lengthGiven) clip->length = lastTime > 0.0f ? lastTime : 1.0f;
  // Event times are checked only after the loop because the length may come from a key read later,
  // or from the curves.
  for (size_t i = 0; i < clip->events.size(); ++i)
    if (clip->events[i].time > clip->length)
      return At(source, fmt::format("/events/{}/time", i),
                fmt::format("{} s lies past the clip's end at {} s", clip->events[i].time, clip->length));
  // A stable sort keeps events that share a time in the order the document lists them.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
  return clip;
}

// The name is relative to the content's clips folder and has no extension: "walk" reads
// clips/walk.json. The full path is passed on as the source that Parse puts in its messages.
Result<std::shared_ptr<AnimationClip>> AnimationClip::LoadFromContent(const std::string& name) {
  const auto file = Resources::ContentRoot() / "clips" / (name + ".json");
  auto doc = ReadJsonFile(file);
  if (!doc) return Error{doc.ErrorMessage()};
  return Parse(doc.Value(), file.string());
}

} // namespace tq
