/*
 * Checks the static Application functions: opening links, quitting, frame rate and platform kind.
 * Most link tests install a launcher that records the address and starts nothing. Two tests remove
 * it to run the real path, which starts xdg-open as found on PATH, and they swap PATH for the
 * length of the call. Launcher and platform override are shared by the whole process, so the
 * fixture resets them after each test.
 */
#include "engine/platform/Application.h"

#include "tests/support/WorldFixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace tq;

namespace {

class ApplicationTest : public tq::test::WorldFixture {
protected:
  // Returning true reports the link as opened, so an accepted link makes OpenURL succeed without
  // starting a program.
  ApplicationTest() {
    Application::SetUrlLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  // The launcher holds a pointer to this fixture, so leaving it installed would let a later test
  // call into a destroyed object.
  ~ApplicationTest() override {
    Application::SetUrlLauncher(nullptr);
    Application::SetPlatformOverride(std::nullopt);
  }
  std::vector<std::string> opened;
};

TEST_F(ApplicationTest, WebAndStoreLinksGoToTheLauncherUnchanged) {
  const std::vector<std::string> accepted = {
      "https://example.com/privacy",        "http://example.com",
      "HTTPS://Example.com/Path?q=1&x=%20", "market://details?id=com.quill.torqway",
      "market://search?q=pub:Quill88",      "amzn://apps/android?p=com.quill.torqway",
  };
  for (const auto& url : accepted) EXPECT_TRUE(Application::OpenURL(url)) << url;
  EXPECT_EQ(opened, accepted);
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "OpenURL"));
}

TEST_F(ApplicationTest, OtherSchemesAndMalformedLinksAreRefusedWithAnError) {
  // The rows break different rules: no scheme, a scheme not on the list, one slash where two are
  // needed, an empty host, spaces or control characters, nothing after "market:". The last is too
  // long, at 20 + 9000 characters.
  const std::vector<std::string> refused = {
      "",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com/x",
      "intent://scan/#Intent;scheme=zxing;end",
      "mailto:someone@example.com",
      "example.com/no-scheme",
      "--help",
      "https:/example.com",
      "https:///etc/passwd",
      "https://example.com/a b",
      "https://example.com/\n--new-window",
      "https://example.com/\x7f",
      "market:",
      std::string("https://example.com/") + std::string(9000, 'a'),
  };
  for (const auto& url : refused) {
    // Without this, the error logged for the first row would satisfy the log check of all later
    // rows.
    log.Clear();
    EXPECT_FALSE(Application::OpenURL(url)) << url;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "OpenURL refused")) << url;
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(ApplicationTest, TheSystemOpenerGetsTheLinkAsOneArgumentWithoutAShell) {
  EXPECT_EQ(Application::OpenerCommand("https://a.b/?x=$(id)"),
            (std::vector<std::string>{"xdg-open", "https://a.b/?x=$(id)"}));

  // A stand-in xdg-open on PATH records its arguments; a shell would have run the substitutions.
  tq::test::TempFolder folder;
  const auto record = folder.Path() / "args.txt";
  const auto opener = folder.Path() / "xdg-open";
  {
    // The inner scope closes the file before it's run: the text must be flushed, and Linux refuses
    // to execute a file that is still open for writing.
    std::ofstream script(opener);
    // Writes one line per argument to a temporary name and then renames it, so once args.txt
    // exists its content is complete.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << ".tmp'\nmv '"
           << record.string() << ".tmp' '" << record.string() << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // A space would get the link refused, so ${IFS} takes its place; a shell would expand it and
  // create the file "pwned", whose absence is checked at the end.
  const std::string url = "https://example.com/?q=$(touch${IFS}" + (folder.Path() / "pwned").string() + ")&b=`id`;x|y";
  // Copied into a string, because setenv may invalidate the pointer getenv returned.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The test folder comes first so its xdg-open wins; the old entries stay because the script
  // itself needs mv.
  setenv("PATH", (folder.Path().string() + ":" + oldPath).c_str(), 1);
  Application::SetUrlLauncher(nullptr);
  // The result is kept and PATH restored before the ASSERT, which leaves the function at once when
  // it fails.
  const bool started = Application::OpenURL(url);
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(started);

  // The opener runs as its own process and may finish after OpenURL returns, so this waits up to
  // 500 × 10 ms, or 5 seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(record));
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  // A single line proves a single argument; a link split in pieces would give several.
  EXPECT_EQ(text.str(), url + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pwned"));
}

TEST_F(ApplicationTest, AMissingOpenerIsReportedNotFatal) {
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  tq::test::TempFolder empty;
  // PATH now holds nothing but an empty folder, so no xdg-open can be found even where one is
  // installed.
  setenv("PATH", empty.Path().c_str(), 1);
  Application::SetUrlLauncher(nullptr);
  const bool started = Application::OpenURL("https://example.com");
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_FALSE(started);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "xdg-open could not be started"));
}

TEST_F(ApplicationTest, QuitAndFrameRateGoToTheCurrentWorld) {
  Application::SetTargetFrameRate(60);
  EXPECT_EQ(world.TargetFrameRate(), 60);
  EXPECT_EQ(Application::TargetFrameRate(), 60);
  // Zero isn't kept as a rate: it reads back as -1.
  Application::SetTargetFrameRate(0);
  EXPECT_EQ(Application::TargetFrameRate(), -1);
  EXPECT_FALSE(world.QuitRequested());
  Application::Quit();
  EXPECT_TRUE(world.QuitRequested());
}

TEST_F(ApplicationTest, ThePlatformOverrideDecidesTheMobileKind) {
  EXPECT_EQ(Application::Platform(), PlatformKind::Desktop);
  EXPECT_FALSE(Application::IsMobilePlatform());
  const struct {
    PlatformKind kind;
    bool mobile;
  } cases[] = {{PlatformKind::Android, true}, {PlatformKind::IPhone, true}, {PlatformKind::Desktop, false}};
  for (const auto& c : cases) {
    Application::SetPlatformOverride(c.kind);
    EXPECT_EQ(Application::Platform(), c.kind);
    EXPECT_EQ(Application::IsMobilePlatform(), c.mobile);
  }
}

} // namespace
