#pragma once
// The level's cutscenes, by their index into TimelineManager::Custscens.

enum class Cutscene { Level1 = 0 };
