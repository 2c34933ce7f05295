/*
 * Binds most options straight to fields of `out`, then checks by hand what is held as text, the
 * folder names and the options that need or exclude each other. Those checks come after the parse
 * because they read the strings and option handles it fills. The first problem found prints its
 * line to stderr and returns 2, so `out` may be partly filled by then and must not be used.
 */
#include "engine/app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <regex>
#include <utility>

namespace tq {

std::optional<int> ParseCommandLine(int argc, char** argv, const std::vector<AppCommand>& commands, AppOptions& out) {
  CLI::App cli{"Torqway: a car-workshop game"};
  cli.name("torqway");
  std::string size;
  std::uint32_t seed = 0;
  cli.add_flag("--headless", out.headless, "Run without a window (nothing is drawn)");
  // Taken as text, like the size, and converted only after the parse, where a value such as "0" or
  // "12x" gets its own message.
  std::string frames;
  cli.add_option("--frames", frames, "Stop after N frames")->type_name("N");
  cli.add_option("--dt", out.dt,
                 "Frame delta in seconds of headless runs (default 1/60); given with a window, its frames "
                 "take it too (for repeatable replays and screenshots)")
      ->check(CLI::Range(1e-6f, 1.0f));
  cli.add_option("--scene", out.scene, "Start in this scene instead of build index 0");
  auto* dataDirOption =
      cli.add_option("--data-dir", out.dataDir, "Folder for preferences and saves (default $XDG_DATA_HOME/torqway)");
  auto* contentOption =
      cli.add_option("--content", out.contentDir, "Content folder (default: the one next to the sources)");
  auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source");
  cli.add_flag("--check", out.check, "Load every scene and template of the build, report every error, exit 1 on any");
  cli.add_option("--size", size, "Window or screen size WxH (default 1280x720)");
  cli.add_flag("--stats", out.stats, "Print frame-time median, 99th percentile and frames per second at exit");
  cli.add_option("--screenshot", out.screenshot, "Write a PNG of the last frame when --frames ends");
  cli.add_option("--input", out.inputScript, "Replay the timed input events of this JSON file");
  cli.add_option("--dump", out.dump, "Write every object of the loaded scenes as JSON to this file when the run ends");
  cli.add_option("--record", out.record,
                 "Write this session's input as an input script that --input replays headless to the same end");
  cli.add_flag("--touch", out.touch, "Behave as a mobile device: the mouse becomes finger 0");
  cli.add_flag("--autoplay", out.autoplay,
               "Play the game automatically through the real input, one line per step and a summary; exit 1 "
               "when a step cannot be done");
  // The callbacks run during the parse, after the loop below has ended: they hold this vector by
  // reference, so it must outlive the parse, and their index by value.
  std::vector<bool> given(commands.size(), false);
  for (size_t i = 0; i < commands.size(); ++i) {
    cli.add_flag_callback(
        commands[i].flag, [&given, i] { given[i] = true; }, commands[i].description);
  }

  // CLI11's CallForHelp is itself a ParseError, so its handler must stand first, or --help would
  // end with 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(cli.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "torqway: %s\n", e.what());
    return 2;
  }
  // Set only when the option was given, so a seed of 0 stays distinct from no seed.
  if (*seedOption) out.seed = seed;
  // The range check lets NaN through (every comparison with it is false).
  if (!std::isfinite(out.dt)) {
    std::fprintf(stderr, "torqway: --dt: expected seconds from 0.000001 to 1, got %f\n", static_cast<double>(out.dt));
    return 2;
  }
  // An empty folder name would silently fall back to the default folder.
  for (const auto& [option, value] :
       {std::pair{dataDirOption, &out.dataDir}, std::pair{contentOption, &out.contentDir}}) {
    // An option left out also has an empty value here; testing the option itself keeps that case
    // from failing.
    if (*option && value->empty()) {
      std::fprintf(stderr, "torqway: %s: the folder name is empty\n", option->get_name().c_str());
      return 2;
    }
  }
  if (!frames.empty()) {
    // At most nine digits, so the largest value, 999999999, fits an int and std::stol cannot
    // throw. Signs and fractions such as "-5" or "1.5" fail the digit test before any conversion.
    const bool digits = frames.size() < 10 && frames.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stol(frames) < 1) {
      std::fprintf(stderr, "torqway: --frames: expected a whole number of frames, at least 1, got '%s'\n",
                   frames.c_str());
      return 2;
    }
    out.frames = static_cast<int>(std::stol(frames));
  }
  if (!size.empty()) {
    std::smatch m;
    // The whole text must match, and five digits a side keep std::stoi in range. "0x720" has the
    // right form and is turned away by the test for at least 1. The matches point into `size`,
    // which must not change before the conversions below.
    if (!std::regex_match(size, m, std::regex(R"((\d{1,5})x(\d{1,5}))")) || std::stoi(m[1]) < 1 ||
        std::stoi(m[2]) < 1) {
      std::fprintf(stderr, "torqway: --size: '%s' is not WIDTHxHEIGHT, e.g. 1280x720\n", size.c_str());
      return 2;
    }
    out.width = std::stoi(m[1]);
    out.height = std::stoi(m[2]);
  }
  if (!out.screenshot.empty() && !out.frames) {
    std::fprintf(stderr, "torqway: --screenshot needs --frames N (the shot is taken when the run ends)\n");
    return 2;
  }
  if (out.autoplay && !out.inputScript.empty()) {
    std::fprintf(stderr, "torqway: --autoplay and --input both drive the input; give one\n");
    return 2;
  }
  // Commands are listed in the order they were registered, whatever their order in argv.
  for (size_t i = 0; i < commands.size(); ++i)
    if (given[i]) out.commands.push_back(commands[i].flag);
  // The value cannot tell this: a given --dt may equal the default.
  out.dtGiven = cli.count("--dt") > 0;
  return std::nullopt;
}

} // namespace tq
