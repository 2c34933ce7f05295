/*
 * Forwards preference calls to the store that the running world holds, looking it up afresh on
 * each call so that no pointer outlives a change of world or store. Reads use TheStore() and fall
 * back quietly. Writes, deletes and Save go through StoreForWrite(), which logs a dropped call at
 * most once until SetStore() re-arms the warning. That flag lives in the world, not in a static.
 */
#include "engine/io/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/PreferenceStore.h"

namespace tq {
namespace {
struct Warned {
  bool noStore = false;
};

PreferenceStore* TheStore() { return World::RunningService<PreferenceStore>(); }

// Returns the store for a write, warning once per world and detached period when there is none.
PreferenceStore* StoreForWrite(std::string_view operation, std::string_view key) {
  PreferenceStore* store = TheStore();
  World* world = World::TryRunning();
  // Without a running world there is nowhere to keep the flag, so each dropped write warns.
  if (!store && (!world || !world->Ensure<Warned>().noStore)) {
    if (world) world->Ensure<Warned>().noStore = true;
    // DeleteAll and Save pass an empty key and are logged as "DeleteAll()"; a keyed call reads
    // SetInt("coins").
    const std::string argument = key.empty() ? std::string() : fmt::format("\"{}\"", key);
    Log::Warning("PlayerPrefs.{}({}) ignored: no preference store is installed (later writes are dropped silently)",
                 operation, argument);
  }
  return store;
}
} // namespace

void PlayerPrefs::SetStore(PreferenceStore* store) {
  World& world = World::Running();
  if (store)
    world.Provide<PreferenceStore>(*store);
  else
    world.Withdraw<PreferenceStore>();
  // Re-arms the warning, so writes dropped after a later detach are reported again.
  world.Ensure<Warned>().noStore = false;
}

PreferenceStore* PlayerPrefs::Store() { return TheStore(); }

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t fallback) {
  return TheStore() ? TheStore()->GetInt(key, fallback) : fallback;
}

float PlayerPrefs::GetFloat(std::string_view key, float fallback) {
  return TheStore() ? TheStore()->GetFloat(key, fallback) : fallback;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) {
  return TheStore() ? TheStore()->GetString(key, fallback) : std::string(fallback);
}

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
  if (PreferenceStore* s = StoreForWrite("SetInt", key)) s->SetInt(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  if (PreferenceStore* s = StoreForWrite("SetFloat", key)) s->SetFloat(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  if (PreferenceStore* s = StoreForWrite("SetString", key)) s->SetString(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  const PreferenceStore* store = TheStore();
  return store && store->HasKey(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  if (PreferenceStore* s = StoreForWrite("DeleteKey", key)) s->DeleteKey(key);
}

void PlayerPrefs::DeleteAll() {
  if (PreferenceStore* s = StoreForWrite("DeleteAll", {})) s->DeleteAll();
}

void PlayerPrefs::Save() {
  // The result of Flush() is not passed on; the store logs its own write failures.
  if (PreferenceStore* s = StoreForWrite("Save", {})) s->Flush();
}

} // namespace tq
