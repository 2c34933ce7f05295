#pragma once
// The static entry points through which game code asks for advertising, the rating page and the
// maker's other apps. They forward to the world's ad service (AdmobScript::instance); in a scene
// without one they log that nothing was shown and return. They never throw: whatever the ad
// layer throws is logged by their guard, so callers need none of their own.
//
// "AmazonAds" = 1 (an Amazon store build) shows no interstitials and sends store links to the
// Amazon store.

class AddsCalling {
public:
  /// Interstitial, unless this is an Amazon store build. Mission completion, pause, play.
  static void Show_Ads() noexcept;
  /// The rewarded-ad request (an interstitial), unless an Amazon build. The caller grants the
  /// reward itself. Double-reward button, the shop's watch-video button.
  static void Show_Rewarded_Ads() noexcept;
  /// Opens the game's store page, then sends the screen hit "RU". Rate buttons.
  static void Show_Rating() noexcept;
  /// Requests the top banner. Banner-hiding screens, the main menu.
  static void Top_Banner() noexcept;
  /// Requests the panel banner. Panels that host it.
  static void Pannels_Banner() noexcept;
  /// The maker's developer page; in an Amazon build the game's own Amazon page. More-games button.
  static void More_Games() noexcept;
  /// Opens the privacy-policy address of this layer (empty in this build, so nothing opens).
  static void Open_PrivacyPolicy() noexcept;
  /// Kept for the test panels; does nothing.
  static void Amazon_Show_Ads() noexcept;
};
