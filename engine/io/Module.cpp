// Module io.
