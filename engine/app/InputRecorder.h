#pragma once
// Records a session's input (--record FILE) as an input script that --input replays headless to
// the same end: every device event with the frame that applied it, the run's seed and frame
// delta, and the frame the session ended on. Written when the run ends (and again by each Write).

#include "engine/core/Result.h"
#include "engine/input/InputSystem.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace tq {

class InputRecorder {
public:
  InputRecorder(std::filesystem::path file, std::uint32_t seed, float dt);
  /// Starts taking `input`'s events; the recorder must outlive the attachment (Detach).
  void Attach(InputSystem& input);
  void Detach(InputSystem& input);
  /// Adds one event applied in `frame`. Called by the input system.
  void Note(std::uint64_t frame, const InputSystem::RecordedEvent& event);
  /// Writes the script, ending after `lastFrame`; the error names the file.
  Result<void> Write(std::uint64_t lastFrame) const;
  /// The script as it would be written.
  nlohmann::json Script(std::uint64_t lastFrame) const;

private:
  std::filesystem::path m_file;
  std::uint32_t m_seed;
  float m_dt;
  nlohmann::json m_events = nlohmann::json::array();
};

} // namespace tq
