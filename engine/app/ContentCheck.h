#pragma once
// The --check command: loads every scene and template of the content folder and reports every
// error with its file and JSON path.

#include <filesystem>
#include <string>
#include <vector>

namespace tq {

struct ContentCheckReport {
  int scenes = 0;
  int templates = 0;
  std::vector<std::string> errors;
};

ContentCheckReport CheckContent(const std::filesystem::path& contentRoot);

} // namespace tq
