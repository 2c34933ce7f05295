#include "game/demo/LogMessage.h"

#include "engine/core/Log.h"

void LogMessage::Write(const std::string& text) { tq::Log::Info("{}{}", Prefix, text); }
