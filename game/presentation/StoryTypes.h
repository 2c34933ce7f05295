#pragma once

/// Registers the dialogue and cutscene components and records. Called once by RegisterGameTypes.
void RegisterStoryTypes();
