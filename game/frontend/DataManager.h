#pragma once
// Keeps the save record for the whole run: the one DataManager loads "Gearloft.Data" when it is
// created (writing a default record the first time), survives scene loads, and writes the
// record back whenever it saves.
//
// Put it on a root object of its own: it moves that object into the persistent scene, and a
// later copy (the same scene loaded again) destroys its whole object at creation, leaving the
// first instance and its Data as they were.
//
// A damaged save file is never overwritten: it is renamed aside ("Gearloft.Data.damaged-<UTC
// time>"), an error names both paths, and a new record is saved. A file that cannot be read at
// all (permissions) stays where it is, an error says so, and nothing is saved for the run.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/core/WorldSlot.h"
#include "game/frontend/GameData.h"

#include <string>

namespace tq {
class Text;
}

namespace tq {
class TypeRegistry;
} // namespace tq

class DataManager : public tq::Behaviour {
public:
  /// Registers the type with its fields and operations; start-up, once.
  static void Reflect(tq::TypeRegistry& registry);

  /// The current record; mirrors the file after Initialized, Load, SetCoins and SaveAndLoad.
  GameData Data;

  /// The registered instance; when none is registered, the first DataManager of the running
  /// scenes is registered and returned (nullptr when there is none). Valid for the call only.
  static DataManager* Instance();

  /// Creation step: registers the first instance and loads or creates the save file; any later
  /// instance destroys its own object instead. Called from Awake; calling it again does nothing.
  void Initialized();
  /// Adds `coins` (may be negative; the sum saturates at the Int32 range) to the saved coins,
  /// shows the new balance on `label` when one is given, then saves and reloads. Game code.
  void SetCoins(int coins, tq::Text* label = nullptr);
  /// The saved coin count (0 when the record has no player data).
  int GetCoins() const;
  /// Writes Data to the file; logs an error when it cannot. Scene-bindable.
  void Save();
  /// Replaces Data with the record in the file. A missing file logs "No File Found" and keeps
  /// Data; a damaged one is set aside and Data is written in its place. Scene-bindable.
  void Load();
  /// Save() then Load(); when the save fails Data is kept as it is. Scene-bindable.
  void SaveAndLoad();

  void Awake() override { Initialized(); }

private:
  bool WriteData();
  // Moves the damaged file aside; false (and saving blocked) when it cannot be moved.
  bool SetAside(const std::string& reason);
  // Leaves a file that cannot be read at all where it is and blocks saving for the run.
  void KeepUnreadable(const std::string& reason);

  static inline const WorldSlot<DataManager> s_instance; // one keeper per world
  bool m_initialized = false;
  bool m_saveBlocked = false; // an unreadable file, or a damaged one that could not be moved aside, stays untouched
};
