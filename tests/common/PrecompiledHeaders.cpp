// The unit that compiles the test binaries' precompiled headers; it has no code of its own.
