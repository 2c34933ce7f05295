#pragma once
// Keyboard keys by physical position (a US layout names them), so WASD stays under the left hand
// on any layout.

#include <optional>
#include <string_view>

namespace tq {

enum class Key {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Semicolon,
  Quote,
  Comma,
  Period,
  Slash,
  Backslash,
  BackQuote,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count ///< number of keys, not a key
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

/// The key's name as scripts and scene files write it ("Space", "W", "LeftShift", "Alpha1").
std::string_view KeyName(Key key);
/// The key called `name` (exact, case-sensitive), or nullopt.
std::optional<Key> KeyFromName(std::string_view name);
/// The key at an SDL scancode (Key::None for keys the game does not know). Input module only.
Key KeyFromScancode(int scancode);

} // namespace tq
