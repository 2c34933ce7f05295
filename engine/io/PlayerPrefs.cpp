#include "engine/io/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/io/PreferenceStore.h"

namespace tq {
namespace {
PreferenceStore* g_store = nullptr;
bool g_warnedNoStore = false;

// Returns the store for a write, warning once per detached period when there is none.
PreferenceStore* StoreForWrite(std::string_view operation, std::string_view key) {
  if (!g_store && !g_warnedNoStore) {
    g_warnedNoStore = true;
    const std::string argument = key.empty() ? std::string() : fmt::format("\"{}\"", key);
    Log::Warning("PlayerPrefs.{}({}) ignored: no preference store is installed (later writes are dropped silently)",
                 operation, argument);
  }
  return g_store;
}
} // namespace

void PlayerPrefs::SetStore(PreferenceStore* store) {
  g_store = store;
  g_warnedNoStore = false;
}

PreferenceStore* PlayerPrefs::Store() { return g_store; }

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t fallback) {
  return g_store ? g_store->GetInt(key, fallback) : fallback;
}

float PlayerPrefs::GetFloat(std::string_view key, float fallback) {
  return g_store ? g_store->GetFloat(key, fallback) : fallback;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) {
  return g_store ? g_store->GetString(key, fallback) : std::string(fallback);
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

bool PlayerPrefs::HasKey(std::string_view key) { return g_store && g_store->HasKey(key); }

void PlayerPrefs::DeleteKey(std::string_view key) {
  if (PreferenceStore* s = StoreForWrite("DeleteKey", key)) s->DeleteKey(key);
}

void PlayerPrefs::DeleteAll() {
  if (PreferenceStore* s = StoreForWrite("DeleteAll", {})) s->DeleteAll();
}

void PlayerPrefs::Save() {
  if (PreferenceStore* s = StoreForWrite("Save", {})) s->Flush();
}

} // namespace tq
