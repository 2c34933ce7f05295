/*
 * Connects the Template type with its content loader in Resources.
 */
#include "engine/io/IoTypes.h"

#include "engine/io/Resources.h"
#include "engine/io/Template.h"

namespace tq {

void RegisterIoTypes() { Resources::RegisterLoader<Template>(&Template::LoadFromContent); }

} // namespace tq
