#include "engine/app/ContentCheck.h"

#include "engine/core/World.h"
#include "engine/io/BuildList.h"
#include "engine/io/Resources.h"
#include "engine/io/SceneLoader.h"
#include "engine/io/JsonFile.h"
#include "engine/io/Template.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace tq {

ContentCheckReport CheckContent(const std::filesystem::path& contentRoot) {
  ContentCheckReport report;
  World world; // the check loads into a world of its own, as a run would
  Resources::SetContentRoot(contentRoot);
  auto build = BuildList::Load(contentRoot);
  if (!build) {
    report.errors.push_back(build.ErrorMessage());
    return report;
  }
  if (build->Count() == 0) report.errors.push_back(BuildList::EmptyBuildError(contentRoot)); // a run refuses it too
  for (int i = 0; i < build->Count(); ++i) {
    ++report.scenes;
    (void)SceneLoader::LoadFile(build->FileOf(i), build->NameAt(i), i, &report.errors);
  }
  const auto folder = contentRoot / "templates";
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) {
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".json") files.push_back(it->path());
  }
  if (ec && ec != std::errc::no_such_file_or_directory)
    report.errors.push_back(fmt::format("{}: the templates cannot be listed: {}", folder.string(), ec.message()));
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
    if (t.Value()->name.empty()) t.Value()->name = file.stem().string();
    (void)SceneLoader::CheckTemplate(*t.Value(), &report.errors);
  }
  // A template's own errors show up once per copy placed in the scenes; report each once.
  std::vector<std::string> unique;
  for (auto& e : report.errors)
    if (std::find(unique.begin(), unique.end(), e) == unique.end()) unique.push_back(std::move(e));
  report.errors = std::move(unique);
  return report;
}

} // namespace tq
