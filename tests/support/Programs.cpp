/*
 * Starts other programs with fork and execv and collects what they print, and builds on that to
 * compile and run the mono peer. RunProgram returns only after the child has ended, with both
 * outputs and the exit code. MonoPeer does its setup once, on the first Get, and keeps any failure
 * as text, so Problem should be checked before Run.
 */
#include "tests/support/Programs.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::test {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::optional<fs::path> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH stands for the current folder.
    fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

Finished RunProgram(const std::vector<std::string>& argv, const fs::path& scratch) {
  Finished result;
  // The process id keeps test programs that share a scratch folder apart, but overlapping calls
  // within one process need different folders.
  const fs::path errorsFile = scratch / ("stderr-" + std::to_string(::getpid()) + ".txt");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  // execv finds the end of the arguments by this null. The pointers before it refer to the strings
  // in argv, which must stay unchanged until the child has started.
  args.push_back(nullptr);
  // With standard error in a file there is only one pipe to drain, so the child cannot block on a
  // full error pipe while its output is being read.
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
  // read returns 0 only when every write end is closed, which is why the parent closes its own
  // copy first. Draining before waitpid matters too: a child with much output would block on a
  // full pipe and never end.
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1, and one whose execv failed gives 127.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.errors = Slurp(errorsFile);
  std::error_code ignored;
  fs::remove(errorsFile, ignored);
  return result;
}

const MonoPeer& MonoPeer::Get() {
  static const MonoPeer peer;
  return peer;
}

Finished MonoPeer::Run(const char* program, const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {m_mono.string(), (m_folder / program).string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, m_folder);
}

MonoPeer::MonoPeer() {
  std::string pattern = (fs::temp_directory_path() / "torqway-peer-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    m_problem = "cannot create a temporary folder";
    return;
  }
  // mkdtemp replaced the X characters in place, so pattern now holds the real folder name.
  m_folder = pattern;
  std::optional<fs::path> mcs = FindOnPath("mcs");
  std::optional<fs::path> mono = FindOnPath("mono");
  if (!mcs) m_problem += "mcs (the C# compiler) is not on PATH: install the Debian package mono-mcs. ";
  if (!mono) m_problem += "mono is not on PATH: install the Debian package mono-runtime. ";
  // Returns only after both lookups, so one message can name both missing packages.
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

MonoPeer::~MonoPeer() {
  std::error_code ignored;
  // The folder name is empty when mkdtemp failed, and then there is nothing to remove.
  if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

} // namespace tq::test
