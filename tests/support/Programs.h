#pragma once
// Running other programs from tests, without a shell, and the .NET BinaryFormatter peer
// (tests/engine/io/peer/Peer.cs compiled with mono's mcs as Assembly-CSharp.exe and OtherGame.exe).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tq::test {

struct Finished {
  int exitCode = -1;
  std::string output; // standard output
  std::string errors; // standard error
};

/// The whole content of a file ("" when it cannot be read).
std::string Slurp(const std::filesystem::path& path);
/// The executable `program` on PATH, if any.
std::optional<std::filesystem::path> FindOnPath(const std::string& program);
/// Runs argv[0] with its arguments, no shell involved; standard error goes through a file in
/// `scratch`.
Finished RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch);

/// The BinaryFormatter peer, built once per test program in its own temporary folder.
class MonoPeer {
public:
  static constexpr const char* kGame = "Assembly-CSharp.exe";
  static constexpr const char* kOther = "OtherGame.exe";

  static const MonoPeer& Get();
  /// Why the peer cannot run, naming the package to install (empty when it can).
  const std::string& Problem() const { return m_problem; }
  /// Runs the peer compiled as `program` with `args`.
  Finished Run(const char* program, const std::vector<std::string>& args) const;
  /// The peer's own temporary folder (removed at exit).
  const std::filesystem::path& Folder() const { return m_folder; }

  MonoPeer(const MonoPeer&) = delete;
  MonoPeer& operator=(const MonoPeer&) = delete;
  ~MonoPeer();

private:
  MonoPeer();
  std::filesystem::path m_folder;
  std::filesystem::path m_mono;
  std::string m_problem;
};

} // namespace tq::test
