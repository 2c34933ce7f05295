/*
 * Answers platform, quit and frame-rate calls and opens links, mostly on behalf of the running
 * world. Overrides live in an AppState held by that world: Read falls back to defaults when there
 * is none, while Write logs and drops the change if no world runs. A link passes RefuseReason
 * first, then goes to the world's launcher if one is set, otherwise to a spawned system opener.
 */
#include "engine/platform/Application.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tq {

namespace {

constexpr std::size_t kMaximumUrlLength = 8192;

// What a run changes about the application, kept by its world.
struct AppState {
  std::optional<PlatformKind> platformOverride;
  Application::UrlLauncher launcher;
};

const AppState& Read() {
  // Static because Read returns a reference that must outlive the call; its empty fields mean the
  // built platform and the system opener.
  static const AppState kUnchanged;
  const World* world = World::TryRunning();
  const AppState* state = world ? world->TryGet<AppState>() : nullptr;
  return state ? *state : kUnchanged;
}

AppState* Write() {
  if (World* world = World::TryRunning()) return &world->Ensure<AppState>();
  Log::Error("Application: no world is running; the change is dropped");
  return nullptr;
}

constexpr PlatformKind BuiltPlatform() {
#if defined(__ANDROID__)
  return PlatformKind::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
  return PlatformKind::IPhone;
#else
  return PlatformKind::Desktop;
#endif
}

// Gives the text before the first colon in lower case; no colon, or a leading one, gives an empty
// string.
std::string LowerScheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

} // namespace

PlatformKind Application::Platform() { return Read().platformOverride.value_or(BuiltPlatform()); }

bool Application::IsMobilePlatform() {
  const PlatformKind kind = Platform();
  return kind == PlatformKind::Android || kind == PlatformKind::IPhone;
}

void Application::SetPlatformOverride(std::optional<PlatformKind> kind) {
  if (AppState* state = Write()) state->platformOverride = kind;
}

void Application::Quit() {
  if (!World::TryRunning()) {
    Log::Warning("Application.Quit: no world is running");
    return;
  }
  World::Running().RequestQuit();
}

int Application::TargetFrameRate() { return World::TryRunning() ? World::Running().TargetFrameRate() : -1; }

void Application::SetTargetFrameRate(int fps) {
  if (!World::TryRunning()) {
    Log::Warning("Application.targetFrameRate: no world is running");
    return;
  }
  // Zero and negatives all become -1, the value the getter also gives without a world.
  World::Running().SetTargetFrameRate(fps <= 0 ? -1 : fps);
}

std::optional<std::string> Application::RefuseReason(std::string_view url) {
  if (url.empty()) return "the link is empty";
  if (url.size() > kMaximumUrlLength) return "the link is longer than 8192 characters";
  // Read as unsigned, so UTF-8 bytes from 0x80 up pass instead of comparing as negative numbers.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return "the link contains a space or a control character";
  const std::string scheme = LowerScheme(url);
  if (scheme == "http" || scheme == "https") {
    // A web link names a host: "https://host...".
    const std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/')
      return "a web link needs a host (scheme://host/...)";
    return std::nullopt;
  }
  if (scheme == "market" || scheme == "amzn") {
    // "market:" has 7 characters, 6 + 1, so nothing follows the colon.
    if (url.size() == scheme.size() + 1) return "the store link is empty after its scheme";
    return std::nullopt;
  }
  return scheme.empty() ? std::string("the link has no scheme")
                        : "the scheme '" + scheme + ":' is not opened (only http, https, market, amzn)";
}

bool Application::OpenURL(std::string_view url) {
  if (auto reason = RefuseReason(url)) {
    Log::Error("OpenURL refused '{}': {}", url.substr(0, 200), *reason);
    return false;
  }
  const std::string link(url);
  const auto& launcher = Read().launcher;
  // With the system opener, true means only that the process started; its exit code is not read.
  const bool started = launcher ? launcher(link) : LaunchSystemOpener(link);
  if (!started) Log::Warning("OpenURL: the link opener could not be started for '{}'", link);
  return started;
}

void Application::SetUrlLauncher(UrlLauncher launcher) {
  if (AppState* state = Write()) state->launcher = std::move(launcher);
}

std::vector<std::string> Application::OpenerCommand(const std::string& url) { return {"xdg-open", url}; }

bool Application::LaunchSystemOpener(const std::string& url) {
  std::vector<std::string> command = OpenerCommand(url);
  std::vector<char*> argv;
  // The pointers lead into the strings of `command`, which must stay alive and unchanged until the
  // spawn call. The link is one argument and no shell parses it here, so a '&' in it stays plain
  // text.
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The opener's chatter would land in the game's console; it reports failure by exit code.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Searches PATH for the opener and gives the error number as its result, not through errno.
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    Log::Warning("{} could not be started: {}", argv[0], std::strerror(error));
    return false;
  }
  // Reap it without holding up the frame, so no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait with EINTR, so it is retried; another failure ends the loop.
    // The pid is captured by copy because this thread can outlive the function.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

} // namespace tq
