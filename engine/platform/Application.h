#pragma once
// The application as the game sees it: which platform it runs on, quitting, the frame rate it
// asks for and opening web and store links.
//
// OpenURL hands a link to the desktop's opener (xdg-open) as one argument of a directly started
// process, never through a shell, and only for http:, https: and the store schemes market: and
// amzn:. The launcher can be swapped (tests record instead of starting a browser).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

enum class PlatformKind { Desktop, Android, IPhone };

class Application {
public:
  /// Starts the opener for an accepted link; returns false when it could not be started.
  using UrlLauncher = std::function<bool(const std::string& url)>;

  /// The platform the game behaves as: the override when set, else the one it was built for.
  static PlatformKind Platform();
  /// Android or IPhone.
  static bool IsMobilePlatform();
  /// Host side: behave as another platform (--touch reports a phone); nullopt restores the real one.
  static void SetPlatformOverride(std::optional<PlatformKind> kind);

  /// Asks the running world to end the run after this frame.
  static void Quit();
  /// The frame rate the game asks the host to hold (-1 = as fast as possible).
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);

  /// Opens a web or store link. Anything else, or a link with spaces or control characters, is
  /// refused with an error in the log. Returns true when the launcher took the link.
  static bool OpenURL(std::string_view url);
  /// Why `url` would be refused, or nullopt when OpenURL accepts it.
  static std::optional<std::string> RefuseReason(std::string_view url);
  /// Replaces the launcher (tests: a recorder); an empty function restores the system opener.
  static void SetUrlLauncher(UrlLauncher launcher);
  /// The argument vector the system opener is started with for an accepted link.
  static std::vector<std::string> OpenerCommand(const std::string& url);
  /// The system launcher: starts OpenerCommand(url) without a shell, output to /dev/null, and
  /// reaps it in the background.
  static bool LaunchSystemOpener(const std::string& url);
};

} // namespace tq
