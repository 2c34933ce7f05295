/*
 * Collects the events an input system reports, as JSON objects held in memory, and turns them into
 * a replayable script on request. Attach installs a callback that hands events to Note, which
 * appends them to m_events; Script puts the seed and delta before that list and an end marker
 * after it, and Write saves the result. Writing leaves the list alone, so it can be repeated with
 * a later last frame.
 */
#include "engine/app/InputRecorder.h"

#include "engine/app/DeviceEventJson.h"
#include "engine/platform/AtomicFile.h"

#include <fmt/format.h>

namespace tq {

InputRecorder::InputRecorder(std::filesystem::path file, std::uint32_t seed, float dt)
    : m_file(std::move(file)), m_seed(seed), m_dt(dt) {}

// The callback captures `this`, so the recorder must also stay at the same address until Detach.
void InputRecorder::Attach(InputSystem& input) {
  input.SetRecorder([this](std::uint64_t frame, const InputSystem::RecordedEvent& e) { Note(frame, e); });
}

void InputRecorder::Detach(InputSystem& input) { input.SetRecorder(nullptr); }

void InputRecorder::Note(std::uint64_t frame, const InputSystem::RecordedEvent& e) {
  using Kind = InputSystem::RecordedEvent::Kind;
  nlohmann::json event = {{"frame", frame}};
  if (e.kind == Kind::Axis) {
    event["axis"] = e.name;
    event["value"] = e.value;
    event["frames"] = e.frames;
  } else if (e.kind == Kind::Button) {
    event["button"] = e.name;
    event["frames"] = e.frames;
  } else if (auto device = DeviceEventJson::Write(e)) {
    event["device"] = std::move(*device);
  } else {
    // Kinds that have no device form are dropped without an error.
    return;
  }
  if (e.kind != Kind::Axis && e.kind != Kind::Button) {
    m_events.push_back(std::move(event));
    return;
  }
  // Named holds are at least one frame long; a zero-frame injection holds nothing to replay.
  if (e.frames >= 1) m_events.push_back(std::move(event));
}

nlohmann::json InputRecorder::Script(std::uint64_t lastFrame) const {
  nlohmann::json script = nlohmann::json::array();
  script.push_back({{"frame", 1},
                    {"seed", m_seed},
                    {"comment", "recorded with --record; replay with: torqway --headless --input <this file>"}});
  script.push_back({{"frame", 1}, {"dt", m_dt}});
  for (const auto& e : m_events) script.push_back(e);
  // Script frames start at 1, so a session that ended on frame 0 is written as ending on 1.
  script.push_back({{"frame", lastFrame < 1 ? 1 : lastFrame}, {"end", true}});
  return script;
}

Result<void> InputRecorder::Write(std::uint64_t lastFrame) const {
  std::string text;
  const nlohmann::json script = Script(lastFrame);
  text = "[\n";
  for (size_t i = 0; i < script.size(); ++i) text += "  " + script[i].dump() + (i + 1 < script.size() ? ",\n" : "\n");
  text += "]\n";
  if (auto written = AtomicFile::Write(m_file, text); !written)
    return Error{fmt::format("--record: {}", written.ErrorMessage())};
  return {};
}

} // namespace tq
