#pragma once
// Keeps the screen from sleeping (the screen saver and display blanking) while the game asks for
// it. The world holds one as a service.

namespace tq {

class Component;

class KeepAwake {
public:
  /// The service of the world `component` runs in; nullptr when it has none.
  static KeepAwake* Of(const Component& component);
  /// Never sleep (true) or let the system decide (false). Main thread.
  void SetNeverSleep(bool neverSleep);
  bool NeverSleep() const { return m_neverSleep; }

private:
  bool m_neverSleep = false;
};

} // namespace tq
