/*
 * Logs text behind a prefix with nothing put between them, so any separating space must be part of
 * Prefix.
 */
#include "game/demo/LogMessage.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

void LogMessage::Write(const std::string& text) { tq::Log::Info("{}{}", Prefix, text); }

void LogMessage::Reflect(tq::TypeRegistry& r) {
  r.Register<LogMessage, tq::Behaviour>("LogMessage")
      .Field("Prefix", &LogMessage::Prefix)
      .Op("Write", &LogMessage::Write);
}
