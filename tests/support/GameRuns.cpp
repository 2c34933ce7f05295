/*
 * Builds command lines for the game program and prepares the files it reads. Run and PrefInt both
 * hand their arguments to RunProgram, and AutoplayGarage goes through Run. Preferences are written
 * straight to disk but read back by starting the program, while autoplay files are edited in a
 * private copy of the content.
 */
#include "tests/support/GameRuns.h"

#include <fstream>

namespace tq::test {

namespace fs = std::filesystem;

fs::path ShippedContent() { return fs::path(TORQWAY_SOURCE_DIR) / "content"; }

std::string GameProgram() { return TORQWAY_BINARY; }

void StoreMission(const fs::path& dataFolder, int mission, std::optional<int> coins) {
  // Each value is wrapped in an object keyed by its type, so mission 3 is stored as {"int": 3}.
  // The whole file is replaced, and preferences stored earlier are lost.
  nlohmann::json values = {{"Activity", {{"int", mission}}}, {"Unlock_level", {{"int", mission}}}};
  if (coins) values["coins"] = {{"int", *coins}};
  std::ofstream(dataFolder / "prefs.json")
      << nlohmann::json{{"format", "torqway-preferences"}, {"version", 1}, {"values", values}}.dump();
}

int GameRuns::PrefInt(const std::string& key) const {
  const Finished prefs = RunProgram({GameProgram(), "--print-prefs", "--data-dir", Data().string()}, Scratch());
  const auto doc = nlohmann::json::parse(prefs.output);
  if (!doc.contains("values") || !doc["values"].contains(key)) return 0;
  return doc["values"][key]["int"].get<int>();
}

Finished GameRuns::Run(const std::vector<std::string>& args, const std::vector<std::string>& env) const {
  std::vector<std::string> argv;
  // Variables are set by putting env in front of the program. Its full path is looked up because
  // RunProgram starts argv[0] without searching PATH.
  if (!env.empty()) {
    const auto envProgram = FindOnPath("env");
    EXPECT_TRUE(envProgram) << "env is missing";
    argv.push_back(envProgram ? envProgram->string() : "env");
    argv.insert(argv.end(), env.begin(), env.end());
  }
  for (const std::string arg : {GameProgram(), std::string("--headless"), std::string("--seed"), std::string("7")})
    argv.push_back(arg);
  argv.insert(argv.end(), {"--data-dir", Data().string()});
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, Scratch());
}

Finished GameRuns::AutoplayGarage(const fs::path& content, const std::vector<std::string>& extra) const {
  std::vector<std::string> args{"--autoplay", "--scene", "Garage", "--content", content.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return Run(args);
}

// The temporary folder already exists, so the copy puts the contents of the shipped folder
// directly into it.
ContentCopy::ContentCopy() { fs::copy(ShippedContent(), Path(), fs::copy_options::recursive); }

void ContentCopy::CutPlanTo(const std::vector<std::string>& stages) const {
  // The plan is read whole and only its stages are replaced, which keeps its other keys.
  nlohmann::json plan = ReadAutoplay("Playthrough.json");
  plan["stages"] = stages;
  WriteAutoplay("Playthrough.json", plan.dump());
}

nlohmann::json ContentCopy::ReadAutoplay(const std::string& file) const {
  return nlohmann::json::parse(Slurp(Path() / "autoplay" / file));
}

void ContentCopy::WriteAutoplay(const std::string& file, const std::string& text) const {
  // The stream is a temporary that closes at the end of the statement, so the text is written out
  // before a program is started on it.
  std::ofstream(Path() / "autoplay" / file) << text;
}

} // namespace tq::test
