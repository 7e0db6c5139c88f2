/*
 * Makes alias records from real files in a scratch folder and resolves them again, both while the
 * file exists and after it is deleted. Records built by hand, with a wrong length or too few
 * bytes, must be refused before a path is taken from them.
 */
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

TEST(Aliases, RecordTheAbsolutePathAndResolveWhileTheFileExists) {
  TempDir dir;
  const std::string path = dir.File("archive.pcr");
  std::ofstream(path) << "x";
  const FSSpec spec = MakeFSSpec(path);
  AliasHandle alias = nullptr;
  ASSERT_EQ(NewAlias(nullptr, &spec, &alias), noErr);
  const auto* p = reinterpret_cast<const uint8_t*>(*alias);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 4), "APth");
  // Six bytes come before the path: the four-byte tag and a two-byte length, high byte first.
  EXPECT_EQ(GetHandleSize(alias), Size(6 + path.size()));
  EXPECT_EQ((p[4] << 8) | p[5], int(path.size()));
  FSSpec back;
  // Starts true so that the false checked below must have been written by the call.
  bool changed = true;
  ASSERT_EQ(ResolveAlias(nullptr, alias, &back, &changed), noErr);
  EXPECT_EQ(back.path, path);
  EXPECT_FALSE(changed);
  FSSpec gone = spec;
  ASSERT_EQ(FSpDelete(&gone), noErr);
  EXPECT_EQ(ResolveAlias(nullptr, alias, &back, nullptr), fnfErr);
  DisposeHandle(alias);
}

TEST(Aliases, ADamagedRecordDoesNotResolve) {
  FSSpec back;
  EXPECT_EQ(ResolveAlias(nullptr, nullptr, &back, nullptr), paramErr);
  Handle h = NewHandle(8);
  std::memcpy(*h, "APth\0\x09xy", 8);  // length says 9, record holds 2
  EXPECT_EQ(ResolveAlias(nullptr, h, &back, nullptr), paramErr);
  DisposeHandle(h);
  h = NewHandle(3);
  EXPECT_EQ(ResolveAlias(nullptr, h, &back, nullptr), paramErr);
  DisposeHandle(h);
}
