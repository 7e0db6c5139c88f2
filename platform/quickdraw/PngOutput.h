// Pixels written as PNG files (8-bit RGB, no alpha) for inspection: any
// port's or offscreen world's pixel map, or a screen's.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <cstdio>
#include <string>

// Writes the whole pixel map; ioErr when the file cannot be written.
OSErr WritePixMapPNG(const PixMap& pm, const std::string& path);
// The same into a file open for writing (flushed, left open).
OSErr WritePixMapPNG(const PixMap& pm, std::FILE* file);
