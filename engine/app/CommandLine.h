#pragma once
// The torqway command line.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tq {

struct AppOptions {
  bool headless = false;
  std::optional<int> frames; // stop after this many frames
  float dt = 1.0f / 60.0f;   // frame delta of headless runs, seconds
  bool dtGiven = false;      // --dt was given: windowed frames take it too
  std::string scene;         // start here instead of build index 0
  std::string dataDir;       // overrides the data folder
  std::string contentDir;    // overrides the content folder
  std::optional<std::uint32_t> seed;
  bool check = false;
  int width = 1280;
  int height = 720;
  bool stats = false;
  std::string screenshot;
  std::string inputScript;
  std::string dump;   // world dump written when the run ends
  std::string record; // input script written from this session's input
  bool touch = false;
  bool autoplay = false; // play the automatic playthrough (content/autoplay/)
  /// Game-defined commands (e.g. --print-save) that were given, by flag name.
  std::vector<std::string> commands;
};

/// A flag the game adds; when given, its handler runs instead of the game and returns the exit code.
/// Commands only read: the data folder is taken as it is (it may be read-only or missing).
struct AppCommand {
  std::string flag; // e.g. "--print-save"
  std::string description;
  std::function<int(const AppOptions&)> run;
};

/// Parses argv. Returns the exit code to leave with (0 after --help, 2 with a one-line reason on a
/// bad flag or value), or nullopt to go on and run.
std::optional<int> ParseCommandLine(int argc, char** argv, const std::vector<AppCommand>& commands, AppOptions& out);

} // namespace tq
