// Converting a map file when its output fails on the way: a full disk,
// short writes, a failed flush or rename. The output appears whole or not
// at all, the failure is reported, and no temporary file stays.

#include "library/atomic_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "library/fake_file_system.h"
#include "library/file_conversion.h"

namespace t3d {
namespace {

using testing::FakeFileSystem;
using testing::OutputFaults;

// A map of some size, so that its output goes out in several pieces.
std::string SampleMap() {
  std::string map = "Begin Map\r\n";
  for (int i = 0; i < 2000; ++i) {
    map += "Begin Actor Class=RainCyd Name=RainCyd" + std::to_string(i) + "\r\nEnd Actor\r\n";
    map += "Begin Polygon Flags=8208 Texture=Wall" + std::to_string(i) + "\r\nEnd Polygon\r\n";
  }
  return map + "End Map\r\n";
}

struct FaultCase {
  const char* name;
  std::function<void(OutputFaults&)> set_faults;
  std::string error;  // empty: the map converts
};

TEST(AtomicOutput, FaultsLeaveTheOldOutputOrTheWholeNewOne) {
  const std::string map = SampleMap();
  const std::string converted = t3dconv::ConvertMap(map).output;
  ASSERT_GT(converted.size(), 100000u);
  const FaultCase cases[] = {
      {"no fault", [](OutputFaults&) {}, ""},
      {"one byte per write", [](OutputFaults& f) { f.most_per_write = 1; }, ""},
      {"short writes across pieces", [](OutputFaults& f) { f.most_per_write = 4093; }, ""},
      {"disk full at once", [](OutputFaults& f) { f.space = 0; }, "No space left on device"},
      {"disk full midway",
       [](OutputFaults& f) {
         f.most_per_write = 1000;
         f.space = 50000;
       },
       "No space left on device"},
      {"no temporary file", [](OutputFaults& f) { f.create = "Permission denied"; }, "Permission denied"},
      {"failed flush", [](OutputFaults& f) { f.sync = "Input/output error"; }, "Input/output error"},
      {"failed rename", [](OutputFaults& f) { f.replace = "Device or resource busy"; },
       "Device or resource busy"},
  };
  for (const FaultCase& c : cases) {
    FakeFileSystem files;
    files.files["m.t3d"] = map;
    files.files["m-Unreal.t3d"] = "old output\n";
    c.set_faults(files.faults);
    t3dconv::Result result = ConvertFile(files, "m.t3d", {});
    EXPECT_EQ(files.open_temporaries, 0u) << c.name;
    if (c.error.empty()) {
      EXPECT_EQ(result.outcome(), t3dconv::Outcome::kConverted) << c.name << ": " << result.error;
      EXPECT_EQ(files.files["m-Unreal.t3d"], converted) << c.name;
    } else {
      EXPECT_EQ(result.outcome(), t3dconv::Outcome::kFailed) << c.name;
      EXPECT_EQ(result.error, "cannot write m-Unreal.t3d: " + c.error) << c.name;
      EXPECT_EQ(files.files["m-Unreal.t3d"], "old output\n") << c.name;
    }
  }
}

// The output reaches the disk before it takes the old one's place, so that
// a power loss leaves one map or the other, never an empty file.
TEST(AtomicOutput, FlushesBeforeTheRenameAndOnlyThen) {
  FakeFileSystem files;
  files.files["m.t3d"] = "Begin Map\nEnd Map\n";
  ASSERT_EQ(ConvertFile(files, "m.t3d", {}).outcome(), t3dconv::Outcome::kConverted);
  const std::vector<std::string> want = {"create m-Unreal.t3d", "write 18", "sync", "replace m-Unreal.t3d"};
  EXPECT_EQ(files.log, want);
}

// A failed write stops the writing at once: nothing is flushed or renamed.
TEST(AtomicOutput, NothingAfterAFailedWrite) {
  FakeFileSystem files;
  files.files["m.t3d"] = "Begin Map\nEnd Map\n";
  files.faults.space = 0;
  ConvertFile(files, "m.t3d", {});
  EXPECT_EQ(std::count(files.log.begin(), files.log.end(), "sync"), 0);
  EXPECT_EQ(files.log.back(), "discard");
}

}  // namespace
}  // namespace t3d
