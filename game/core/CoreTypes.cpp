#include "game/core/CoreTypes.h"

#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/Fading.h"
#include "game/core/GameManager.h"
#include "game/core/UIManager.h"

void RegisterCoreTypes() {
  auto& r = tq::TypeRegistry::Get();
  r.Register<GameManager, tq::Behaviour>("GameManager")
      .Field("Mobile", &GameManager::Mobile)
      .Field("Player", &GameManager::Player)
      .Op("SetControlls", &GameManager::SetControlls)
      .Op("SetPlayerPosition", &GameManager::SetPlayerPosition)
      .Op("TimeScale", &GameManager::TimeScale)
      .Op("RateUs", &GameManager::RateUs)
      .Op("TwoX", &GameManager::TwoX)
      .Op("GoogleAnalytic", &GameManager::GoogleAnalytic);

  r.Register<UIManager, tq::Behaviour>("UIManager")
      .Field("InitFromGameManager", &UIManager::InitFromGameManager)
      .Field("ControlsGroup", &UIManager::ControlsGroup)
      .Field("ActionButton", &UIManager::ActionButton)
      .Field("Controls", &UIManager::Controls)
      .Field("SpeedGuide", &UIManager::SpeedGuide)
      .Field("SpeedTestPanel", &UIManager::SpeedTestPanel)
      .Field("MissionRewardTxt", &UIManager::MissionRewardTxt)
      .Field("MissionCompletePanel", &UIManager::MissionCompletePanel)
      .Field("MissionFailedPanel", &UIManager::MissionFailedPanel)
      .Field("MissionBriefPanel", &UIManager::MissionBriefPanel)
      .Field("MissionBriefText", &UIManager::MissionBriefText)
      .Field("Loading", &UIManager::Loading)
      .Field("LoadingSlider", &UIManager::LoadingSlider)
      .Field("LoadingText", &UIManager::LoadingText)
      .Op("Init", &UIManager::Init)
      .Op("MissionBrief", &UIManager::MissionBrief)
      .Op("MissionComplete", &UIManager::MissionComplete)
      .Op("MissionFailed", &UIManager::MissionFailed)
      .Op("Focus", &UIManager::Focus)
      .Op("OtherCnt", &UIManager::OtherCnt)
      .Op("PauseBtn", &UIManager::PauseBtn)
      .Op("ResumeBtn", &UIManager::ResumeBtn)
      .Op("Restart", &UIManager::Restart)
      .Op("Next", &UIManager::Next)
      .Op("Home", &UIManager::Home)
      .Op("LoadScene", &UIManager::LoadScene);

  r.RegisterEnum<FadingMode>("FadingMode", {{"FadeOut", 0}, {"FadeIn", 1}});
  r.Register<Fading, tq::Behaviour>("Fading")
      .Field("InitFromGameManager", &Fading::InitFromGameManager)
      .Field("Fader", &Fading::Fader)
      .Field("FadeOutOnLoad", &Fading::FadeOutOnLoad)
      .Field("OnFadeEnd", &Fading::OnFadeEnd)
      .Op("Init", &Fading::Init)
      .Op("DoFadingDo", &Fading::DoFadingDo)
      // Event lists pass one argument: the mode, at speed 1 after the usual 1 s hold.
      .OpFn("DoFading", tq::ArgKind::Int, [](Fading& f, const tq::Arg& a) {
        f.DoFading(std::get<int>(a) == 0 ? FadingMode::FadeOut : FadingMode::FadeIn, 1.0f, 1.0f);
      });
}
