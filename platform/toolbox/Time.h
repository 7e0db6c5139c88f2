// Time services: TickCount (1/60 s) from an injectable clock and the
// calendar clock in seconds since 1 January 1904, local time.
#pragma once

#include <cstdint>
#include <functional>

uint32_t TickCount();
void GetDateTime(uint32_t* secs);

// Replaces the tick source (tests use a fake clock); an empty function
// restores the real one.
void SetTickSource(std::function<uint32_t()> source);
