#pragma once
// The ad test scene's panel: buttons bound to these operations load and show every ad kind of
// the world's AdNetwork, and a text shows what each ad last reported. Network callbacks are
// brought to the main thread through the network's executor, as the game's ad service does.
// Ad unit ids come from the settings.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/services/AdError.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tq {

class AdNetwork;
class AppOpenAd;
class BannerView;
class InterstitialAd;
class RewardedAd;
class Text;

class TypeRegistry;

class TestAdPanel final : public Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(TypeRegistry& registry);

  /// Where the ads' states are written, one line per kind (optional).
  Ref<Text> Status;

  void Start() override;
  void OnDestroy() override;

  void LoadBanner();      ///< the top banner, standard size
  void LoadSmartBanner(); ///< the top banner, as wide as the screen
  void HideBanner();
  void LoadPanelBanner(); ///< medium rectangle, bottom left
  void HidePanelBanner();
  void LoadInterstitial();
  void ShowInterstitial();
  void LoadRewarded();
  void ShowRewarded();
  void LoadAppOpen();
  void ShowAppOpen();
  void OpenInspector();

  /// The line shown for `kind` ("Banner", "Interstitial", ...), "" before anything happened.
  std::string StateOf(const std::string& kind) const;

private:
  AdNetwork* Network();
  std::string Unit(const char* setting) const;
  /// A function for ad callbacks: records (kind, state) on the main thread at the next frame.
  std::function<void(const std::string&, const std::string&)> Reporter();
  void TakeAppOpen(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error);
  void SetState(const std::string& kind, const std::string& state);
  void Refresh();
  void LoadBannerOf(bool smart);

  std::shared_ptr<BannerView> m_banner;
  std::shared_ptr<BannerView> m_panelBanner;
  std::shared_ptr<InterstitialAd> m_interstitial;
  std::shared_ptr<RewardedAd> m_rewarded;
  std::shared_ptr<AppOpenAd> m_appOpen;
  std::map<std::string, std::string> m_states;
  int m_coins = 0;
};

} // namespace tq
