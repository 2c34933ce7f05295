#pragma once
// The one way to read JSON from outside (content, preferences, scripts, downloads): every failure
// becomes an error "<file>: <JSON path>: <what>", never an exception.
//
//   Result<nlohmann::json> doc = JsonFile::Read(path);              // read and parse
//   Result<Thing> thing = JsonFile::Decode(path.string(), [&] {      // turn type errors of the
//     return Thing{doc->at("name").get<std::string>()};              // decoding into results too
//   });
//
// Syntax errors, numbers out of range ("1e400"), nesting deeper than kMaxDepth, files over the
// size limit, unreadable and missing files are all results. Type errors thrown while decoding
// (get<T>() on the wrong type, at() on a missing key) name the JSON path too, because the build
// enables nlohmann's diagnostics.

#include "engine/core/Result.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace tq {

class JsonFile {
public:
  /// Largest file Read() takes by default, in bytes.
  static constexpr std::uintmax_t kDefaultMaxBytes = std::uintmax_t{64} << 20;
  /// Deepest nesting of arrays and objects accepted; deeper documents are an error (the code that
  /// walks them recurses).
  static constexpr int kMaxDepth = 128;

  /// Why ReadText() failed.
  enum class ReadFailure { None, Missing, Unreadable, TooLarge };
  /// What Parse() does with a number too large for a double ("1e400").
  enum class Overflow {
    Fail, // the whole document is an error
    Null, // the number reads as null, so that a caller can drop just that value
  };

  /// Reads and parses `file` (at most `maxBytes`); any failure is an error naming the file and,
  /// for bad content, the JSON path and byte offset.
  static Result<nlohmann::json> Read(const std::filesystem::path& file, std::uintmax_t maxBytes = kDefaultMaxBytes);
  /// Parses `text`; `source` names it in errors.
  static Result<nlohmann::json> Parse(std::string_view text, std::string_view source,
                                      Overflow overflow = Overflow::Fail);
  /// The bytes of the regular file `file` (at most `maxBytes`); the error names the file, and
  /// `failure` (when given) tells a missing file from an unreadable or an oversized one.
  static Result<std::string> ReadText(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                      ReadFailure* failure = nullptr);

  /// Runs `decode()` (which returns a Result) and turns any nlohmann exception it throws into an
  /// error naming `source` and the JSON path of the offending value.
  template <typename F> static auto Decode(std::string_view source, F&& decode) -> decltype(decode()) {
    try {
      return decode();
    } catch (const nlohmann::json::exception& e) {
      return Error{DescribeException(source, e)};
    }
  }

  /// "<source>: <JSON path>: <what>" for an exception thrown by nlohmann while decoding.
  static std::string DescribeException(std::string_view source, const nlohmann::json::exception& e);
  /// `key` escaped for a JSON pointer ("~" -> "~0", "/" -> "~1").
  static std::string EscapeKey(std::string_view key);
};

/// Same as JsonFile::Read (kept for callers written before JsonFile).
inline Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& file) { return JsonFile::Read(file); }

} // namespace tq
