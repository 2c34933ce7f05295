/*
 * Builds the world the ad tests run in and offers helpers to step it, fill it and read its log.
 * Systems, services and settings are all in place before the world is entered.
 */
#include "tests/game/ads/AdsFixture.h"

#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "game/ads/AdmobScript.h"

#include <gtest/gtest.h>

namespace game_test {

// The network works through the executor, which the header declares first so that it is
// constructed first.
AdsFixture::AdsFixture() : network(world, executor, Config()) {
  world.AddSystem(executor, tq::SystemRank::Services);
  world.AddSystem(network, tq::SystemRank::Services);
  world.Provide<tq::AdNetwork>(network);
  settings.Override("AdmobAOId", "ca-app-pub-3940256099942544/9257395921");
  settings.Override("AdmobBannerId", "ca-app-pub-3940256099942544/6300978111");
  settings.Override("AdmobInterstitialId", "ca-app-pub-3940256099942544/1033173712");
  settings.Override("AdmobNativeBannerId", "ca-app-pub-3940256099942544/6300978111");
  world.Provide(settings);
  world.Enter();
  tq::Screen::Set(1280, 720, 320.0f); // a phone
}

// Destroys the objects while the executor, settings and network still exist; members go only after
// this body.
AdsFixture::~AdsFixture() { world.DestroyAll(); }

tq::TestAdConfig AdsFixture::Config() {
  tq::TestAdConfig config;
  config.loadSeconds = 0.1;
  config.countdownSeconds = 0.1f;
  config.autoCloseSeconds = 0.3f;
  config.seed = 7;
  return config;
}

void AdsFixture::StepUntil(const std::function<bool()>& done, const char* what) {
  // The condition is tested before each step, so one that already holds costs no frame.
  for (int i = 0; i < 500 && !done(); ++i) Step(1, 0.02f);
  ASSERT_TRUE(done()) << what;
}

AdmobScript& AdsFixture::AddService(const std::string& name) { return NewSceneObject<AdmobScript>(name); }

tq::GameObject& AdsFixture::AddBannerOverlay() {
  tq::GameObject& root = ActiveScene().CreateObject("Ban(Clone)");
  tq::GameObject& banner = ActiveScene().CreateObject("InHouseBanner");
  banner.GetTransform().SetParent(&root.GetTransform());
  tq::GameObject& second = ActiveScene().CreateObject("SecondElement");
  second.GetTransform().SetParent(&root.GetTransform());
  // Both start inactive, so an active child means the code under test switched it on.
  banner.SetActive(false);
  second.SetActive(false);
  return root;
}

int AdsFixture::NetworkLines(std::string_view fragment) const {
  int n = 0;
  // Adds one per matching line, however often the fragment occurs in it.
  for (const auto& line : log.Lines()) n += line.text.find(fragment) != std::string::npos;
  return n;
}

} // namespace game_test
