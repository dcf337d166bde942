#include "library/long_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace t3d {
namespace {

TEST(ExtendedLengthPath, PrefixesDrivesAndShares) {
  const struct {
    const char* full_path;
    const char* want;
  } cases[] = {
      {"C:\\maps\\e1.t3d", "\\\\?\\C:\\maps\\e1.t3d"},
      {"z:\\", "\\\\?\\z:\\"},
      {"\\\\server\\share\\maps\\e1.t3d", "\\\\?\\UNC\\server\\share\\maps\\e1.t3d"},
      // In the form already, or a device: as it is.
      {"\\\\?\\C:\\maps\\e1.t3d", "\\\\?\\C:\\maps\\e1.t3d"},
      {"\\\\?\\UNC\\server\\share\\e1.t3d", "\\\\?\\UNC\\server\\share\\e1.t3d"},
      {"\\\\.\\COM1", "\\\\.\\COM1"},
      // Not absolute: the form cannot hold it, and it goes as typed.
      {"maps\\e1.t3d", "maps\\e1.t3d"},
      {"C:e1.t3d", "C:e1.t3d"},
      {"\\maps\\e1.t3d", "\\maps\\e1.t3d"},
      {"\\\\\\e1.t3d", "\\\\\\e1.t3d"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedLengthPath(std::string_view(c.full_path)), c.want) << c.full_path;
    const std::string full = c.full_path;
    const std::wstring wide(full.begin(), full.end());
    const std::string want = c.want;
    EXPECT_EQ(ExtendedLengthPath(std::wstring_view(wide)), std::wstring(want.begin(), want.end()))
        << c.full_path;
  }
}

}  // namespace
}  // namespace t3d
