#pragma once
// The main menu: play (through the loading panel to the level list), more games, rate, the
// privacy policy, the sound switch (kept under "Mute": 1 muted, 2 on) and exit.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>
#include <string_view>

namespace tq {
class GameObject;
class Slider;
class Text;
class Toggle;
class TypeRegistry;
} // namespace tq

class MainMenu final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kMuteKey = "Mute";
  static constexpr int kMuted = 1;
  static constexpr int kSoundOn = 2;
  static constexpr std::string_view kScreenName = "Torqway Main Menu";
  static constexpr std::string_view kNextScene = "LevelSelection";

  tq::Ref<tq::GameObject> Loading; ///< loading panel shown while the level list loads
  tq::Ref<tq::Text> ProgressText;  ///< load progress, "45%"
  tq::Ref<tq::Slider> slider;      ///< load progress, 0..1
  tq::Ref<tq::Toggle> Switchs;     ///< the sound switch; on = sound
  std::string PrivacyPolicyUrl;    ///< opened by PP (http or https)
  std::string MoreGamesUrl;        ///< the maker's store page, opened by More

  /// Time scale 1, the loading panel, the level list loaded, then an interstitial. Play button.
  void PlayBtn();
  /// Quits the game (preferences and the save are written on the way out). Exit button.
  void ExitBtn();
  /// Opens the maker's other games. More-games button.
  void More();
  /// The rate-the-app page. Rate button.
  void RateUs();
  /// Opens the privacy policy in the browser. Privacy button.
  void PP();
  /// "Mute" = 1, switch off, global volume 0. The switch, turned off.
  void mute();
  /// "Mute" = 2, switch on, global volume 1. The switch, turned on.
  void sound();
  /// The switch's value-change entry point: on → sound(), off → mute().
  void SetSound(bool on);
  /// Deletes every preference key (bindable; nothing calls it).
  void DltPlayerPref();

  void Start() override;

  /// The loading routine of this screen: scene `a`, progress on `slider` and `ProgressText`.
  tq::Routine LoadAsyncronously(std::string a);

private:
  bool m_loading = false;
};
