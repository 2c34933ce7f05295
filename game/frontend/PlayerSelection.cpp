/*
 * Runs the character shop on top of the preference store, which holds the balance, the ownership
 * keys and the chosen character. Start seeds a fresh store and shows character 0. Page moves Index
 * and swaps what is visible, then ShowOffer picks either the price with the buy button or the
 * owned label with the select button. Update refreshes Coins from the store but not the label, so
 * the handlers that change the balance call ShowBalance themselves.
 */
#include "game/frontend/PlayerSelection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AddsCalling.h"
#include "game/core/CoinBalance.h"
#include "game/core/Guarded.h"
#include "game/frontend/LoadingProgress.h"
#include "game/frontend/ScreenReport.h"

#include <fmt/format.h>

namespace {
constexpr int kOwnedValue = 1;

void SetShown(const tq::Ref<tq::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Bounds-checked lookup that gives nullptr for a negative index or one past the end, so a scene
// may list fewer objects than there are characters: with four entries, index 4 gives nullptr. The
// pointer refers into the list and must not outlive a change to it.
template <typename T> const tq::Ref<T>* At(const std::vector<tq::Ref<T>>& list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}

std::string Translated(std::string_view term) {
  tq::Localization::TranslateOptions options;
  return tq::Localization::Translate(term, options);
}
} // namespace

std::string PlayerSelection::OwnershipKey(int index) { return fmt::format("Player{}", index); }

// A missing key reads as 0 and so counts as not owned, as does any value other than 1.
bool PlayerSelection::Owned(int index) { return tq::PlayerPrefs::GetInt(OwnershipKey(index), 0) == kOwnedValue; }

void PlayerSelection::Start() {
  Index = 0;
  // The balance key marks an installation as set up. Character 0 and the starting coins are
  // granted only while it is missing, so a player who has spent down to 0 is not topped up again.
  if (!tq::PlayerPrefs::HasKey(kCoinsKey)) {
    tq::PlayerPrefs::SetInt(OwnershipKey(0), kOwnedValue);
    tq::PlayerPrefs::SetInt(kCoinsKey, kStartCoins);
  }
  Coins = tq::PlayerPrefs::GetInt(kCoinsKey, 0);
  ShowBalance(Coins);
  // Every visit starts at character 0: its camera alone, the arrows as at the first page.
  for (int i = 0; i < static_cast<int>(Cams.size()); ++i) SetShown(Cams[static_cast<size_t>(i)], i == 0);
  for (int i = 0; i < static_cast<int>(Names.size()); ++i) SetShown(Names[static_cast<size_t>(i)], i == 0);
  // Here and in Page models are only switched on, never off; the change of camera decides which
  // one is in view.
  if (const auto* model = At(Players, 0)) SetShown(*model, true);
  SetShown(PreviousBtn, false);
  SetShown(NextBtn, true);
  SetShown(NotEnoughCashPanel, false);
  ShowOffer();
  ScreenReport::Send(kScreenName);
}

void PlayerSelection::Update() { Coins = tq::PlayerPrefs::GetInt(kCoinsKey, 0); }

void PlayerSelection::ShowBalance(int balance) {
  if (CoinsText) CoinsText->SetText(CoinBalance::Label(balance));
}

// Looks up ownership and price by Index, so Index must be final before the call. Without a price
// entry the old price text stays, and BuyBtnF refuses the purchase.
void PlayerSelection::ShowOffer() {
  if (Owned(Index)) {
    if (PriceText) PriceText->SetText(Translated(kOwnedTerm));
    SetShown(BuyBtn, false);
    SetShown(SelectButton, true);
    return;
  }
  if (PriceText) {
    if (Index < static_cast<int>(Price.size()))
      PriceText->SetText(CoinBalance::Label(Price[static_cast<size_t>(Index)]));
    else
      tq::Log::Error("PlayerSelection: no Price for character {}", Index);
  }
  SetShown(BuyBtn, true);
  SetShown(SelectButton, false);
}

// The old camera and name are hidden before Index changes and the new ones shown after it, so the
// assignment has to stay between the two pairs.
void PlayerSelection::Page(int step) {
  const int next = Index + step;
  if (next < 0 || next > kLastCharacter) return; // an arrow pressed past the end (keyboard)
  if (const auto* cam = At(Cams, Index)) SetShown(*cam, false);
  if (const auto* name = At(Names, Index)) SetShown(*name, false);
  Index = next;
  if (const auto* cam = At(Cams, Index)) SetShown(*cam, true);
  if (const auto* name = At(Names, Index)) SetShown(*name, true);
  if (const auto* model = At(Players, Index)) SetShown(*model, true);
  // Only the arrows that the direction can affect are touched: going from 3 to 4 hides Next, going
  // from 4 to 3 shows it again, and going from 1 to 0 hides Previous.
  if (step > 0) {
    if (Index >= 1) SetShown(PreviousBtn, true);
    if (Index == kLastCharacter) SetShown(NextBtn, false);
  } else {
    if (Index == 0) SetShown(PreviousBtn, false);
    if (Index >= 2) SetShown(NextBtn, true);
  }
  ShowOffer();
}

void PlayerSelection::NextBtnF() { Page(+1); }

void PlayerSelection::PreviousBtnF() { Page(-1); }

void PlayerSelection::BuyBtnF() {
  // 0 means for sale; 1 skips the payment and goes straight to storing the choice at the end.
  const int ownership = tq::PlayerPrefs::GetInt(OwnershipKey(Index), 0);
  if (ownership != 0 && ownership != kOwnedValue) return; // a value this game never writes
  if (ownership == 0) {
    if (Index < 0 || static_cast<size_t>(Index) >= Price.size()) {
      tq::Log::Error("PlayerSelection: no Price for character {}; nothing is bought", Index);
      return;
    }
    const int price = Price[static_cast<size_t>(Index)];
    // With 500 coins, a price of 1500 opens the panel and returns before anything is written,
    // while a price of exactly 500 is accepted and leaves 0.
    if (Coins < price) {
      SetShown(NotEnoughCashPanel, true);
      return;
    }
    const int balance = tq::PlayerPrefs::GetInt(kCoinsKey, 0) - price;
    tq::PlayerPrefs::SetInt(kCoinsKey, balance);
    Coins = balance;
    ShowBalance(balance);
    SetShown(BuyBtn, false);
    SetShown(SelectButton, true);
    tq::PlayerPrefs::SetInt(OwnershipKey(Index), kOwnedValue);
  }
  tq::PlayerPrefs::SetInt(kBoughtKey, Index);
}

void PlayerSelection::Selected() {
  if (m_loading) return;
  // Guarded, so that an error from the ad call does not stop the selection and the load below.
  Guarded("PlayerSelection.Selected", [] { AddsCalling::Show_Ads(); });
  tq::PlayerPrefs::SetInt(kBoughtKey, Index);
  Load(kLevelScene, true);
}

void PlayerSelection::WatchVideoBtn() {
  // Passing the balance itself as the amount to add is what doubles it.
  const int balance = CoinBalance::Add(Coins);
  Coins = balance;
  ShowBalance(balance);
  AddsCalling::Show_Rewarded_Ads();
}

void PlayerSelection::BackBtn() {
  if (m_loading) return;
  Load(kBackScene, false);
}

void PlayerSelection::DeletePrefs() { tq::PlayerPrefs::DeleteAll(); }

// Does not check m_loading itself, so callers must do so first. BackBtn asks for no panel; the
// hide after a failed load is then harmless.
void PlayerSelection::Load(std::string_view scene, bool showPanel) {
  if (showPanel) SetShown(Loading, true);
  m_loading = true;
  StartRoutine(LoadAsyncronously(std::string(scene)));
}

tq::Routine PlayerSelection::LoadAsyncronously(std::string a) {
  co_await LoadingProgress::Run(std::move(a), slider, LoadingText);
  m_loading = false; // the load did not happen: the shop is usable again
  SetShown(Loading, false);
}

void PlayerSelection::Reflect(tq::TypeRegistry& r) {
  r.Register<PlayerSelection, tq::Behaviour>("PlayerSelection")
      .Field("Cams", &PlayerSelection::Cams)
      .Field("Players", &PlayerSelection::Players)
      .Field("Price", &PlayerSelection::Price)
      .Field("Names", &PlayerSelection::Names)
      .Field("CoinsText", &PlayerSelection::CoinsText)
      .Field("PriceText", &PlayerSelection::PriceText)
      .Field("NextBtn", &PlayerSelection::NextBtn)
      .Field("PreviousBtn", &PlayerSelection::PreviousBtn)
      .Field("NotEnoughCashPanel", &PlayerSelection::NotEnoughCashPanel)
      .Field("BuyBtn", &PlayerSelection::BuyBtn)
      .Field("SelectButton", &PlayerSelection::SelectButton)
      .Field("Loading", &PlayerSelection::Loading)
      .Field("slider", &PlayerSelection::slider)
      .Field("LoadingText", &PlayerSelection::LoadingText)
      .Op("NextBtnF", &PlayerSelection::NextBtnF)
      .Op("PreviousBtnF", &PlayerSelection::PreviousBtnF)
      .Op("BuyBtnF", &PlayerSelection::BuyBtnF)
      .Op("Selected", &PlayerSelection::Selected)
      .Op("WatchVideoBtn", &PlayerSelection::WatchVideoBtn)
      .Op("BackBtn", &PlayerSelection::BackBtn)
      .Op("DeletePrefs", &PlayerSelection::DeletePrefs);
}
