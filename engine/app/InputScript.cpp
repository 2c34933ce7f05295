/*
 * Turns a JSON list of timed events into a checked, sorted schedule of input actions and injects
 * them as the world's frames go by. Parser collects errors instead of stopping at the first, then
 * pairs presses with releases and looks for overlapping holds; a script with an error yields no
 * InputScript. At run time OnInput walks the schedule with the cursor m_next, while m_pointerOwner
 * and m_drag carry the pointer's state between frames. A press and its release share an owner
 * number, and a release is played only if that owner still holds the pointer.
 */
#include "engine/app/InputScript.h"

#include "engine/app/DeviceEventJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/JsonFile.h"
#include "engine/io/Template.h"
#include "engine/platform/NativeDialogs.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

namespace tq {

namespace {

using nlohmann::json;

// ParseEvent takes a key as an action only if it is listed here, and sends a listed name that has
// no branch of its own to ParseHold, which treats whatever is not "axis" as a button. A new action
// therefore needs an entry here and a branch there.
constexpr const char* kActions[] = {"click",  "press",  "release", "tap",  "drag", "key", "axis",
                                    "button", "answer", "device",  "seed", "dt",   "end"};
constexpr const char* kAnswers[] = {"rate", "later", "decline", "yes", "no", "ok"};
constexpr std::int64_t kMaximumFrame = 100'000'000; // about 19 days at 60 frames a second
constexpr double kMaximumCoordinate = 1e6;          // pixels: far off any screen, still exact in a float

// A stretch of frames during which one event holds the pointer or a key.
struct Span {
  std::uint64_t from = 0;
  std::uint64_t to = 0; // the frame it lets go
  std::string pointer;  // JSON pointer of the event
};

} // namespace

// Working state of a single parse. Mistakes are reported through Fail and parsing goes on to the
// next event, so one run can list several; nothing collected here reaches an InputScript unless
// `errors` is empty at the end.
struct InputScript::Parser {
  std::string source;
  std::vector<std::string> errors;
  std::vector<Action> actions;
  std::map<std::string, std::vector<Span>> holds; // "pointer" or "key:<name>" -> spans
  struct OpenPress {
    int owner = -1;
    std::uint64_t frame = 0;
    std::string pointer;
  };
  std::optional<OpenPress> openPress;
  // Indexes rather than pointers, because `actions` may reallocate as it grows; its entries must
  // not be reordered or removed before PairPresses has used them.
  std::vector<std::pair<std::uint64_t, std::size_t>> pressRelease; // frame, event index (sorted later)
  std::optional<std::uint32_t> seed;
  std::optional<float> dt;
  std::optional<std::uint64_t> end;

  void Fail(const std::string& at, const std::string& message) {
    errors.push_back(fmt::format("{}: {}: {}", source, at, message));
  }

  // The integer test comes first because get throws on a string or an object. An unsigned number
  // too large for int64 turns negative and fails the lower bound. The upper bound also keeps
  // lengths within int, which ParseDrag and ParseHold cast to, and keeps sums such as frame + hold
  // far from overflow.
  std::optional<std::uint64_t> Frames(const json& v, const std::string& at) {
    if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > kMaximumFrame) {
      Fail(at, fmt::format("must be a whole number from 1 to {}", kMaximumFrame));
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(v.get<std::int64_t>());
  }

  // The shortest hold is one frame, so a release is due at least one frame after its press. The
  // schedule puts releases first within a frame and would otherwise play the two the wrong way
  // round.
  std::optional<std::uint64_t> OptionalFrames(const json& event, const std::string& at) {
    if (!event.contains("frames")) return 1;
    return Frames(event["frames"], at + "/frames");
  }

  std::optional<glm::vec2> Point(const json& v, const std::string& at) {
    // The comparison is false for NaN, so a non-finite coordinate is refused along with an
    // oversized one.
    auto coordinate = [](const json& c) { return c.is_number() && std::fabs(c.get<double>()) <= kMaximumCoordinate; };
    if (!v.is_array() || v.size() != 2 || !coordinate(v[0]) || !coordinate(v[1])) {
      Fail(at, fmt::format("must be a screen point [x, y] in pixels, each within ±{}", kMaximumCoordinate));
      return std::nullopt;
    }
    return glm::vec2(v[0].get<float>(), v[1].get<float>());
  }

  std::optional<std::string> Text(const json& v, const std::string& at, const char* what) {
    if (!v.is_string() || v.get<std::string>().empty()) {
      Fail(at, fmt::format("must be {}", what));
      return std::nullopt;
    }
    return v.get<std::string>();
  }

  // owner and order both start as the event's index. PairPresses later gives a release the owner
  // of its press, while order stays as it is for sorting and for error paths.
  Action Make(std::uint64_t frame, Kind kind, int owner, std::string what) {
    Action a;
    a.frame = frame;
    a.kind = kind;
    a.owner = owner;
    a.order = owner;
    a.what = std::move(what);
    return a;
  }

  // Books a resource from `from` up to but not including `to`. A click on frame 10 held for 5
  // frames books 10 to 15, so another may start on 15 but not on 14. CheckOverlaps compares the
  // bookings later, since events need not stand in frame order in the file.
  void Hold(const std::string& resource, std::uint64_t from, std::uint64_t to, const std::string& at) {
    holds[resource].push_back(Span{from, to, at});
  }

  void ParseEvent(const json& event, int index) {
    const std::string at = fmt::format("/{}", index);
    if (!event.is_object()) {
      Fail(at, "an event must be an object with \"frame\" and one action");
      return;
    }
    std::vector<std::string> found;
    for (const auto& [key, _] : event.items()) {
      const bool action = std::find(std::begin(kActions), std::end(kActions), key) != std::end(kActions);
      if (action)
        found.push_back(key);
      else if (key != "frame" && key != "frames" && key != "value" && key != "comment")
        Fail(at + "/" + key, fmt::format("unknown key '{}'", key));
    }
    if (!event.contains("frame")) {
      Fail(at, "an event needs a \"frame\"");
      return;
    }
    const auto frame = Frames(event["frame"], at + "/frame");
    if (found.size() != 1) {
      Fail(at, found.empty() ? "an event needs one action: click, press, release, tap, drag, key, axis, button, "
                               "answer, device, seed, dt or end"
                             : fmt::format("one action per event, found {}", fmt::join(found, " and ")));
      return;
    }
    // Frames has already reported a bad frame; leaving only now lets a wrong number of actions be
    // reported in the same run.
    if (!frame) return;
    const std::string& action = found[0];
    const json& arg = event[action];
    const std::string argAt = at + "/" + action;
    if (event.contains("value") && action != "axis")
      Fail(at + "/value", fmt::format("\"value\" belongs to axis events, not {}", action));
    if (event.contains("frames") && (action == "press" || action == "release" || action == "drag"))
      Fail(at + "/frames",
           fmt::format("a {} has no \"frames\"{}", action, action == "drag" ? " (they go inside \"drag\")" : ""));

    if (action == "click" || action == "press" || action == "release")
      ParsePointerAtObject(event, action, arg, *frame, index, at, argAt);
    else if (action == "tap")
      ParseTap(event, arg, *frame, index, at, argAt);
    else if (action == "drag")
      ParseDrag(arg, *frame, index, at, argAt);
    else if (action == "key")
      ParseKey(event, arg, *frame, index, at, argAt);
    else if (action == "answer")
      ParseAnswer(arg, *frame, index, argAt);
    else if (action == "device")
      ParseDevice(arg, *frame, index, argAt);
    else if (action == "seed" || action == "dt" || action == "end")
      ParseSetting(action, arg, *frame, argAt);
    else
      ParseHold(event, action, arg, *frame, index, at, argAt);
  }

  void ParseAnswer(const json& arg, std::uint64_t frame, int index, const std::string& argAt) {
    auto answer = Text(arg, argAt, "one of rate, later, decline, yes, no, ok");
    if (!answer) return;
    if (std::find(std::begin(kAnswers), std::end(kAnswers), *answer) == std::end(kAnswers)) {
      Fail(argAt, fmt::format("'{}' is not one of rate, later, decline, yes, no, ok", *answer));
      return;
    }
    Action a = Make(frame, Kind::Answer, index, fmt::format("answer '{}'", *answer));
    a.target = *answer;
    actions.push_back(a);
  }

  // Splits the reader's message at its first colon to extend the JSON path: "/key: bad name" under
  // /3/device is reported at /3/device/key with the text "bad name". This relies on the message
  // having a colon and a space after its path.
  void ParseDevice(const json& arg, std::uint64_t frame, int index, const std::string& argAt) {
    auto device = DeviceEventJson::Read(arg);
    if (!device) {
      const std::string& message = device.ErrorMessage();
      // The reader's message starts with the path below "device" ("/key: ...") or with ": ...".
      Fail(argAt + message.substr(0, message.find(':')), message.substr(message.find(':') + 2));
      return;
    }
    Action a = Make(frame, Kind::Device, index, "device event");
    a.device = device.Value();
    actions.push_back(a);
  }

  // seed and dt apply to the whole run whatever their frame says; only end uses it. A repeated
  // setting overwrites the earlier one, in file order.
  void ParseSetting(const std::string& action, const json& arg, std::uint64_t frame, const std::string& argAt) {
    if (action == "seed") {
      if (!arg.is_number_unsigned() || arg.get<std::uint64_t>() > 0xFFFFFFFFull)
        Fail(argAt, "must be a whole number from 0 to 4294967295");
      else
        seed = static_cast<std::uint32_t>(arg.get<std::uint64_t>());
    } else if (action == "dt") {
      // Written as !(x > 0) so that NaN fails too.
      if (!arg.is_number() || !(arg.get<double>() > 0.0) || arg.get<double>() > 1.0 / 3.0)
        Fail(argAt, "must be a frame delta in seconds, above 0 and at most 1/3");
      else
        dt = arg.get<float>();
    } else if (arg != true) {
      Fail(argAt, "must be true: the run quits after this frame");
    } else {
      end = frame;
    }
  }

  void ParsePointerAtObject(const json& event, const std::string& action, const json& arg, std::uint64_t frame,
                            int index, const std::string& at, const std::string& argAt) {
    auto path = Text(arg, argAt, "the scene path of a UI object");
    if (!path) return;
    const std::string what = fmt::format("{} of '{}'", action, *path);
    if (action == "click") {
      auto hold = OptionalFrames(event, at);
      if (!hold) return;
      Action down = Make(frame, Kind::PointerDown, index, what);
      down.target = *path;
      down.atObject = true;
      actions.push_back(down);
      // The release carries no target, so it lands where the press put the pointer, even if the
      // object has moved or gone since.
      actions.push_back(Make(frame + *hold, Kind::PointerUp, index, what));
      Hold("pointer", frame, frame + *hold, at);
      return;
    }
    // press / release pairs are matched once every event is read, in frame order.
    Action a = Make(frame, action == "press" ? Kind::PointerDown : Kind::PointerUp, index, what);
    a.target = *path;
    a.atObject = true;
    actions.push_back(a);
    pressRelease.emplace_back(frame, actions.size() - 1);
  }

  void ParseTap(const json& event, const json& arg, std::uint64_t frame, int index, const std::string& at,
                const std::string& argAt) {
    auto point = Point(arg, argAt);
    auto hold = OptionalFrames(event, at);
    if (!point || !hold) return;
    const std::string what = fmt::format("tap at [{}, {}]", point->x, point->y);
    Action down = Make(frame, Kind::PointerDown, index, what);
    down.point = *point;
    actions.push_back(down);
    actions.push_back(Make(frame + *hold, Kind::PointerUp, index, what));
    Hold("pointer", frame, frame + *hold, at);
  }

  void ParseDrag(const json& arg, std::uint64_t frame, int index, const std::string& at, const std::string& argAt) {
    if (!arg.is_object()) {
      Fail(argAt, "must be {\"from\": [x, y], \"to\": [x, y], \"frames\": N}");
      return;
    }
    for (const auto& [key, _] : arg.items())
      if (key != "from" && key != "to" && key != "frames")
        Fail(argAt + "/" + key, fmt::format("unknown key '{}'", key));
    std::optional<glm::vec2> from, to;
    std::optional<std::uint64_t> frames;
    if (!arg.contains("from"))
      Fail(argAt, "a drag needs \"from\"");
    else
      from = Point(arg["from"], argAt + "/from");
    if (!arg.contains("to"))
      Fail(argAt, "a drag needs \"to\"");
    else
      to = Point(arg["to"], argAt + "/to");
    if (!arg.contains("frames"))
      Fail(argAt, "a drag needs \"frames\"");
    else
      frames = Frames(arg["frames"], argAt + "/frames");
    if (!from || !to || !frames) return;
    const std::string what = fmt::format("drag from [{}, {}]", from->x, from->y);
    // The moves in between are made while it runs, one per frame: a long drag costs no memory.
    Action down = Make(frame, Kind::PointerDown, index, what);
    down.point = *from;
    down.dragTo = *to;
    down.frames = static_cast<int>(*frames);
    actions.push_back(down);
    // The extra frame puts the release after the last move: a drag of 4 frames from frame 20
    // arrives on 24 and lifts on 25.
    actions.push_back(Make(frame + *frames + 1, Kind::PointerUp, index, what));
    Hold("pointer", frame, frame + *frames + 1, at);
  }

  void ParseKey(const json& event, const json& arg, std::uint64_t frame, int index, const std::string& at,
                const std::string& argAt) {
    auto name = Text(arg, argAt, "a key name such as \"Space\", \"W\" or \"LeftShift\"");
    auto hold = OptionalFrames(event, at);
    if (!name || !hold) return;
    const auto key = KeyFromName(*name);
    if (!key || *key == Key::None) {
      Fail(argAt,
           fmt::format("'{}' is not a key (names such as \"Space\", \"W\", \"LeftShift\", \"UpArrow\", \"Alpha1\")",
                       *name));
      return;
    }
    Action down = Make(frame, Kind::KeyDown, index, fmt::format("key {}", *name));
    down.key = *key;
    Action up = down;
    up.kind = Kind::KeyUp;
    up.frame = frame + *hold;
    actions.push_back(down);
    actions.push_back(up);
    // Booked under the key's name, so different keys may be held together, but one name can't be
    // held twice at once.
    Hold("key " + *name, frame, frame + *hold, at);
  }

  // An axis or button hold becomes one action that carries its length; the input system is given
  // that length and no release is scheduled. These holds aren't booked in `holds`, so the overlap
  // check doesn't cover them.
  void ParseHold(const json& event, const std::string& action, const json& arg, std::uint64_t frame, int index,
                 const std::string& at, const std::string& argAt) {
    auto name =
        Text(arg, argAt, action == "axis" ? "an axis name such as \"Horizontal\"" : "a button name such as \"Jump\"");
    auto hold = OptionalFrames(event, at);
    if (!name || !hold) return;
    Action a = Make(frame, action == "axis" ? Kind::Axis : Kind::Button, index, fmt::format("{} '{}'", action, *name));
    a.target = *name;
    a.frames = static_cast<int>(*hold);
    if (action == "axis") {
      if (!event.contains("value")) {
        Fail(at, "an axis event needs a \"value\" from -1 to 1");
        return;
      }
      const json& v = event["value"];
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < -1.0 || v.get<double>() > 1.0) {
        Fail(at + "/value", "must be a number from -1 to 1");
        return;
      }
      a.value = v.get<float>();
    }
    actions.push_back(a);
  }

  // Each release lets go of the press before it; a press may stay down to the end of the script.
  void PairPresses() {
    // Sorting by frame lets presses and releases stand anywhere in the file. Events on the same
    // frame keep their file order, so a release written before the next press may share its frame.
    std::stable_sort(pressRelease.begin(), pressRelease.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [frame, i] : pressRelease) {
      Action& a = actions[i];
      const std::string at = fmt::format("/{}", a.order);
      if (a.kind == Kind::PointerDown) {
        if (openPress) {
          Fail(at, fmt::format("press on frame {} while the press at {} (frame {}) is not released", frame,
                               openPress->pointer, openPress->frame));
          continue;
        }
        openPress = OpenPress{a.owner, frame, at};
        continue;
      }
      if (!openPress) {
        Fail(at, fmt::format("release on frame {} with no press before it", frame));
        continue;
      }
      if (frame == openPress->frame) {
        Fail(at + "/frame", fmt::format("a release needs a later frame than its press at {} (frame {}); use \"click\"",
                                        openPress->pointer, frame));
        // Forgetting the press here keeps this one mistake from causing a second error at the next
        // press.
        openPress.reset();
        continue;
      }
      // Run plays a release only for the owner that holds the pointer, so the release takes over
      // the owner of its press: with the press at event 2 and the release at event 5, both end up
      // with owner 2.
      a.owner = openPress->owner;
      Hold("pointer", openPress->frame, frame, openPress->pointer);
      openPress.reset();
    }
    // A press without a release books the pointer for the rest of the run, so a click, tap or drag
    // that starts later is refused.
    if (openPress) Hold("pointer", openPress->frame, std::numeric_limits<std::uint64_t>::max(), openPress->pointer);
  }

  void CheckOverlaps() {
    for (auto& [resource, spans] : holds) {
      std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
      // Comparing neighbours is enough to catch an overlap: in start order, a span that reaches
      // into some later one also reaches into the very next. Spans of 10 to 20, 12 to 14 and 16 to
      // 18 give one error, for the second, and that already rejects the script.
      for (size_t i = 1; i < spans.size(); ++i) {
        const Span& held = spans[i - 1];
        if (spans[i].from < held.to)
          Fail(spans[i].pointer + "/frame",
               held.to == std::numeric_limits<std::uint64_t>::max()
                   ? fmt::format("the {} is held by {} from frame {} and never released", resource, held.pointer,
                                 held.from)
                   : fmt::format("the {} is still held by {} until frame {}", resource, held.pointer, held.to));
      }
    }
  }
};

Result<InputScript> InputScript::Parse(const nlohmann::json& doc, const std::string& source) {
  return JsonFile::Decode(source, [&] { return ParseChecked(doc, source); });
}

Result<InputScript> InputScript::ParseChecked(const nlohmann::json& doc, const std::string& source) {
  Parser p;
  p.source = source;
  if (!doc.is_array()) return Error{fmt::format("{}: /: an input script is a JSON list of events", source)};
  for (size_t i = 0; i < doc.size(); ++i) p.ParseEvent(doc[i], static_cast<int>(i));
  p.PairPresses();
  // Overlaps are looked for only when there are no errors so far, since a failed event or pair
  // leaves `holds` incomplete.
  if (p.errors.empty()) p.CheckOverlaps();
  if (!p.errors.empty()) return Error{fmt::format("{}", fmt::join(p.errors, "\n"))};

  // OnInput reads the list once from front to back, so this is the order of play. If the file
  // lists a key pressed on frame 15 and then a click held from 10 to 15, the pointer still goes up
  // before the key goes down.
  std::stable_sort(p.actions.begin(), p.actions.end(), [](const Action& a, const Action& b) {
    if (a.frame != b.frame) return a.frame < b.frame;
    // A hold that ends on a frame lets go before the next one on that frame takes hold.
    auto isUp = [](Kind k) { return k == Kind::PointerUp || k == Kind::KeyUp; };
    const bool upA = isUp(a.kind), upB = isUp(b.kind);
    if (upA != upB) return upA;
    return a.order < b.order;
  });
  InputScript script;
  script.m_source = source;
  script.m_actions = std::move(p.actions);
  script.m_eventCount = doc.size();
  script.m_seed = p.seed;
  script.m_dt = p.dt;
  script.m_end = p.end;
  return script;
}

Result<InputScript> InputScript::Load(const std::filesystem::path& file) {
  auto doc = JsonFile::Read(file);
  if (!doc) return Error{doc.ErrorMessage()};
  return Parse(doc.Value(), file.string());
}

void InputScript::OnInput(World& world) {
  const std::uint64_t frame = world.GetClock().frameCount;
  if (m_next < m_actions.size() && m_actions[m_next].frame <= frame && !world.TryGet<InputSystem>()) {
    Log::Error("{}: frame {}: no input system is running; the script stops", m_source, frame);
    m_next = m_actions.size();
    return;
  }
  InputSystem& input = world.Get<InputSystem>();
  // Runs before the due actions so that a drag ending on this frame is at its end point first; the
  // release then lifts at m_pointer.
  MoveDrag(input, frame);
  // The `<=` also picks up actions from frames on which the script wasn't called. m_next moves on
  // before the action runs, so one that fails is not tried again.
  while (m_next < m_actions.size() && m_actions[m_next].frame <= frame) {
    const Action& a = m_actions[m_next++];
    if (a.kind == Kind::Answer)
      Answer(world, a, frame);
    else
      Run(world, input, a, frame);
  }
  // The frame runs to its end; the loop stops before the next one.
  if (m_end && frame >= *m_end) world.RequestQuit();
}

void InputScript::Answer(World& world, const Action& a, std::uint64_t frame) {
  NativeDialogs* dialogs = world.TryGet<NativeDialogs>();
  if (!dialogs) {
    Log::Error("{}: frame {}: {}: this run has no native dialogs", m_source, frame, a.what);
    return;
  }
  // Both fields are filled because the answer is queued without knowing which kind of dialog will
  // take it: "yes" gives yes = true with rate = Declined, and "rate" gives Rated with yes = false.
  DialogBackend::Answer answer;
  answer.rate = a.target == "rate"    ? RateResult::Rated
                : a.target == "later" ? RateResult::RemindLater
                                      : RateResult::Declined;
  answer.yes = a.target == "yes";
  dialogs->QueueAnswer(answer);
}

// Searches upwards from the object itself, so the nearest rectangle wins. The result is empty,
// with an error in the log, when the path finds nothing or when neither the object nor an ancestor
// has a rectangle.
std::optional<glm::vec2> InputScript::ObjectCentre(const World& world, const Action& a, std::uint64_t frame) const {
  GameObject* object = world.Find(a.target);
  if (!object) {
    Log::Error("{}: frame {}: {}: no active object at '{}'", m_source, frame, a.what, a.target);
    return std::nullopt;
  }
  // An object without its own rectangle fills its parent's.
  for (GameObject* o = object; o; o = o->Parent())
    if (auto* rect = o->GetComponent<RectTransform>()) return rect->ScreenRect().Center();
  Log::Error("{}: frame {}: {}: '{}' is not a UI object (no RectTransform)", m_source, frame, a.what, a.target);
  return std::nullopt;
}

// Places the pointer by the frame number instead of adding steps, so a skipped frame doesn't
// shorten the path. From x 100 to 300 over 10 frames starting on 60, frame 65 gives step 5 and x
// 200; frame 71 is clamped to step 10 and stays at 300.
void InputScript::MoveDrag(InputSystem& input, std::uint64_t frame) {
  if (m_drag == kNoDrag) return;
  const Action& drag = m_actions[m_drag];
  if (m_pointerOwner != drag.owner || frame <= drag.frame) return;
  const std::uint64_t step = std::min<std::uint64_t>(frame - drag.frame, static_cast<std::uint64_t>(drag.frames));
  m_pointer = drag.point + (drag.dragTo - drag.point) * (static_cast<float>(step) / static_cast<float>(drag.frames));
  input.InjectMouseMove(m_pointer);
}

void InputScript::Run(const World& world, InputSystem& input, const Action& a, std::uint64_t frame) {
  switch (a.kind) {
  case Kind::PointerDown: {
    const auto at = a.atObject ? ObjectCentre(world, a, frame) : std::optional<glm::vec2>(a.point);
    if (!at) return; // its moves and release are skipped with it
    m_pointer = *at;
    m_pointerOwner = a.owner;
    // The subtraction needs `a` to be the element of m_actions itself, not a copy. Only a press
    // with frames above 0 is kept as a drag, which also keeps MoveDrag from dividing by zero.
    m_drag = a.frames > 0 ? static_cast<std::size_t>(&a - m_actions.data()) : kNoDrag;
    input.InjectMouseMove(m_pointer);
    input.InjectMouseButton(0, true);
    return;
  }
  case Kind::PointerUp: {
    // After a press whose object was missing, the owner doesn't match, so nothing is lifted that
    // was never put down.
    if (m_pointerOwner != a.owner) return;
    if (a.atObject) {
      // A release over a missing object still lifts the pointer, where it is.
      if (auto at = ObjectCentre(world, a, frame)) m_pointer = *at;
    }
    input.InjectMouseMove(m_pointer);
    input.InjectMouseButton(0, false);
    m_pointerOwner = -1;
    m_drag = kNoDrag;
    return;
  }
  case Kind::KeyDown:
    input.InjectKey(a.key, true);
    return;
  case Kind::KeyUp:
    input.InjectKey(a.key, false);
    return;
  case Kind::Axis:
    input.InjectAxis(a.target, a.value, a.frames);
    return;
  case Kind::Button:
    input.InjectButton(a.target, a.frames);
    return;
  case Kind::Answer:
    return; // handled in OnInput
  case Kind::Device:
    RunDevice(input, a.device, frame);
    return;
  }
}

void InputScript::RunDevice(InputSystem& input, const InputSystem::RecordedEvent& e, std::uint64_t frame) {
  using K = InputSystem::RecordedEvent::Kind;
  // The meaning of `id` depends on the kind: a finger, a mouse button, a key or a pad control.
  switch (e.kind) {
  case K::TouchBegin:
    // InjectTouchBegin returns this run's finger number, which may differ from the recorded one,
    // so later moves and lifts are translated through the map. Landing again under the same
    // recorded number replaces the entry.
    m_fingers[e.id] = input.InjectTouchBegin(e.position);
    return;
  case K::TouchMove:
  case K::TouchEnd:
  case K::TouchCancel: {
    const auto it = m_fingers.find(e.id);
    if (it == m_fingers.end()) {
      Log::Error("{}: frame {}: finger {} moves or lifts without having landed", m_source, frame, e.id);
      return;
    }
    if (e.kind == K::TouchMove) {
      input.InjectTouchMove(it->second, e.position);
      return;
    }
    input.InjectTouchEnd(it->second, e.position, e.kind == K::TouchCancel);
    m_fingers.erase(it);
    return;
  }
  case K::MouseMove:
    input.InjectMouseMove(e.position);
    return;
  case K::MouseButton:
    input.InjectMouseButton(e.id, e.down);
    return;
  case K::Scroll:
    input.InjectScroll(e.position);
    return;
  case K::Key:
    input.InjectKey(static_cast<Key>(e.id), e.down);
    return;
  case K::PadAxis:
    input.InjectGamepadAxis(static_cast<GamepadAxis>(e.id), e.value);
    return;
  case K::PadButton:
    input.InjectGamepadButton(static_cast<GamepadButton>(e.id), e.down);
    return;
  case K::PadRemoved:
    // The replay's pad is the injected one: it lets go of everything the recorded pad held.
    for (int i = 0; i < static_cast<int>(GamepadAxis::Count); ++i)
      input.InjectGamepadAxis(static_cast<GamepadAxis>(i), 0.0f);
    for (int i = 0; i < static_cast<int>(GamepadButton::Count); ++i)
      input.InjectGamepadButton(static_cast<GamepadButton>(i), false);
    return;
  case K::FocusLost:
    input.InjectFocusLost();
    return;
  case K::Axis:
    input.InjectAxis(e.name, e.value, e.frames);
    return;
  case K::Button:
    input.InjectButton(e.name, e.frames);
    return;
  }
}

} // namespace tq
