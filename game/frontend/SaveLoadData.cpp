/*
 * Moves the save record between GameData and the file on disk. ReadData fetches the bytes under a
 * size limit and hands them to Decode, which parses the graph and builds the record; LoadData
 * wraps ReadData and turns its errors into log lines and an empty result. The path is worked out
 * from the current data folder on each call, so a folder that is not set shows up as an error or
 * as a missing file.
 */
#include "game/frontend/SaveLoadData.h"

#include "engine/core/Log.h"
#include "engine/io/DataFolder.h"
#include "engine/io/JsonFile.h"
#include "engine/io/NrbfReader.h"
#include "engine/io/NrbfWriter.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNoFile = "No File Found";

// Game code running before the host chose a data folder would otherwise write into the
// working directory.
tq::Result<fs::path> CheckedPath() {
  fs::path path = SaveLoadData::Path();
  if (path.empty()) return tq::Error{std::string(SaveLoadData::fileName) + ": no data folder is set for this run"};
  return path;
}

} // namespace

fs::path SaveLoadData::Path() {
  const fs::path& folder = tq::DataFolder::Current();
  if (folder.empty()) return {};
  return folder / fileName;
}

tq::Result<void> SaveLoadData::SaveData(const GameData& data) {
  tq::Result<fs::path> path = CheckedPath();
  if (!path) {
    tq::Log::Error(path.ErrorMessage());
    return tq::Error{path.ErrorMessage()};
  }
  tq::Result<void> written = tq::nrbf::Writer::WriteFile(data.ToGraph(), *path);
  if (!written) tq::Log::Error("The save file was not written: {}", written.ErrorMessage());
  return written;
}

std::optional<GameData> SaveLoadData::LoadData() {
  if (!FileCheck()) {
    tq::Log::Error(kNoFile);
    return std::nullopt;
  }
  tq::Result<GameData> data = ReadData();
  if (!data) {
    tq::Log::Error("The save file was not loaded: {}", data.ErrorMessage());
    return std::nullopt;
  }
  return std::move(*data);
}

bool SaveLoadData::FileCheck() {
  const fs::path path = Path();
  std::error_code error;
  // Looks at the link itself and not at its target, so a dangling symlink counts as present and
  // fails later as a read error, not as "No File Found".
  return !path.empty() && fs::exists(fs::symlink_status(path, error));
}

void SaveLoadData::RemoveData() {
  if (!FileCheck()) {
    tq::Log::Error(kNoFile);
    return;
  }
  const fs::path path = Path();
  std::error_code error;
  // remove returns false without an error when the file disappeared after the check above. That is
  // treated as a failure too, so the preferences go only when this call really deleted the file.
  if (!fs::remove(path, error) || error) {
    tq::Log::Error("{}: the save file could not be deleted ({}); the preferences are kept", path.string(),
                   error ? error.message() : "it vanished");
    return;
  }
  tq::PlayerPrefs::DeleteAll();
}

tq::Result<GameData> SaveLoadData::ReadData(bool* unreadable) {
  // Cleared first, so that an early return such as an unset data folder reports false; only the
  // Unreadable failure sets it.
  if (unreadable) *unreadable = false;
  tq::Result<fs::path> path = CheckedPath();
  if (!path) return tq::Error{path.ErrorMessage()};
  tq::JsonFile::ReadFailure failure = tq::JsonFile::ReadFailure::None;
  tq::Result<std::string> bytes = tq::JsonFile::ReadText(*path, kMaxFileBytes, &failure);
  if (!bytes) {
    if (unreadable) *unreadable = failure == tq::JsonFile::ReadFailure::Unreadable;
    return tq::Error{bytes.ErrorMessage()};
  }
  return Decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), path->string());
}

tq::Result<GameData> SaveLoadData::Decode(std::span<const std::uint8_t> bytes, std::string_view source) {
  tq::nrbf::ReadOptions options;
  // Repeated here because Decode can be given bytes that did not pass through the limit in
  // ReadData.
  options.maxFileBytes = kMaxFileBytes;
  options.maxValues = 4096;
  options.memberTypes = &GameData::MemberTypes;
  tq::Result<tq::nrbf::Graph> graph = tq::nrbf::Reader::Read(bytes, source, options);
  if (!graph) return tq::Error{graph.ErrorMessage()};
  return GameData::FromGraph(*graph);
}

tq::Result<fs::path> SaveLoadData::SetAsideData() {
  tq::Result<fs::path> path = CheckedPath();
  if (!path) return tq::Error{path.ErrorMessage()};
  auto moved = tq::AtomicFile::SetAside(*path);
  if (!moved) return tq::Error{moved.ErrorMessage()};
  return moved.Value();
}
