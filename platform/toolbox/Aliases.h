// Aliases: a handle that names a file so that it can be found again. On
// this platform an alias record holds the file's absolute path:
//
//   offset  size  field
//        0     4  'APth', big-endian
//        4     2  path length n, big-endian
//        6     n  the path's bytes (no terminator)
//
// The handle's bytes are the record, so an alias is stored (in a resource)
// and read back as it stands. An alias whose record is damaged, or whose
// file no longer exists, does not resolve.
#pragma once

#include "platform/toolbox/MacTypes.h"

using AliasHandle = Handle;

// A new alias of the file (which need not exist yet); paramErr for a path
// too long for the record.
OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias);
// The file the alias names; fnfErr when the file does not exist, paramErr
// for a nil or damaged alias. `wasChanged` is always false here.
OSErr ResolveAlias(const FSSpec* fromFile, AliasHandle alias, FSSpec* target, bool* wasChanged);
// The path the alias records, without asking whether the file exists;
// paramErr for a nil or damaged alias.
OSErr GetAliasPath(AliasHandle alias, std::string* path);
