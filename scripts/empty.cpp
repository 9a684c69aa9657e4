// Keeps a library non-empty while its first sources are on their way.
