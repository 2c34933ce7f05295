// Module ui.
