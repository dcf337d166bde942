// The version: what the library says, what its header says, and what the
// build (project()) says must be one.

#include <gtest/gtest.h>
#include <t3dconv/t3dconv.h>

#include <string>

namespace {

TEST(VersionTest, LibraryHeaderAndProjectAgree) {
  EXPECT_STREQ(t3dconv::LibraryVersion(), T3DCONV_VERSION_STRING);
  EXPECT_STREQ(t3dconv::LibraryVersion(), T3DCONV_VERSION);
  EXPECT_EQ(std::to_string(T3DCONV_VERSION_MAJOR) + "." + std::to_string(T3DCONV_VERSION_MINOR) + "." +
                std::to_string(T3DCONV_VERSION_PATCH),
            T3DCONV_VERSION_STRING);
}

}  // namespace
