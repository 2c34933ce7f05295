#pragma once
// The ear of the game: one global volume over every source.

namespace tq {

class AudioListener {
public:
  /// Global volume, 0 (silent) to 1 (full); values outside are clamped, NaN is ignored. Any thread.
  static void SetVolume(float volume);
  static float Volume();
};

} // namespace tq
