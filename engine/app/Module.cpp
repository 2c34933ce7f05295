// Module app.
