#pragma once
// The character shop: pages through the five characters (each in front of its own camera), buys
// one with coins or selects one already owned, and goes on to the level. A fresh installation
// gets 500 coins and character 0 here.
//
// Ownership of character i is the key "Player" + i holding 1; the balance is "coins"; the chosen
// character goes to "PlayerBought".

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace tq {
class GameObject;
class Slider;
class Text;
class TypeRegistry;
} // namespace tq

class PlayerSelection final : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  static constexpr std::string_view kCoinsKey = "coins";
  static constexpr std::string_view kBoughtKey = "PlayerBought";
  static constexpr std::string_view kOwnedTerm = "Owned";
  static constexpr std::string_view kScreenName = "Character Selection";
  static constexpr std::string_view kLevelScene = "Garage";
  static constexpr std::string_view kBackScene = "LevelSelection";
  static constexpr int kStartCoins = 500;
  static constexpr int kLastCharacter = 4;

  std::vector<tq::Ref<tq::GameObject>> Cams;    ///< one camera rig per character
  std::vector<tq::Ref<tq::GameObject>> Players; ///< the character models
  std::vector<int> Price;                       ///< coins per character
  std::vector<tq::Ref<tq::GameObject>> Names;   ///< one name label per character; the shown one only
  int Index = 0;                                ///< character shown
  int Coins = 0;                                ///< the balance, read from "coins" every frame
  tq::Ref<tq::Text> CoinsText;                  ///< "500 $"
  tq::Ref<tq::Text> PriceText;                  ///< "1500 $" or the translation of "Owned"
  tq::Ref<tq::GameObject> NextBtn;
  tq::Ref<tq::GameObject> PreviousBtn;
  tq::Ref<tq::GameObject> NotEnoughCashPanel;
  tq::Ref<tq::GameObject> BuyBtn;
  tq::Ref<tq::GameObject> SelectButton;
  tq::Ref<tq::GameObject> Loading;
  tq::Ref<tq::Slider> slider;
  tq::Ref<tq::Text> LoadingText;

  /// The ownership key of character `index`: "Player3".
  static std::string OwnershipKey(int index);
  /// True when character `index` is owned.
  static bool Owned(int index);

  /// The next character. Next arrow.
  void NextBtnF();
  /// The previous character. Previous arrow.
  void PreviousBtnF();
  /// Buys the shown character (or only selects it when owned). Buy button.
  void BuyBtnF();
  /// Selects the shown character and loads the level. Select button.
  void Selected();
  /// Doubles the balance, then asks for a rewarded ad (the coins come either way). Video button.
  void WatchVideoBtn();
  /// Back to the level list. Back button.
  void BackBtn();
  /// Deletes every preference key (bindable; nothing calls it).
  void DeletePrefs();

  void Start() override;
  void Update() override;

  /// The loading routine of this screen: scene `a`, progress on `slider` and `LoadingText`.
  tq::Routine LoadAsyncronously(std::string a);

private:
  void Page(int step);
  void ShowOffer();
  void ShowBalance(int balance);
  void Load(std::string_view scene, bool showPanel);

  bool m_loading = false;
};
