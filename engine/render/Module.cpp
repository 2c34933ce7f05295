// Module render.
