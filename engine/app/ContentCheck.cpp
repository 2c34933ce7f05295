/*
 * Loads a content folder piece by piece and gathers the errors of all its parts into one report,
 * going on after a bad file so that one pass shows as much as possible. Only a build list that
 * fails to load ends it early. The content root and the language tables are set up first, because
 * the later checks look assets and terms up through the static Resources and Localization.
 * Repeated messages are dropped at the very end, once every check has added its own.
 */
#include "engine/app/ContentCheck.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Avatar.h"
#include "engine/app/AutoPlayPlan.h"
#include "engine/core/World.h"
#include "engine/io/BuildList.h"
#include "engine/io/JsonFile.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneLoader.h"
#include "engine/io/Template.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/localization/SetLanguage.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <fmt/format.h>
#include <system_error>

namespace tq {
namespace {

// Walks up from the object and puts each parent's name in front: "Wheel" under "Car" under
// "Garage" gives "Garage/Car/Wheel".
std::string PathOf(const GameObject& object) {
  std::string path = object.Name();
  for (const GameObject* p = object.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

// Labels whose term no table has, and language buttons for languages the game does not ship.
void CheckLocalisedObjects(const Scene& scene, const std::string& file, std::vector<std::string>& errors) {
  std::vector<LocalizedLabel*> labels;
  std::vector<SetLanguage*> buttons;
  for (const auto& root : scene.Roots()) {
    root->GetComponentsInChildren(labels, true);
    root->GetComponentsInChildren(buttons, true);
  }
  // A label with an empty term is passed over; only a term that is set has to be found.
  for (const LocalizedLabel* label : labels)
    if (!label->Term.empty() && !Localization::TryTranslate(label->Term))
      errors.push_back(fmt::format("{}: {}#LocalizedLabel: the term '{}' is in no language table", file,
                                   PathOf(label->GetGameObject()), label->Term));
  for (const SetLanguage* button : buttons)
    if (Localization::IndexOf(button->Language) < 0)
      errors.push_back(fmt::format("{}: {}#SetLanguage: '{}' is not one of the game's languages", file,
                                   PathOf(button->GetGameObject()), button->Language));
}

// The automatic player's plan, and the terms it presses: a mistyped one would only time out.
void CheckAutoPlay(const std::filesystem::path& contentRoot, bool hasTables, std::vector<std::string>& errors) {
  const auto file = contentRoot / AutoPlayPlan::kFile;
  // The plan is optional, so a content folder without one passes.
  if (!std::filesystem::exists(file)) return;
  auto plan = AutoPlayPlan::Load(file);
  if (!plan) {
    errors.push_back(plan.ErrorMessage());
    return;
  }
  // Without tables every lookup would fail and each term would be reported, so only the plan's own
  // loading is checked then.
  if (!hasTables) return;
  for (const AutoPlayStage& stage : plan->stages) {
    // "{card}" stands for the card of the mission a run goes on from: each stage's own is checked.
    if (!stage.card.empty() && !Localization::TryTranslate(stage.card))
      errors.push_back(fmt::format("{}: stage '{}': card \"{}\": the term is in no language table", file.string(),
                                   stage.name, stage.card));
    // Only the targets of Press steps are looked up as terms here; other kinds of step are left
    // alone.
    for (const AutoPlayStep& step : stage.steps)
      if (step.kind == AutoPlayStep::Kind::Press && step.target != "{card}" && !Localization::TryTranslate(step.target))
        errors.push_back(fmt::format("{}: stage '{}': {}: the term is in no language table", file.string(), stage.name,
                                     step.Describe()));
  }
}

} // namespace

ContentCheckReport CheckContent(const std::filesystem::path& contentRoot, const std::vector<SceneCheck>& sceneChecks) {
  ContentCheckReport report;
  World world; // the check loads into a world of its own, as a run would
  // Must come before the asset loop below, which asks Resources for a type and a bare name, with
  // no folder.
  Resources::SetContentRoot(contentRoot);
  auto build = BuildList::Load(contentRoot);
  if (!build) {
    // Without a build list there are no scenes to walk, so the check ends here and templates,
    // assets and tables go unreported until the list loads.
    report.errors.push_back(build.ErrorMessage());
    return report;
  }
  // An empty list is an error but does not return: the scene loop makes no pass and the rest is
  // still checked.
  if (build->Count() == 0) report.errors.push_back(BuildList::EmptyBuildError(contentRoot)); // a run refuses it too
  if (auto layers = CollisionMatrix::Load(contentRoot / "physics.json"); !layers)
    report.errors.push_back(layers.ErrorMessage());
  // The tables have to be loaded before the scene loop, where labels and language buttons are
  // compared with them.
  const bool hasTables = std::filesystem::is_directory(contentRoot / Localization::kFolder);
  if (hasTables) (void)Localization::LoadFolder(contentRoot / Localization::kFolder); // errors come below
  for (int i = 0; i < build->Count(); ++i) {
    // Counted before loading, so the total includes scenes that fail.
    ++report.scenes;
    // The loader adds its own errors to the report; the checks after it need a scene object and
    // are skipped when there is none.
    auto scene = SceneLoader::LoadFile(build->FileOf(i), build->NameAt(i), i, &report.errors);
    if (scene && hasTables) CheckLocalisedObjects(*scene.Value(), build->FileOf(i).string(), report.errors);
    if (scene)
      for (const auto& check : sceneChecks) check(*scene.Value(), build->FileOf(i).string(), report.errors);
  }
  const auto folder = contentRoot / "templates";
  std::vector<std::filesystem::path> files;
  // The listing reports failure through this code instead of throwing, which is why the loop steps
  // with increment(ec) and not with ++.
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) {
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".json") files.push_back(it->path());
  }
  // A missing folder only means that there are no templates; any other code left by the listing is
  // reported.
  if (ec && ec != std::errc::no_such_file_or_directory)
    report.errors.push_back(fmt::format("{}: the templates cannot be listed: {}", folder.string(), ec.message()));
  // Directory iteration has no fixed order; sorting makes the report come out the same on each
  // run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    ++report.templates;
    auto doc = JsonFile::Read(file);
    if (!doc) {
      report.errors.push_back(doc.ErrorMessage());
      continue;
    }
    auto t = Template::Parse(doc.Value(), file.string());
    if (!t) {
      report.errors.push_back(t.ErrorMessage());
      continue;
    }
    // A template without a name takes its file's, "car" for car.json, before CheckTemplate sees
    // it.
    if (t.Value()->name.empty()) t.Value()->name = file.stem().string();
    (void)SceneLoader::CheckTemplate(*t.Value(), &report.errors);
  }
  // Animation assets are checked even where no scene uses them yet.
  const std::pair<const char*, std::type_index> assetFolders[] = {
      {"clips", typeid(AnimationClip)}, {"avatars", typeid(Avatar)}, {"controllers", typeid(AnimatorController)}};
  // Each folder is paired with the type its files load as: clips/run.json is requested as the
  // AnimationClip "run". A folder that does not exist is skipped.
  for (const auto& [folderName, type] : assetFolders) {
    const auto assets = contentRoot / folderName;
    if (!std::filesystem::is_directory(assets)) continue;
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(assets))
      if (entry.path().extension() == ".json") names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    for (const auto& file : names)
      if (auto loaded = Resources::Load(type, file.stem().string()); !loaded)
        report.errors.push_back(loaded.ErrorMessage());
  }

  // Every timeline, whether a scene plays it yet or not.
  if (const auto timelines = contentRoot / TimelineAsset::kFolder; std::filesystem::is_directory(timelines)) {
    std::vector<std::filesystem::path> timelineFiles;
    for (const auto& entry : std::filesystem::directory_iterator(timelines))
      if (entry.path().extension() == ".json") timelineFiles.push_back(entry.path());
    std::sort(timelineFiles.begin(), timelineFiles.end());
    for (const auto& file : timelineFiles) {
      // Reading and parsing fail separately, and a file that cannot be read is not parsed, so each
      // timeline adds at most one message here.
      auto doc = ReadJsonFile(file);
      if (!doc)
        report.errors.push_back(doc.ErrorMessage());
      else if (auto t = TimelineAsset::Parse(doc.Value(), file.string()); !t)
        report.errors.push_back(t.ErrorMessage());
    }
  }
  // Runs after the tables are loaded, since it looks the plan's terms up in them.
  CheckAutoPlay(contentRoot, hasTables, report.errors);
  // A content folder without language tables shows its terms as they are; one with tables must
  // have every term in every language.
  if (std::filesystem::is_directory(contentRoot / Localization::kFolder))
    for (auto& e : Localization::CheckFolder(contentRoot / Localization::kFolder))
      report.errors.push_back(std::move(e));
  // A template's own errors show up once per copy placed in the scenes; report each once.
  std::vector<std::string> unique;
  // Keeps the first of each message in the order found: A, B, A becomes A, B. Only messages with
  // exactly the same text count as repeats, so the same fault reported under two file names stays
  // twice.
  for (auto& e : report.errors)
    if (std::find(unique.begin(), unique.end(), e) == unique.end()) unique.push_back(std::move(e));
  // The loop above has moved strings out of the old list, so it is replaced as a whole before the
  // report is returned.
  report.errors = std::move(unique);
  return report;
}

} // namespace tq
