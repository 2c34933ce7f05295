#pragma once
// Registration of the front-end component types and the save-file command of the program.

#include "engine/app/CommandLine.h"

/// Registers DataManager (and the other front-end components) with the type registry. Start-up.
void RegisterFrontendTypes();
/// --print-save: prints the save record of the data folder as JSON on standard output and
/// returns 0; 1 with an error on standard error when there is no save file or it cannot be
/// read. Touches no file.
int PrintSave(const tq::AppOptions& options);
/// The --print-save command for GameCommands().
tq::AppCommand PrintSaveCommand();
