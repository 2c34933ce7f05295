#include "engine/services/ServiceTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/services/TestAdPanel.h"
#include "engine/ui/Text.h"

namespace tq {

void RegisterServiceTypes() {
  TypeRegistry::Get()
      .Register<TestAdPanel, Behaviour>("TestAdPanel")
      .Field("Status", &TestAdPanel::Status)
      .Op("LoadBanner", &TestAdPanel::LoadBanner)
      .Op("LoadSmartBanner", &TestAdPanel::LoadSmartBanner)
      .Op("HideBanner", &TestAdPanel::HideBanner)
      .Op("LoadPanelBanner", &TestAdPanel::LoadPanelBanner)
      .Op("HidePanelBanner", &TestAdPanel::HidePanelBanner)
      .Op("LoadInterstitial", &TestAdPanel::LoadInterstitial)
      .Op("ShowInterstitial", &TestAdPanel::ShowInterstitial)
      .Op("LoadRewarded", &TestAdPanel::LoadRewarded)
      .Op("ShowRewarded", &TestAdPanel::ShowRewarded)
      .Op("LoadAppOpen", &TestAdPanel::LoadAppOpen)
      .Op("ShowAppOpen", &TestAdPanel::ShowAppOpen)
      .Op("OpenInspector", &TestAdPanel::OpenInspector);
}

} // namespace tq
