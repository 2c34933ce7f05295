#pragma once
// The static entry points through which game code asks for advertising and the rating page.
//
// The ad service they forward to comes with the advertising module; no scene carries one yet,
// so the entry points log that nothing was shown and return. They never throw: whatever the ad
// layer throws is logged by their guard, so callers need none of their own.

class AddsCalling {
public:
  /// Interstitial, unless this is an Amazon store build ("AmazonAds" = 1). Mission completion, pause.
  static void Show_Ads() noexcept;
  /// The rewarded-ad request (an interstitial), unless an Amazon build. The caller grants the
  /// reward itself. Double-reward button.
  static void Show_Rewarded_Ads() noexcept;
  /// Opens the game's store page, then sends the screen hit "RU". Rate buttons.
  static void Show_Rating() noexcept;
};
