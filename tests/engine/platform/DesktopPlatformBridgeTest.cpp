/*
 * Checks how DesktopPlatformBridge answers lookups written against Android's Java classes when the
 * game runs on a desktop. Both tests fetch the current activity through GetStatic and pass the
 * returned object on to Call. One follows the chain to a null launch intent, which counts as a
 * success; the other collects failures, which must come back as error results.
 */
#include "engine/platform/DesktopPlatformBridge.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(DesktopPlatformBridgeTest, TheInstalledAppQuestionIsAnsweredAsTheDesktopIs) {
  Log::SetConsoleEnabled(false);
  DesktopPlatformBridge bridge;
  auto activity =
      bridge.GetStatic(std::string(PlatformBridge::kPlayerClass), std::string(PlatformBridge::kCurrentActivity));
  ASSERT_TRUE(activity) << activity.ErrorMessage();
  EXPECT_FALSE(activity->IsNull());
  auto packages = bridge.Call(*activity, "getPackageManager", {});
  ASSERT_TRUE(packages) << packages.ErrorMessage();
  auto intent = bridge.Call(*packages, "getLaunchIntentForPackage", {"com.example.other"});
  ASSERT_TRUE(intent) << intent.ErrorMessage();
  EXPECT_TRUE(intent->IsNull()) << "no app of that package is installed on a desktop";
  Log::SetConsoleEnabled(true);
}

TEST(DesktopPlatformBridgeTest, WhatTheDesktopLacksIsAnErrorNamingIt) {
  Log::SetConsoleEnabled(false);
  DesktopPlatformBridge bridge;
  const PlatformObject activity = *bridge.GetStatic(std::string(PlatformBridge::kPlayerClass), "currentActivity");
  struct Case {
    Result<PlatformObject> result;
    std::string fragment;
  };
  // All four calls run while this array is built, before any check. Each fails one step further
  // on: unknown class, known class without that field, real object without that method, and a call
  // on an object made with 0.
  const Case cases[] = {
      {bridge.GetStatic("com.unity3d.player.UnityPlayer", "currentActivity"), "ClassNotFoundException"},
      {bridge.GetStatic(std::string(PlatformBridge::kPlayerClass), "mainActivity"), "NoSuchFieldError"},
      {bridge.Call(activity, "finish", {}), "NoSuchMethodError: android.app.Activity.finish"},
      {bridge.Call(PlatformObject{"android.content.Intent", 0}, "getAction", {}), "NullPointerException"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.result.Ok()) << c.fragment;
    EXPECT_NE(c.result.ErrorMessage().find(c.fragment), std::string::npos) << c.result.ErrorMessage();
  }
  Log::SetConsoleEnabled(true);
}

} // namespace
} // namespace tq
