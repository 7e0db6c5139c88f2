// The source that carries the test framework's precompiled headers, which
// every test program reuses.
