// Module audio.
