#pragma once
// Shared by the save-data tests: a world whose data folder and preference store live in a fresh
// temporary folder, a program runner without a shell, and the .NET BinaryFormatter peer
// (tests/engine/io/peer/Peer.cs compiled with mono's mcs as Assembly-CSharp.exe and OtherGame.exe).

#include "engine/io/DataFolder.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/PreferenceStore.h"
#include "game/frontend/GameData.h"
#include "tests/support/WorldFixture.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace savetest {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

/// Every file of `folder` whose name starts with `prefix`.
inline std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  return found;
}

struct Finished {
  int exitCode = -1;
  std::string output; // standard output
  std::string errors; // standard error
};

inline std::optional<fs::path> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

/// Runs argv[0] with its arguments, no shell involved; standard error goes through `scratch`.
inline Finished RunProgram(const std::vector<std::string>& argv, const fs::path& scratch) {
  Finished result;
  const fs::path errorsFile = scratch / ("stderr-" + std::to_string(::getpid()) + ".txt");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int errors = ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int pipeEnds[2];
  if (errors < 0 || ::pipe(pipeEnds) != 0) return result;
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(errors);
  ::close(pipeEnds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.errors = Slurp(errorsFile);
  fs::remove(errorsFile);
  return result;
}

/// A world whose data folder (DataFolder::Current) and preference store are a fresh temporary
/// folder, both put back as they were afterwards.
class SaveDataFixture : public tq::test::WorldFixture {
protected:
  SaveDataFixture()
      : m_previousFolder(tq::DataFolder::Current()), m_previousStore(tq::PlayerPrefs::Store()),
        prefs(folder.Path() / "prefs.json") {
    tq::DataFolder::SetCurrent(folder.Path());
    tq::PlayerPrefs::SetStore(&prefs);
  }
  ~SaveDataFixture() override {
    tq::PlayerPrefs::SetStore(m_previousStore);
    tq::DataFolder::SetCurrent(m_previousFolder);
  }

  fs::path SaveFile() const { return folder.Path() / "Gearloft.Data"; }
  /// Errors logged whose text contains `fragment`.
  int ErrorsContaining(std::string_view fragment) const {
    int n = 0;
    for (const tq::LogLine& line : log.Lines())
      n += line.level == tq::LogLevel::Error && line.text.find(fragment) != std::string::npos;
    return n;
  }

private:
  fs::path m_previousFolder;
  tq::PreferenceStore* m_previousStore;

protected:
  tq::test::TempFolder folder;
  tq::PreferenceStore prefs;
};

/// A GameData with these values (coins empty = m_PlayerData null).
inline GameData MakeData(std::int32_t activity, std::int32_t unlock, std::optional<std::int32_t> coins, bool flag) {
  GameData data;
  data.Activity = activity;
  data.UnlockActivity = unlock;
  data.m_PlayerData.reset();
  if (coins) data.m_PlayerData = PlayerData(*coins);
  data.TaskGenerateFirstTime = flag;
  return data;
}

/// The peer's "read" line for a record.
inline std::string PeerLine(const GameData& d) {
  return "Activity=" + std::to_string(d.Activity) + " UnlockActivity=" + std::to_string(d.UnlockActivity) +
         " PlayerCoins=" + (d.m_PlayerData ? std::to_string(d.m_PlayerData->PlayerCoins) : "null") +
         " TaskGenerateFirstTime=" + (d.TaskGenerateFirstTime ? "true" : "false") + "\n";
}

/// The BinaryFormatter peer, built once per test program in its own temporary folder.
class MonoPeer {
public:
  static constexpr const char* kGame = "Assembly-CSharp.exe";
  static constexpr const char* kOther = "OtherGame.exe";

  static const MonoPeer& Get() {
    static const MonoPeer peer;
    return peer;
  }
  /// Why the peer cannot run (empty when it can).
  const std::string& Problem() const { return m_problem; }
  /// Runs the peer compiled as `program` with `args`.
  Finished Run(const char* program, const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {m_mono.string(), (m_folder / program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, m_folder);
  }

  MonoPeer(const MonoPeer&) = delete;
  MonoPeer& operator=(const MonoPeer&) = delete;

private:
  MonoPeer() {
    std::string pattern = (fs::temp_directory_path() / "save-peer-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      m_problem = "cannot create a temporary folder";
      return;
    }
    m_folder = pattern;
    std::optional<fs::path> mcs = FindOnPath("mcs");
    std::optional<fs::path> mono = FindOnPath("mono");
    if (!mcs) m_problem += "mcs (the C# compiler) is not on PATH: install the Debian package mono-mcs. ";
    if (!mono) m_problem += "mono is not on PATH: install the Debian package mono-runtime. ";
    if (!m_problem.empty()) return;
    m_mono = *mono;
    const fs::path source = fs::path(TORQWAY_SOURCE_DIR) / "tests/engine/io/peer/Peer.cs";
    for (const char* name : {kGame, kOther}) {
      Finished built =
          RunProgram({mcs->string(), "-nologo", "-out:" + (m_folder / name).string(), source.string()}, m_folder);
      if (built.exitCode != 0) {
        m_problem += std::string("mcs could not build ") + name + ": " + built.output + built.errors;
        return;
      }
    }
  }
  ~MonoPeer() {
    std::error_code ignored;
    if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
  }

  fs::path m_folder;
  fs::path m_mono;
  std::string m_problem;
};

} // namespace savetest
