#pragma once
// Writes the preference store at the end of every frame in which a value changed, and on pause
// and quit.

#include "engine/core/FrameSystem.h"

namespace tq {

class PreferenceStore;

class PreferenceSystem final : public FrameSystem {
public:
  explicit PreferenceSystem(PreferenceStore& store) : m_store(store) {}
  void OnEndFrame(World&) override { Flush(); }
  void OnApplicationPause(World&, bool paused) override {
    if (paused) Flush();
  }
  void OnQuit(World&) override { Flush(); }

private:
  void Flush();
  PreferenceStore& m_store;
};

} // namespace tq
