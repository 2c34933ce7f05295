#pragma once
// A headless level with the desktop test-ad network, its executor and settings holding the ad
// network's public test units: loads take 0.1 s of real time, shown ads close after 0.3 s.

#include "engine/services/MainThreadExecutor.h"
#include "engine/services/Settings.h"
#include "engine/services/TestAdNetwork.h"
#include "tests/game/LevelFixture.h"

#include <functional>
#include <string>

class AdmobScript;

namespace game_test {

class AdsFixture : public LevelFixture {
protected:
  AdsFixture();
  ~AdsFixture() override;

  static tq::TestAdConfig Config();
  /// Steps 0.02 s frames until `done` (at most 10 s); fails the test when it never comes.
  void StepUntil(const std::function<bool()>& done, const char* what);
  /// A root object carrying the service, in the scene being built.
  AdmobScript& AddService(const std::string& name = "Admob(Clone)");
  /// A "Ban(Clone)" overlay root with two inactive children (the in-house banner and a second element).
  tq::GameObject& AddBannerOverlay();
  /// Debug lines of the test network containing `fragment`.
  int NetworkLines(std::string_view fragment) const;

  tq::MainThreadExecutor executor;
  tq::Settings settings;
  tq::TestAdNetwork network;
};

} // namespace game_test
