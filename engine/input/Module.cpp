// Module input.
