/*
 * Reads files into memory within a size limit and parses JSON into results whose errors name the
 * place of the fault. Read chains ReadText and Parse. Parse first runs the text through
 * PathTracker, which checks syntax, depth and repeated keys and can say where it stopped, and only
 * then builds the document. With Overflow::Null it may repeat that check, blanking one oversized
 * number each time. DescribeException gives the same "source: path: reason" form to exceptions
 * raised later, while values are decoded.
 */
#include "engine/io/JsonFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tq {
namespace {

using Json = nlohmann::json;

// Follows the parse to know where it is, so that an error can name the JSON path; keeps no
// values. The document itself is built by a second, plain parse once this one succeeds.
class PathTracker : public nlohmann::json_sax<Json> {
public:
  std::string error;
  std::size_t byte = 0;
  std::string token;      // the last token read when the error came
  bool overflow = false;  // the error is a number too large for a double
  bool duplicate = false; // the error is a key given twice

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool key(string_t& key) override {
    // A key arrives only inside an open object, so there is a level to take.
    Level& level = m_levels.back();
    level.key = key;
    level.hasKey = true;
    // The plain parse keeps only the last of a repeated key: the earlier value would vanish unseen
    // (two edits of one object merged into one file, for instance).
    if (std::find(level.keys.begin(), level.keys.end(), key) != level.keys.end()) {
      error = fmt::format("the key \"{}\" is given twice in one object", key);
      duplicate = true;
      return false;
    }
    level.keys.push_back(key);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) override {
    byte = position;
    token = lastToken;
    // 406 is the nlohmann exception id for a number out of range, which lets Parse tell this case
    // from a syntax error.
    overflow = e.id == 406;
    error = Plain(e.what());
    return false;
  }

  // Joins the open levels from the outside in. For {"a":[1,x the object gives "/a" and the array,
  // with one element finished, gives "/1", so the path is "/a/1". An object whose first key has
  // not been read adds nothing.
  std::string Path() const {
    std::string path;
    for (const Level& level : m_levels) {
      if (level.array)
        path += "/" + std::to_string(level.index);
      else if (level.hasKey)
        path += "/" + JsonFile::EscapeKey(level.key);
    }
    return path.empty() ? "/" : path;
  }

  static std::string Plain(std::string_view what) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> the reason.
    if (const auto close = what.find("] "); what.starts_with("[json.exception.") && close != std::string_view::npos)
      what.remove_prefix(close + 2);
    return std::string(what);
  }

private:
  // One open array or object. index is the element being read in an array, key the latest one in
  // an object.
  struct Level {
    bool array = false;
    std::size_t index = 0;
    bool hasKey = false;
    std::string key;
    std::vector<std::string> keys; // of an object, so far
  };

  // Runs after a finished value, so index already points at the next element when an error comes
  // there. Outside an array there is nothing to count.
  bool Value() {
    if (!m_levels.empty() && m_levels.back().array) ++m_levels.back().index;
    return true;
  }
  bool Open(bool array) {
    // The check comes before the push: 128 levels may be open, and the 129th fails with the path
    // of the place where it would have started.
    if (static_cast<int>(m_levels.size()) >= JsonFile::kMaxDepth) {
      error = fmt::format("nested deeper than {} levels", JsonFile::kMaxDepth);
      return false;
    }
    Level level;
    level.array = array;
    m_levels.push_back(std::move(level));
    return true;
  }
  bool Close() {
    // The pop must come first, because the closed container then counts as one value of its
    // parent, not of itself.
    m_levels.pop_back();
    return Value();
  }

  std::vector<Level> m_levels;
};

std::string ErrnoText(int error) { return std::strerror(error); }

} // namespace

// Works on single characters, so the "~" written by one escape is not escaped again: "a/b~c"
// becomes "a~1b~0c".
std::string JsonFile::EscapeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

Result<Json> JsonFile::Parse(std::string_view text, std::string_view source, Overflow overflow) {
  std::string patched; // the text with overflowing numbers blanked to null, same length
  std::string_view input = text;
  // Each failed round either returns an error or replaces one oversized number with null, so the
  // number of rounds is bounded by the oversized numbers in the text.
  for (;;) {
    PathTracker tracker;
    if (Json::sax_parse(input.begin(), input.end(), &tracker, Json::input_format_t::json, true, false)) break;
    // The token needs at least four characters to make room for "null", and the offset must not be
    // smaller than the token or the subtraction below would wrap around.
    const bool blankable = overflow == Overflow::Null && tracker.overflow && tracker.token.size() >= 4 &&
                           tracker.byte >= tracker.token.size();
    // A repeated key is found by the tracker and not by the parser, so it has no byte offset to
    // report.
    if (tracker.duplicate) return Error{fmt::format("{}: {}: {}", source, tracker.Path(), tracker.error)};
    if (!blankable) {
      if (tracker.error.empty()) tracker.error = "not valid JSON";
      return Error{
          fmt::format("{}: {}: not valid JSON at byte {}: {}", source, tracker.Path(), tracker.byte, tracker.error)};
    }
    if (patched.empty()) patched.assign(text);
    // The reported position is the end of the token, so its start lies one token length earlier.
    // "1e400" ending at byte 10 starts at 5 and becomes "null" plus one space; the equal length
    // keeps later byte offsets true to the caller's text.
    const std::size_t at = tracker.byte - tracker.token.size();
    patched.replace(at, tracker.token.size(), "null" + std::string(tracker.token.size() - 4, ' '));
    input = patched;
  }
  // Exceptions are switched off here, so a failure comes back as a discarded value and is tested
  // below.
  Json doc = Json::parse(input.begin(), input.end(), nullptr, false, false);
  if (doc.is_discarded()) return Error{fmt::format("{}: /: not valid JSON", source)};
  return doc;
}

Result<std::string> JsonFile::ReadText(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                       ReadFailure* failure) {
  auto fail = [&](ReadFailure kind, std::string message) {
    if (failure) *failure = kind;
    return Error{std::move(message)};
  };
  if (failure) *failure = ReadFailure::None;
  const std::string name = file.string();
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the regular-file test
  // below then rejects the pipe.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // errno is saved at once, since later calls may overwrite it.
    const int error = errno;
    return fail(error == ENOENT ? ReadFailure::Missing : ReadFailure::Unreadable,
                fmt::format("{}: cannot be opened: {}", name, ErrnoText(error)));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    const bool regular = S_ISREG(info.st_mode);
    ::close(fd);
    return fail(ReadFailure::Unreadable,
                fmt::format("{}: cannot be read: {}", name, regular ? ErrnoText(error) : "not a regular file"));
  }
  // Refuses a large file before any of it is read. The check in the read loop is still needed for
  // a file that grows meanwhile.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return fail(ReadFailure::TooLarge,
                fmt::format("{}: {} bytes is over the limit of {}", name, info.st_size, maxBytes));
  }
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal has delivered nothing and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return fail(ReadFailure::Unreadable, fmt::format("{}: cannot be read: {}", name, ErrnoText(error)));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > maxBytes) {
      ::close(fd);
      return fail(ReadFailure::TooLarge, fmt::format("{}: grew over the limit of {} bytes while read", name, maxBytes));
    }
  }
  ::close(fd);
  return text;
}

Result<Json> JsonFile::Read(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  Result<std::string> text = ReadText(file, maxBytes);
  if (!text) return Error{text.ErrorMessage()};
  return Parse(*text, file.string());
}

std::string JsonFile::DescribeException(std::string_view source, const Json::exception& e) {
  // With diagnostics the text reads "[json.exception.type_error.302] (/a/0) type must be ...".
  std::string what = PathTracker::Plain(e.what());
  std::string path = "/";
  // For "(/a/0) type must be string" the path becomes "/a/0" and the reason "type must be string".
  // Text without such a prefix keeps the path "/".
  if (what.starts_with("(")) {
    if (const auto close = what.find(") "); close != std::string::npos) {
      path = what.substr(1, close - 1);
      what.erase(0, close + 2);
    }
  }
  if (path.empty()) path = "/";
  return fmt::format("{}: {}: {}", source, path, what);
}

} // namespace tq
