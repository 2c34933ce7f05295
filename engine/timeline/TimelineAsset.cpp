/*
 * Turns a timeline document into tracks in memory and refuses it at the first value that fails a
 * check. LoadFromContent reads the JSON file and hands it to Parse, which picks one of four list
 * readers by the track's type; the reader checks the entries and appends them to the track.
 * Failures travel back as Result errors built by Reader. The checks give the player finite,
 * non-negative times, keys that rise strictly and signals in time order.
 */
#include "engine/timeline/TimelineAsset.h"

#include "engine/io/Resources.h"
#include "engine/io/Template.h"
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {
namespace {

using Json = nlohmann::json;

// Errors carry the file and the JSON path of the value at fault.
struct Reader {
  // Kept by reference, so a Reader must not outlive the string handed to Parse.
  const std::string& source;
  Error Fail(const std::string& path, const std::string& what) const {
    return Error{fmt::format("{}: {}: {}", source, path, what)};
  }
};

// ReadSignals and ReadClips pass null for a missing time, so a clip without "start" fails here
// with "got null" at its own path and needs no separate check.
Result<double> ReadTime(const Reader& r, const Json& v, const std::string& path) {
  if (!v.is_number()) return r.Fail(path, "expected a time in seconds, got " + v.dump());
  const double t = v.get<double>();
  if (!std::isfinite(t) || t < 0.0) return r.Fail(path, "a time must be a finite number of seconds, 0 or more");
  return t;
}

Result<glm::vec3> ReadVec3(const Reader& r, const Json& v, const std::string& path) {
  if (!v.is_array() || v.size() != 3) return r.Fail(path, "expected a list of 3 numbers, got " + v.dump());
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) {
    if (!v[i].is_number() || !std::isfinite(v[i].get<double>()))
      return r.Fail(path, "expected finite numbers, got " + v.dump());
    out[i] = v[i].get<float>();
  }
  return out;
}

// The object a track will drive is not known while parsing, so this merely catches names that
// neither GameObject nor a registered component type has. Whether the bound object itself has the
// operation, with a fitting argument, shows when the player calls it. Types have to be registered
// before a timeline with signals is parsed.
bool SomeTypeHasOperation(std::string_view op) {
  const auto& registry = TypeRegistry::Get();
  if (const TypeInfo* go = registry.Find("GameObject"); go && go->HasOperation(op)) return true;
  for (const TypeInfo* type : registry.ComponentTypes())
    if (type->HasOperation(op)) return true;
  return false;
}

Result<void> ReadSpans(const Reader& r, const Json& track, const std::string& path, TimelineTrack& out) {
  const auto spans = track.find("spans");
  if (spans == track.end() || !spans->is_array())
    return r.Fail(path + "/spans", "expected a list of [start, end] pairs");
  for (size_t i = 0; i < spans->size(); ++i) {
    const std::string p = fmt::format("{}/spans/{}", path, i);
    const Json& s = (*spans)[i];
    if (!s.is_array() || s.size() != 2) return r.Fail(p, "expected [start, end], got " + s.dump());
    auto start = ReadTime(r, s[0], p + "/0");
    if (!start) return Error{start.ErrorMessage()};
    auto end = ReadTime(r, s[1], p + "/1");
    if (!end) return Error{end.ErrorMessage()};
    // The player tests start <= time < end, so a span of zero length would never switch anything
    // on.
    if (*end <= *start) return r.Fail(p, "a span must end after it starts");
    out.spans.push_back({*start, *end});
  }
  return {};
}

Result<void> ReadKeys(const Reader& r, const Json& track, const std::string& path, TimelineTrack& out) {
  const auto keys = track.find("keys");
  if (keys == track.end() || !keys->is_array() || keys->empty())
    return r.Fail(path + "/keys", "expected a list of keys");
  if (auto smooth = track.find("smooth"); smooth != track.end()) {
    if (!smooth->is_boolean()) return r.Fail(path + "/smooth", "expected true or false");
    out.smooth = smooth->get<bool>();
  }
  for (size_t i = 0; i < keys->size(); ++i) {
    const std::string p = fmt::format("{}/keys/{}", path, i);
    const Json& k = (*keys)[i];
    if (!k.is_object() || !k.contains("time")) return r.Fail(p, "expected an object with \"time\"");
    TimelineTrack::Key key;
    auto time = ReadTime(r, k["time"], p + "/time");
    if (!time) return Error{time.ErrorMessage()};
    key.time = *time;
    // Times must rise strictly: the player's FindSpan walks forward and stops at the first key not
    // earlier than the wanted time, so keys out of order would give wrong neighbours. Keys at 0, 2
    // and 2 fail at the third, with a path ending in keys/2/time.
    if (!out.keys.empty() && key.time <= out.keys.back().time)
      return r.Fail(p + "/time", "keys must be in increasing time order");
    for (const auto& [name, value] : k.items()) {
      if (name == "time") continue;
      // Picks the channel the name stands for. A channel that a key does not name stays empty, and
      // the player then interpolates across that key; an unknown name ends in an error rather than
      // being dropped.
      std::optional<glm::vec3>* slot = name == "position"   ? &key.position
                                       : name == "rotation" ? &key.rotation
                                       : name == "scale"    ? &key.scale
                                                            : nullptr;
      if (!slot) return r.Fail(p + "/" + name, "unknown key (time, position, rotation, scale)");
      auto v = ReadVec3(r, value, p + "/" + name);
      if (!v) return Error{v.ErrorMessage()};
      *slot = *v;
    }
    out.keys.push_back(std::move(key));
  }
  return {};
}

Result<void> ReadSignals(const Reader& r, const Json& track, const std::string& path, TimelineTrack& out) {
  const auto signals = track.find("signals");
  if (signals == track.end() || !signals->is_array()) return r.Fail(path + "/signals", "expected a list of signals");
  for (size_t i = 0; i < signals->size(); ++i) {
    const std::string p = fmt::format("{}/signals/{}", path, i);
    const Json& s = (*signals)[i];
    if (!s.is_object()) return r.Fail(p, "expected an object with \"time\" and \"op\"");
    TimelineTrack::Signal signal;
    auto time = ReadTime(r, s.value("time", Json()), p + "/time");
    if (!time) return Error{time.ErrorMessage()};
    signal.time = *time;
    const auto op = s.find("op");
    if (op == s.end() || !op->is_string() || op->get<std::string>().empty())
      return r.Fail(p + "/op", "expected an operation name");
    signal.operation = op->get<std::string>();
    if (!SomeTypeHasOperation(signal.operation))
      return r.Fail(p + "/op", "no component has an operation '" + signal.operation + "'");
    // The JSON type fixes the kind of argument, and the player looks the operation up by name and
    // kind. Integers are tested before is_number, which holds for them too: 3 becomes an int, 3.0
    // a float. Without "arg" the argument keeps its default.
    if (const auto arg = s.find("arg"); arg != s.end()) {
      if (arg->is_boolean())
        signal.argument = arg->get<bool>();
      else if (arg->is_number_integer())
        signal.argument = arg->get<int>();
      else if (arg->is_number())
        signal.argument = arg->get<float>();
      else if (arg->is_string())
        signal.argument = arg->get<std::string>();
      else
        return r.Fail(p + "/arg", "expected a bool, number or string, got " + arg->dump());
    }
    out.signals.push_back(std::move(signal));
  }
  // Signals may be listed in any order; those at the same time keep their file order. Times 4, 2,
  // 2 become 2, 2, 4, with the two at 2 still in the order written.
  std::stable_sort(out.signals.begin(), out.signals.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  return {};
}

Result<void> ReadClips(const Reader& r, const Json& track, const std::string& path, TimelineTrack& out) {
  const auto clips = track.find("clips");
  if (clips == track.end() || !clips->is_array()) return r.Fail(path + "/clips", "expected a list of clips");
  for (size_t i = 0; i < clips->size(); ++i) {
    const std::string p = fmt::format("{}/clips/{}", path, i);
    const Json& c = (*clips)[i];
    if (!c.is_object()) return r.Fail(p, "expected an object with \"start\", \"duration\" and \"clip\"");
    TimelineTrack::Clip clip;
    auto start = ReadTime(r, c.value("start", Json()), p + "/start");
    if (!start) return Error{start.ErrorMessage()};
    auto duration = ReadTime(r, c.value("duration", Json()), p + "/duration");
    if (!duration) return Error{duration.ErrorMessage()};
    if (!c.contains("clip") || !c["clip"].is_string()) return r.Fail(p + "/clip", "expected a clip name");
    clip.start = *start;
    clip.duration = *duration;
    clip.clip = c["clip"].get<std::string>();
    // clipIn is where in the clip playing begins, and speed scales how fast it runs from there:
    // clipIn 1 and speed 2 put the clip at 3 s one second after its start. Left out, both keep the
    // defaults of TimelineTrack::Clip.
    if (c.contains("clipIn")) {
      auto in = ReadTime(r, c["clipIn"], p + "/clipIn");
      if (!in) return Error{in.ErrorMessage()};
      clip.clipIn = *in;
    }
    if (c.contains("speed")) {
      if (!c["speed"].is_number()) return r.Fail(p + "/speed", "expected a number");
      clip.speed = c["speed"].get<double>();
    }
    if (c.contains("moveRoot")) {
      if (!c["moveRoot"].is_boolean()) return r.Fail(p + "/moveRoot", "expected true or false");
      clip.moveRoot = c["moveRoot"].get<bool>();
    }
    out.clips.push_back(std::move(clip));
  }
  return {};
}

} // namespace

Result<std::shared_ptr<TimelineAsset>> TimelineAsset::Parse(const nlohmann::json& doc, const std::string& source) {
  const Reader r{source};
  if (!doc.is_object()) return r.Fail("/", "a timeline is an object with \"tracks\"");
  auto asset = std::make_shared<TimelineAsset>();
  const auto tracks = doc.find("tracks");
  if (tracks == doc.end() || !tracks->is_array()) return r.Fail("/tracks", "expected a list of tracks");
  for (size_t i = 0; i < tracks->size(); ++i) {
    const std::string path = fmt::format("/tracks/{}", i);
    const Json& t = (*tracks)[i];
    if (!t.is_object()) return r.Fail(path, "expected a track object");
    TimelineTrack track;
    const std::string type = t.value("type", std::string());
    Result<void> read;
    if (type == "activation") {
      track.kind = TimelineTrackKind::Activation;
      read = ReadSpans(r, t, path, track);
    } else if (type == "transform") {
      track.kind = TimelineTrackKind::Transform;
      read = ReadKeys(r, t, path, track);
    } else if (type == "signal") {
      track.kind = TimelineTrackKind::Signal;
      read = ReadSignals(r, t, path, track);
    } else if (type == "humanoid") {
      track.kind = TimelineTrackKind::Humanoid;
      read = ReadClips(r, t, path, track);
    } else {
      return r.Fail(path + "/type",
                    "expected activation, transform, signal or humanoid, got " + t.value("type", Json()).dump());
    }
    if (!read) return Error{read.ErrorMessage()};
    if (const auto binding = t.find("binding"); binding != t.end()) {
      if (!binding->is_string()) return r.Fail(path + "/binding", "expected the path of a scene object");
      track.binding = binding->get<std::string>();
    }
    // Bindings on the player match by this name, so it falls back to the path, which has to be
    // read first.
    track.name = t.value("name", track.binding);
    // End() needs the lists filled by the reader, so the running maximum is taken after it. Tracks
    // ending at 3 and 5.5 give 5.5.
    asset->duration = std::max(asset->duration, track.End());
    asset->tracks.push_back(std::move(track));
  }
  // A written duration replaces the computed one, also when it is shorter: with "duration": 4 the
  // player stops at 4 and a signal at 5 is not reached.
  if (const auto duration = doc.find("duration"); duration != doc.end()) {
    auto d = ReadTime(r, *duration, "/duration");
    if (!d) return Error{d.ErrorMessage()};
    asset->duration = *d;
  }
  return asset;
}

Result<std::shared_ptr<TimelineAsset>> TimelineAsset::LoadFromContent(const std::string& name) {
  const auto file = Resources::ContentRoot() / kFolder / (name + ".json");
  auto doc = ReadJsonFile(file);
  if (!doc) return Error{doc.ErrorMessage()};
  auto asset = Parse(doc.Value(), file.string());
  if (asset) asset.Value()->name = name;
  return asset;
}

} // namespace tq
