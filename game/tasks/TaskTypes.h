#pragma once

/// Registers the workshop job components with the type registry; start-up, once.
void RegisterTaskTypes();
