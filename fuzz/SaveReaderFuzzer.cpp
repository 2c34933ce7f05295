// The save file reader: any bytes give a record or an error, and a record read back is the same
// record once written and read again.
#include "engine/io/NrbfWriter.h"
#include "game/frontend/SaveLoadData.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tq::Result<GameData> read = SaveLoadData::Decode(std::span(data, size), "fuzz");
  if (!read) return 0;
  tq::Result<std::vector<std::uint8_t>> written = tq::nrbf::Writer::Write(read->ToGraph());
  if (!written) std::abort(); // a record we accept must be one we can save
  tq::Result<GameData> again = SaveLoadData::Decode(*written, "fuzz (written back)");
  if (!again || again->ToJson() != read->ToJson()) std::abort();
  return 0;
}
