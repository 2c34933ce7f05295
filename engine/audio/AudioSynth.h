#pragma once
// The game's sounds, made in code: short, dry and peaking well below full scale.
//
//   "click"       a UI tap: a 25 ms tick
//   "ratchet"     a wrench turning a screw: ten metallic ticks over 0.4 s
//   "engine_hum"  an idling engine: a 1 s loop that joins seamlessly when looped

#include "engine/audio/AudioClip.h"
#include "engine/core/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class AudioSynth {
public:
  static std::shared_ptr<AudioClip> Click();
  static std::shared_ptr<AudioClip> Ratchet();
  static std::shared_ptr<AudioClip> EngineHum();

  /// Names of the clips made here, in the order above.
  static const std::vector<std::string>& BuiltinNames();
  /// The clip called `name`; the error lists the names there are.
  static Result<std::shared_ptr<AudioClip>> Builtin(std::string_view name);
};

} // namespace tq
