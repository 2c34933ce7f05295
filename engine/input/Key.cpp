/*
 * Holds one constant table that ties each key to its name and its SDL scancode, and answers
 * lookups in three directions from it. Key to name indexes the table directly, which works only
 * because a compile-time check proves that row i holds key i. Name to key scans the rows, and
 * scancode to key goes through a reverse table built from the same rows on first use. A new key
 * therefore needs one row here, at the position its enum value gives.
 */
#include "engine/input/Key.h"

#include <SDL_scancode.h>
#include <array>

namespace tq {

namespace {

struct KeyInfo {
  Key key;
  // Views a string literal, so it stays valid for the whole run and callers of KeyName may keep
  // it.
  std::string_view name;
  // A physical key position, not the character it types, so bindings stay in place on other
  // keyboard layouts.
  SDL_Scancode scancode;
};

// One row per key, in enum order (checked below).
constexpr std::array<KeyInfo, kKeyCount> kKeys{{
    {Key::None, "None", SDL_SCANCODE_UNKNOWN},
    {Key::A, "A", SDL_SCANCODE_A},
    {Key::B, "B", SDL_SCANCODE_B},
    {Key::C, "C", SDL_SCANCODE_C},
    {Key::D, "D", SDL_SCANCODE_D},
    {Key::E, "E", SDL_SCANCODE_E},
    {Key::F, "F", SDL_SCANCODE_F},
    {Key::G, "G", SDL_SCANCODE_G},
    {Key::H, "H", SDL_SCANCODE_H},
    {Key::I, "I", SDL_SCANCODE_I},
    {Key::J, "J", SDL_SCANCODE_J},
    {Key::K, "K", SDL_SCANCODE_K},
    {Key::L, "L", SDL_SCANCODE_L},
    {Key::M, "M", SDL_SCANCODE_M},
    {Key::N, "N", SDL_SCANCODE_N},
    {Key::O, "O", SDL_SCANCODE_O},
    {Key::P, "P", SDL_SCANCODE_P},
    {Key::Q, "Q", SDL_SCANCODE_Q},
    {Key::R, "R", SDL_SCANCODE_R},
    {Key::S, "S", SDL_SCANCODE_S},
    {Key::T, "T", SDL_SCANCODE_T},
    {Key::U, "U", SDL_SCANCODE_U},
    {Key::V, "V", SDL_SCANCODE_V},
    {Key::W, "W", SDL_SCANCODE_W},
    {Key::X, "X", SDL_SCANCODE_X},
    {Key::Y, "Y", SDL_SCANCODE_Y},
    {Key::Z, "Z", SDL_SCANCODE_Z},
    {Key::Alpha0, "Alpha0", SDL_SCANCODE_0},
    {Key::Alpha1, "Alpha1", SDL_SCANCODE_1},
    {Key::Alpha2, "Alpha2", SDL_SCANCODE_2},
    {Key::Alpha3, "Alpha3", SDL_SCANCODE_3},
    {Key::Alpha4, "Alpha4", SDL_SCANCODE_4},
    {Key::Alpha5, "Alpha5", SDL_SCANCODE_5},
    {Key::Alpha6, "Alpha6", SDL_SCANCODE_6},
    {Key::Alpha7, "Alpha7", SDL_SCANCODE_7},
    {Key::Alpha8, "Alpha8", SDL_SCANCODE_8},
    {Key::Alpha9, "Alpha9", SDL_SCANCODE_9},
    {Key::Space, "Space", SDL_SCANCODE_SPACE},
    {Key::Return, "Return", SDL_SCANCODE_RETURN},
    {Key::Escape, "Escape", SDL_SCANCODE_ESCAPE},
    {Key::Backspace, "Backspace", SDL_SCANCODE_BACKSPACE},
    {Key::Tab, "Tab", SDL_SCANCODE_TAB},
    {Key::Delete, "Delete", SDL_SCANCODE_DELETE},
    {Key::Insert, "Insert", SDL_SCANCODE_INSERT},
    {Key::Home, "Home", SDL_SCANCODE_HOME},
    {Key::End, "End", SDL_SCANCODE_END},
    {Key::PageUp, "PageUp", SDL_SCANCODE_PAGEUP},
    {Key::PageDown, "PageDown", SDL_SCANCODE_PAGEDOWN},
    {Key::UpArrow, "UpArrow", SDL_SCANCODE_UP},
    {Key::DownArrow, "DownArrow", SDL_SCANCODE_DOWN},
    {Key::LeftArrow, "LeftArrow", SDL_SCANCODE_LEFT},
    {Key::RightArrow, "RightArrow", SDL_SCANCODE_RIGHT},
    {Key::LeftShift, "LeftShift", SDL_SCANCODE_LSHIFT},
    {Key::RightShift, "RightShift", SDL_SCANCODE_RSHIFT},
    {Key::LeftControl, "LeftControl", SDL_SCANCODE_LCTRL},
    {Key::RightControl, "RightControl", SDL_SCANCODE_RCTRL},
    {Key::LeftAlt, "LeftAlt", SDL_SCANCODE_LALT},
    {Key::RightAlt, "RightAlt", SDL_SCANCODE_RALT},
    {Key::Minus, "Minus", SDL_SCANCODE_MINUS},
    {Key::Equals, "Equals", SDL_SCANCODE_EQUALS},
    {Key::LeftBracket, "LeftBracket", SDL_SCANCODE_LEFTBRACKET},
    {Key::RightBracket, "RightBracket", SDL_SCANCODE_RIGHTBRACKET},
    {Key::Semicolon, "Semicolon", SDL_SCANCODE_SEMICOLON},
    {Key::Quote, "Quote", SDL_SCANCODE_APOSTROPHE},
    {Key::Comma, "Comma", SDL_SCANCODE_COMMA},
    {Key::Period, "Period", SDL_SCANCODE_PERIOD},
    {Key::Slash, "Slash", SDL_SCANCODE_SLASH},
    {Key::Backslash, "Backslash", SDL_SCANCODE_BACKSLASH},
    {Key::BackQuote, "BackQuote", SDL_SCANCODE_GRAVE},
    {Key::F1, "F1", SDL_SCANCODE_F1},
    {Key::F2, "F2", SDL_SCANCODE_F2},
    {Key::F3, "F3", SDL_SCANCODE_F3},
    {Key::F4, "F4", SDL_SCANCODE_F4},
    {Key::F5, "F5", SDL_SCANCODE_F5},
    {Key::F6, "F6", SDL_SCANCODE_F6},
    {Key::F7, "F7", SDL_SCANCODE_F7},
    {Key::F8, "F8", SDL_SCANCODE_F8},
    {Key::F9, "F9", SDL_SCANCODE_F9},
    {Key::F10, "F10", SDL_SCANCODE_F10},
    {Key::F11, "F11", SDL_SCANCODE_F11},
    {Key::F12, "F12", SDL_SCANCODE_F12},
}};

// Also catches a missing row: the array has kKeyCount elements, and one without an initialiser is
// zeroed, so its key reads 0 and differs from its index. Swapping the rows of A and B fails as
// well, because row 1 would then hold key 2.
constexpr bool RowsInEnumOrder() {
  for (int i = 0; i < kKeyCount; ++i)
    if (static_cast<int>(kKeys[i].key) != i) return false;
  return true;
}
static_assert(RowsInEnumOrder(), "kKeys must list every key in enum order");

// Inverts kKeys into an array indexed by scancode, so a lookup costs one read instead of a scan.
// The static is filled on the first call and shared by later ones.
const std::array<Key, SDL_NUM_SCANCODES>& ScancodeTable() {
  static const auto table = [] {
    std::array<Key, SDL_NUM_SCANCODES> t{};
    // Scancodes that no row mentions keep this value, which is how an unmapped key comes out as
    // Key::None.
    t.fill(Key::None);
    // If two rows shared a scancode, the later row would win.
    for (const KeyInfo& k : kKeys)
      if (k.key != Key::None) t[k.scancode] = k.key;
    return t;
  }();
  return table;
}

} // namespace

// Key::None yields "None", while a value outside 0..kKeyCount-1 yields an empty view instead of
// reading past the table.
std::string_view KeyName(Key key) {
  const int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCount ? kKeys[i].name : std::string_view{};
}

// The match is exact and case-sensitive: "Space" finds Key::Space, "space" finds nothing. "None"
// is a valid name and returns Key::None, so callers must tell that apart from nullopt.
std::optional<Key> KeyFromName(std::string_view name) {
  for (const KeyInfo& k : kKeys)
    if (k.name == name) return k.key;
  return std::nullopt;
}

Key KeyFromScancode(int scancode) {
  // Keeps the index inside the table, which has SDL_NUM_SCANCODES entries. Out-of-range codes and
  // unmapped ones give the same answer.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return Key::None;
  return ScancodeTable()[scancode];
}

} // namespace tq
