#pragma once
// The built program run from tests on data and content folders of their own: a data folder
// stored at a mission, its preferences read back through the program, and a copy of the shipped
// content whose playthrough plan or stages a test rewrites.

#include "tests/support/Programs.h"
#include "tests/support/WorldFixture.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tq::test {

/// The shipped content folder of the source tree.
std::filesystem::path ShippedContent();
/// The built program.
std::string GameProgram();

/// Stores `mission` as the one to play with every mission up to it unlocked, as the level list
/// leaves a data folder, and `coins` when given.
void StoreMission(const std::filesystem::path& dataFolder, int mission, std::optional<int> coins = {});

/// The program on one fresh data folder, run as often as a test needs.
class GameRuns {
public:
  const std::filesystem::path& Data() const { return m_data.Path(); }
  /// Where the runs leave their side files (standard error, dumps).
  const std::filesystem::path& Scratch() const { return m_scratch.Path(); }

  void StoreMission(int mission, std::optional<int> coins = {}) const {
    tq::test::StoreMission(Data(), mission, coins);
  }
  /// An int preference as the program reads it back from the data folder (0 when it has none).
  int PrefInt(const std::string& key) const;

  /// The program headless with seed 7 on the data folder, with `args`; `env` (NAME=value each)
  /// is set for it when given.
  Finished Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const;
  /// The automatic player from the Garage on `content`, with `extra` arguments.
  Finished AutoplayGarage(const std::filesystem::path& content, const std::vector<std::string>& extra = {}) const;

private:
  TempFolder m_data;
  TempFolder m_scratch;
};

/// A copy of the shipped content in a temporary folder of its own.
class ContentCopy {
public:
  ContentCopy();

  const std::filesystem::path& Path() const { return m_folder.Path(); }
  /// The shipped playthrough plan with only `stages` left to play, in that order.
  void CutPlanTo(const std::vector<std::string>& stages) const;
  /// Reads the autoplay file `file` (the plan is Playthrough.json, the rest are stages).
  nlohmann::json ReadAutoplay(const std::string& file) const;
  /// Replaces the autoplay file `file` with `text`.
  void WriteAutoplay(const std::string& file, const std::string& text) const;

private:
  TempFolder m_folder;
};

} // namespace tq::test
