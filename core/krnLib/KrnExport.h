// Visibility of Kestrix's symbols. The library is built with hidden
// visibility; only the classes other native modules of the desktop
// application use (the string, the list instances, the pair and the hash
// table, and the assertion report) and the Java entry points are exported.
#pragma once

#define KRN_EXPORT __attribute__((visibility("default")))
