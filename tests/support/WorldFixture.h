#pragma once
// A headless world that steps fixed frames and captures log lines; shared by the engine and game tests.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tq::test {

class WorldFixture : public ::testing::Test {
protected:
  WorldFixture() { Log::SetConsoleEnabled(false); }
  ~WorldFixture() override { Log::SetConsoleEnabled(true); }

  /// Steps `count` frames of `dt` seconds of real time.
  void Step(int count = 1, float dt = 0.02f) {
    for (int i = 0; i < count; ++i) world.RunFrame(dt);
  }
  Scene& ActiveScene() { return world.ActiveScene(); }

  LogCapture log;
  World world;
};

/// Records lifecycle callbacks as "<name>.<callback>" into a shared journal.
class Probe : public Behaviour {
public:
  std::vector<std::string>* journal = nullptr;
  std::string label;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

private:
  void Note(const char* what) {
    if (journal) journal->push_back(label + "." + what);
  }
};

/// A fresh, empty temporary folder removed at the end of the test.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

} // namespace tq::test
