/*
 * Reads automatic playthroughs from JSON and puts their steps into words. Load reads the plan file
 * and then the stage files it lists; ParseStage runs a StageParser over one stage, which goes from
 * the steps down to their until conditions. Problems are mostly collected rather than returned one
 * at a time, so a single load can report several, joined by line breaks, and any error means that
 * no plan comes back. ForRun narrows a loaded plan to the stages that suit a start scene and a
 * first mission.
 */
#include "engine/app/AutoPlayPlan.h"

#include "engine/io/JsonFile.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tq {

namespace {

using nlohmann::json;

// Step requires exactly one of these keys, so no other field of a step may reuse one of the names.
// A name added here also needs a branch in Step, whose last else takes whatever is left as a note.
constexpr const char* kActions[] = {"press", "waitFor", "walk",  "tap",  "key",   "wait",
                                    "note",  "click",   "touch", "drag", "drive", "keep"};
constexpr double kLongest = 3600.0; // seconds: no step of a playthrough takes an hour

// Reads the fields of one stage document. A reader that meets a bad value records it in errors and
// returns an empty or fallback value, so parsing goes on. The results count only if errors is
// still empty at the end.
struct StageParser {
  std::string source;
  std::vector<std::string> errors;

  // The argument at is the JSON path within the source, so a message reads like "stage.json:
  // /steps/3/push: must be two numbers from -1 to 1".
  void Fail(const std::string& at, const std::string& message) {
    errors.push_back(fmt::format("{}: {}: {}", source, at, message));
  }

  // A missing field, a value of another type and an empty text all give the same error, so callers
  // test contains first when the field is optional.
  std::string Text(const json& step, const char* name, const std::string& at) {
    const json* v = step.contains(name) ? &step[name] : nullptr;
    if (!v || !v->is_string() || v->get<std::string>().empty()) {
      Fail(at + "/" + name, "must be a non-empty text");
      return {};
    }
    return v->get<std::string>();
  }

  // A missing field gives the fallback silently, while a bad value gives the fallback and an
  // error. Without zeroAllowed the lower bound is 1e-6, which refuses 0. Distances and speeds are
  // read through here too and so share the upper bound of 3600.
  float Seconds(const json& step, const char* name, const std::string& at, float fallback, bool zeroAllowed) {
    if (!step.contains(name)) return fallback;
    const json& v = step[name];
    const double low = zeroAllowed ? 0.0 : 1e-6;
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < low || v.get<double>() > kLongest) {
      Fail(at + "/" + name, fmt::format("must be {} up to {} seconds", zeroAllowed ? "0" : "more than 0", kLongest));
      return fallback;
    }
    return v.get<float>();
  }

  // Two numbers, each within [low, high].
  std::optional<glm::vec2> Pair(const json& step, const char* name, const std::string& at, float low, float high) {
    const json* v = step.contains(name) ? &step[name] : nullptr;
    const auto fits = [&](const json& e) {
      return e.is_number() && std::isfinite(e.get<double>()) && e.get<double>() >= low && e.get<double>() <= high;
    };
    // The size is tested before the two elements are read. Both bounds are inclusive: for 0 to 1,
    // [0, 1] passes, while [0.5] and [0, 1.5] fail.
    if (!v || !v->is_array() || v->size() != 2 || !fits((*v)[0]) || !fits((*v)[1])) {
      Fail(at + "/" + name, fmt::format("must be two numbers from {:g} to {:g}", low, high));
      return std::nullopt;
    }
    return glm::vec2((*v)[0].get<float>(), (*v)[1].get<float>());
  }

  // One bad entry rejects the whole list, and an empty list is an error as well.
  std::vector<std::string> Texts(const json& step, const char* name, const std::string& at) {
    const json* v = step.contains(name) ? &step[name] : nullptr;
    if (!v || !v->is_array() || v->empty() || !std::all_of(v->begin(), v->end(), [](const json& e) {
          return e.is_string() && !e.get<std::string>().empty();
        })) {
      Fail(at + "/" + name, "must be a list of non-empty texts");
      return {};
    }
    std::vector<std::string> texts;
    for (const json& e : *v) texts.push_back(e.get<std::string>());
    return texts;
  }

  // No until gives nullopt without an error; a malformed one gives nullopt with an error. A caller
  // that requires a condition then adds a message of its own.
  std::optional<AutoPlayCondition> Until(const json& step, const std::string& at) {
    if (!step.contains("until")) return std::nullopt;
    const json& u = step["until"];
    const std::string here = at + "/until";
    constexpr const char* kKinds[] = {"shown", "hidden", "near", "reads", "says"};
    std::vector<std::string> found;
    // A value that is not an object leaves found empty, so it ends in the same error as an object
    // with no kind or with several.
    if (u.is_object())
      for (const char* kind : kKinds)
        if (u.contains(kind)) found.emplace_back(kind);
    if (found.size() != 1) {
      Fail(here, fmt::format("needs exactly one of {}", fmt::join(kKinds, ", ")));
      return std::nullopt;
    }
    AutoPlayCondition c;
    const std::string& kind = found.front();
    // The key that names the kind also holds the path, as in {"near": "Player", "to": "Door",
    // "within": 2}. "shown" has no branch below and keeps the kind that AutoPlayCondition starts
    // with.
    c.path = Text(u, kind.c_str(), here);
    if (kind == "hidden") {
      c.kind = AutoPlayCondition::Kind::Hidden;
    } else if (kind == "near") {
      c.kind = AutoPlayCondition::Kind::Near;
      c.other = Text(u, "to", here);
      c.within = Seconds(u, "within", here, 0.5f, false); // metres, with the same bounds
    } else if (kind == "reads") {
      c.kind = AutoPlayCondition::Kind::Reads;
      c.text = Text(u, "text", here);
    } else if (kind == "says") {
      c.kind = AutoPlayCondition::Kind::Says;
      c.text = Text(u, "term", here);
    }
    return c;
  }

  // Picks the action by the one action key present. That key's value is the step's target, except
  // for wait, where it is the number of seconds. Timeout and optional are read for each action;
  // the other fields depend on the branch.
  AutoPlayStep Step(const json& step, const std::string& at) {
    AutoPlayStep s;
    if (!step.is_object()) {
      Fail(at, "a step is a JSON object with one action");
      return s;
    }
    std::vector<std::string> found;
    for (const char* action : kActions)
      if (step.contains(action)) found.emplace_back(action);
    // Keys are compared whole, so {"waitFor": "Menu"} counts as one action and not also as wait.
    if (found.size() != 1) {
      Fail(at, fmt::format("needs exactly one action of {} (found {})", fmt::join(kActions, ", "),
                           found.empty() ? "none" : fmt::format("{}", fmt::join(found, ", "))));
      return s;
    }
    const std::string& action = found.front();
    s.timeout = Seconds(step, "timeout", at, AutoPlayStep::kDefaultTimeout, false);
    if (step.contains("optional")) {
      if (step["optional"].is_boolean())
        s.optional = step["optional"].get<bool>();
      else
        Fail(at + "/optional", "must be true or false");
    }
    if (action == "press") {
      s.kind = AutoPlayStep::Kind::Press;
      s.target = Text(step, "press", at);
      if (step.contains("under")) s.other = Text(step, "under", at);
      if (step.contains("pageWith")) s.page = Text(step, "pageWith", at);
    } else if (action == "waitFor") {
      s.kind = AutoPlayStep::Kind::WaitFor;
      s.target = Text(step, "waitFor", at);
    } else if (action == "walk") {
      s.kind = AutoPlayStep::Kind::Walk;
      s.target = Text(step, "walk", at);
      s.other = Text(step, "to", at);
      s.within = Seconds(step, "within", at, 1.0f, false); // metres, with the same bounds
      if (step.contains("stick")) s.stick = Text(step, "stick", at);
    } else if (action == "tap") {
      s.kind = AutoPlayStep::Kind::Tap;
      s.target = Text(step, "tap", at);
      // A hold of 0, also the fallback, means a plain tap. The key action differs: its hold must
      // be above 0 and falls back to 0.1 seconds.
      s.seconds = Seconds(step, "hold", at, 0.0f, true);
      s.until = Until(step, at);
    } else if (action == "key") {
      s.kind = AutoPlayStep::Kind::Key;
      s.target = Text(step, "key", at);
      // Text has already reported an empty name, so only a non-empty name that is not a key adds
      // an error here.
      if (auto key = KeyFromName(s.target))
        s.key = *key;
      else if (!s.target.empty())
        Fail(at + "/key", fmt::format("'{}' is not a key name", s.target));
      s.seconds = Seconds(step, "hold", at, 0.1f, false);
      s.until = Until(step, at);
    } else if (action == "click") {
      s.kind = AutoPlayStep::Kind::Click;
      s.target = Text(step, "click", at);
    } else if (action == "touch") {
      s.kind = AutoPlayStep::Kind::Touch;
      s.target = Text(step, "touch", at);
      s.seconds = Seconds(step, "seconds", at, 0.0f, true);
      s.until = Until(step, at);
      // Zero is both the fallback and an allowed value, so it counts as no duration. The touch
      // then needs a condition to say when it ends; drag follows the same rule.
      if (!s.until && s.seconds <= 0.0f) Fail(at, "a touch needs \"seconds\" or \"until\"");
    } else if (action == "drag") {
      s.kind = AutoPlayStep::Kind::Drag;
      s.target = Text(step, "drag", at);
      // Pair reports a malformed push itself, so the zero test applies only to a well-formed one:
      // [0, 0] is refused, [0, 0.2] is accepted.
      if (auto push = Pair(step, "push", at, -1.0f, 1.0f)) {
        s.push = *push;
        if (s.push == glm::vec2(0.0f)) Fail(at + "/push", "must push the stick some way");
      }
      s.seconds = Seconds(step, "seconds", at, 0.0f, true);
      s.until = Until(step, at);
      if (!s.until && s.seconds <= 0.0f) Fail(at, "a drag needs \"seconds\" or \"until\"");
    } else if (action == "drive") {
      s.kind = AutoPlayStep::Kind::Drive;
      s.target = Text(step, "drive", at);
      // The route has at least one entry, because Texts refuses a missing or empty list.
      s.route = Texts(step, "through", at);
      s.within = Seconds(step, "within", at, 2.0f, false);   // metres, with the same bounds
      s.speed = Seconds(step, "speed", at, 5.0f, false);     // metres per second
      s.turning = Seconds(step, "turning", at, 5.0f, false); // metres
    } else if (action == "keep") {
      s.kind = AutoPlayStep::Kind::Keep;
      s.target = Text(step, "keep", at);
      s.other = Text(step, "by", at);
      if (step.contains("button")) s.button = Text(step, "button", at);
      // The range is required, since Pair fails on a missing field. [0.3, 0.6] sets low to 0.3 and
      // high to 0.6; [0.5, 0.5] is refused because the low end must be strictly below the high
      // one.
      if (auto window = Pair(step, "between", at, 0.0f, 1.0f)) {
        s.low = window->x;
        s.high = window->y;
        if (s.low >= s.high) Fail(at + "/between", "the low end must be below the high end");
      }
      s.until = Until(step, at);
      // Unlike touch and drag, keep reads no seconds, so a condition is its only way to be done.
      if (!s.until) Fail(at, "a keep needs \"until\" (what says it is done)");
    } else if (action == "wait") {
      s.kind = AutoPlayStep::Kind::Wait;
      s.seconds = Seconds(step, "wait", at, 0.0f, true);
      // A wait must not trip its own limit.
      if (!step.contains("timeout")) s.timeout = s.seconds + AutoPlayStep::kDefaultTimeout;
    } else {
      // Only note can reach this branch, because action is known to be one of kActions.
      s.kind = AutoPlayStep::Kind::Note;
      s.target = Text(step, "note", at);
      s.other = Text(step, "text", at);
    }
    return s;
  }
};

} // namespace

std::string AutoPlayCondition::Describe() const {
  switch (kind) {
  case Kind::Shown:
    return fmt::format("{} is shown", path);
  case Kind::Hidden:
    return fmt::format("{} is hidden", path);
  case Kind::Near:
    return fmt::format("{} is within {:g} m of {}", path, within, other);
  case Kind::Reads:
    return fmt::format("{} reads \"{}\"", path, text);
  case Kind::Says:
    return fmt::format("{} says {}", path, text);
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // kind lacks its text.
  return "?";
}

std::string AutoPlayStep::Describe() const {
  // Begins with a space so it can follow a phrase directly, and is empty when the step has no
  // condition.
  const std::string till = until ? " until " + until->Describe() : "";
  switch (kind) {
  case Kind::Press:
    return other.empty() ? fmt::format("press \"{}\"", target) : fmt::format("press \"{}\" under {}", target, other);
  case Kind::WaitFor:
    return fmt::format("wait for {}", target);
  case Kind::Walk:
    return fmt::format("walk {} to {} (within {:g} m{})", target, other, within,
                       stick.empty() ? "" : fmt::format(", by {}", stick));
  case Kind::Tap:
    // The condition takes precedence over the hold time in the text. Without one, 0.5 seconds on
    // Jump reads "hold Jump for 0.5 s" and 0 reads "tap Jump".
    if (until) return fmt::format("hold {}{}", target, till);
    return seconds > 0.0f ? fmt::format("hold {} for {:g} s", target, seconds) : fmt::format("tap {}", target);
  case Kind::Key:
    return until ? fmt::format("hold key {}{}", target, till) : fmt::format("hold key {} for {:g} s", target, seconds);
  case Kind::Click:
    return fmt::format("click {}", target);
  case Kind::Touch:
    return until ? fmt::format("touch {}{}", target, till) : fmt::format("touch {} for {:g} s", target, seconds);
  case Kind::Drag:
    return until ? fmt::format("drag {} to ({:g}, {:g}){}", target, push.x, push.y, till)
                 : fmt::format("drag {} to ({:g}, {:g}) for {:g} s", target, push.x, push.y, seconds);
  case Kind::Drive:
    return fmt::format("drive {} through {} (within {:g} m)", target, fmt::join(route, ", "), within);
  case Kind::Keep:
    return fmt::format("keep {} between {:g} and {:g} by {}{}{}", target, low, high, other,
                       button.empty() ? "" : ", pressing " + button, till);
  case Kind::Wait:
    return fmt::format("wait {:g} s", seconds);
  case Kind::Note:
    return fmt::format("note {} from {}", target, other);
  }
  return "?";
}

// Only a document that is not an object ends the parse early; later problems gather in p and come
// back together. Fields at the top level pass an empty path, so their errors read "/name" or
// "/card".
Result<AutoPlayStage> AutoPlayPlan::ParseStage(const nlohmann::json& doc, const std::string& source) {
  StageParser p{source, {}};
  AutoPlayStage stage;
  if (!doc.is_object()) return Error{fmt::format("{}: /: a stage is a JSON object with a name and steps", source)};
  stage.name = p.Text(doc, "name", "");
  if (doc.contains("mission")) {
    const json& m = doc["mission"];
    // The integer test comes first because get would throw on a text and cut 1.5 down to 1. The
    // range test runs on 64 bits, before the value is narrowed to int.
    if (!m.is_number_integer() || m.get<std::int64_t>() < 0 || m.get<std::int64_t>() > 9999)
      p.Fail("/mission", "must be a mission index from 0");
    else
      stage.mission = m.get<int>();
  }
  for (const auto& [key, field] : {std::pair{"card", &stage.card}, {"startScene", &stage.startScene}})
    if (doc.contains(key)) *field = p.Text(doc, key, "");
  if (doc.contains("playable")) {
    if (!doc["playable"].is_boolean())
      p.Fail("/playable", "must be true or false");
    else
      stage.playable = doc["playable"].get<bool>();
  }
  if (!doc.contains("steps") || !doc["steps"].is_array()) {
    p.Fail("/steps", "must be a list of steps");
  } else {
    const json& steps = doc["steps"];
    // The index in the path counts from 0, so the fourth step reports under /steps/3.
    for (std::size_t i = 0; i < steps.size(); ++i) stage.steps.push_back(p.Step(steps[i], fmt::format("/steps/{}", i)));
  }
  // Tested only when nothing else failed, so a missing or malformed steps list is not reported a
  // second time as an empty one.
  if (stage.playable && stage.steps.empty() && p.errors.empty())
    p.Fail("/steps", "a playable stage needs steps (mark it \"playable\": false while the game has none)");
  if (!p.errors.empty()) return Error{fmt::format("{}", fmt::join(p.errors, "\n"))};
  return stage;
}

// Works on a copy, so the loaded plan can serve further runs. The copy keeps the plan-wide
// settings, and its stages are refilled in their original order with those that fit.
AutoPlayPlan AutoPlayPlan::ForRun(const std::string& startScene, int firstMission) const {
  AutoPlayPlan run = *this;
  run.stages.clear();
  for (const AutoPlayStage& stage : stages) {
    // A stage without a start scene fits any run.
    if (!stage.startScene.empty() && stage.startScene != startScene) continue;
    // With firstMission 2, stages for missions 0 and 1 are dropped and mission 2 stays. A stage
    // without a mission is kept whatever the number.
    if (stage.mission && *stage.mission < firstMission) continue;
    run.stages.push_back(stage);
  }
  // The card comes from the first kept stage that has a mission, so it must be looked up after the
  // filtering.
  std::string card;
  for (const AutoPlayStage& stage : run.stages)
    if (stage.mission) {
      card = stage.card;
      break;
    }
  // The replacement covers all kept stages, so a stage that comes before the mission stage can
  // press its card too. Only a press whose whole target is "{card}" is changed.
  for (AutoPlayStage& stage : run.stages)
    for (AutoPlayStep& step : stage.steps)
      if (step.kind == AutoPlayStep::Kind::Press && step.target == "{card}") step.target = card;
  return run;
}

// Problems with the plan file itself, or a missing or empty stages list, return at once. After
// that, errors are collected across the lists and stage files.
Result<AutoPlayPlan> AutoPlayPlan::Load(const std::filesystem::path& file) {
  auto doc = JsonFile::Read(file);
  if (!doc) return Error{doc.ErrorMessage()};
  const json& root = doc.Value();
  if (!root.is_object() || !root.contains("stages") || !root["stages"].is_array() || root["stages"].empty())
    return Error{fmt::format("{}: /stages: must be a list of stage files", file.string())};
  AutoPlayPlan plan;
  std::vector<std::string> errors;
  for (const auto& [name, list] : {std::pair{"neverPress", &plan.neverPress},
                                   {"failWhenShown", &plan.failWhenShown},
                                   {"dismiss", &plan.dismiss}}) {
    // The three lists are optional; one left out adds no terms.
    if (!root.contains(name)) continue;
    const json& v = root[name];
    if (!v.is_array() || !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string() && !e.empty(); })) {
      errors.push_back(fmt::format("{}: /{}: must be a list of non-empty texts", file.string(), name));
      continue;
    }
    for (const json& e : v) list->push_back(e.get<std::string>());
  }
  // Needs both lists complete, so it runs after the loop that fills them. A term in both would ask
  // the player to press what the plan forbids.
  for (const std::string& term : plan.dismiss)
    if (std::find(plan.neverPress.begin(), plan.neverPress.end(), term) != plan.neverPress.end())
      errors.push_back(fmt::format("{}: /dismiss: \"{}\" is one of the plan's neverPress terms", file.string(), term));
  if (root.contains("resume")) {
    if (root["resume"].is_string() && !root["resume"].get<std::string>().empty())
      plan.resume = root["resume"].get<std::string>();
    else
      errors.push_back(fmt::format("{}: /resume: must be a preference key", file.string()));
  }
  const json& stages = root["stages"];
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (!stages[i].is_string() || stages[i].get<std::string>().empty()) {
      errors.push_back(fmt::format("{}: /stages/{}: must be a file name beside the plan", file.string(), i));
      continue;
    }
    // Stage names are resolved against the plan's own folder, not the working directory.
    const std::filesystem::path stageFile = file.parent_path() / stages[i].get<std::string>();
    auto stageDoc = JsonFile::Read(stageFile);
    if (!stageDoc) {
      errors.push_back(stageDoc.ErrorMessage());
      continue;
    }
    auto stage = ParseStage(stageDoc.Value(), stageFile.string());
    if (!stage) {
      errors.push_back(stage.ErrorMessage());
      continue;
    }
    // This check sits here because ParseStage sees a single stage and does not know the plan's
    // neverPress list. It compares whole targets, and only those of press steps.
    for (std::size_t k = 0; k < stage->steps.size(); ++k) {
      const AutoPlayStep& step = stage->steps[k];
      if (step.kind == AutoPlayStep::Kind::Press &&
          std::find(plan.neverPress.begin(), plan.neverPress.end(), step.target) != plan.neverPress.end())
        errors.push_back(fmt::format("{}: /steps/{}/press: \"{}\" is one of the plan's neverPress terms",
                                     stageFile.string(), k, step.target));
    }
    // A stage with a forbidden press is still added, but the error recorded above makes the whole
    // load fail below.
    plan.stages.push_back(std::move(stage.Value()));
  }
  if (!errors.empty()) return Error{fmt::format("{}", fmt::join(errors, "\n"))};
  return plan;
}

} // namespace tq
