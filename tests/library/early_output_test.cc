// Writing a map while it is converted gives the file, and the errors, that
// writing it after the conversion gives.

#include "library/early_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/fake_file_system.h"
#include "library/file_converter.h"
#include "scratch_dir.h"

namespace t3d {
namespace {

// Every map, however small, hands on its lines as soon as it can.
Tuning EveryMapHandsOn() {
  Tuning tuning;
  tuning.thread_min_bytes = 0;
  tuning.hand_on_lines = 1;
  tuning.linked_copy_share = 1;
  tuning.lightning_line_share = 1;
  return tuning;
}

using testing::FakeFileSystem;
using testing::OutputFaults;

struct Written {
  std::string error;
  std::string output;
  std::vector<std::string> log;
};

Written Convert(const std::string& map, bool early, const OutputFaults& faults) {
  FakeFileSystem files;
  files.files["m.t3d"] = map;
  files.faults = faults;
  Written written;
  {
    FileConverter converter(files, {}, EveryMapHandsOn());
    try {
      converter.processFile("m.t3d");
      if (early) converter.StartWritingEarly("m-Unreal.t3d");
      converter.parseT3D();
      converter.outputFile("m.t3d");
    } catch (const ConversionError& error) {
      written.error = error.what();
    }
  }
  auto output = files.files.find("m-Unreal.t3d");
  written.output = output == files.files.end() ? "(none)" : output->second;
  written.log = files.log;
  EXPECT_EQ(files.open_temporaries, 0u);
  return written;
}

std::string Lamps(size_t count) {
  std::string map = "Begin Map\n";
  for (size_t n = 0; n < count; ++n) {
    map += "Begin Actor Class=BoxyLamp Name=BoxyLamp" + std::to_string(n) +
           "\n    DrawScale=0.5\n    Rotation=(Yaw=16384)\nEnd Actor\n";
  }
  return map + "End Map\n";
}

// The ambient sound that the random lightning below links to stands above
// it, among the lines handed on by then.
const std::string kLinkedSound =
    "Begin Map\n"
    "Begin Actor Class=Lightning Name=Lightning0\n    LightTag=Storm\n    Tag=Rumble\nEnd Actor\n"
    "Begin Actor Class=BoxyLamp Name=BoxyLamp0\n    DrawScale=0.5\nEnd Actor\n"
    "Begin Actor Class=RandomLightning Name=R0\n    Event=Rumble\n    MaxLightningTime=9.5\nEnd Actor\n"
    "End Map\n";

TEST(EarlyOutput, WritesWhatWritingAfterWrites) {
  struct Map {
    const char* name;
    std::string text;
  } maps[] = {
      {"lamps", Lamps(40)},
      // More new lines than the line buffer first has room for: its slots
      // grow while the thread writes lines from them.
      {"many lamps", Lamps(3000)},
      {"linked sound", kLinkedSound},
      {"error halfway", Lamps(20) + "Begin Actor Class=BoxyLamp Name=Bad\n    DrawScale=1.2.3\nEnd Actor\n"},
  };
  OutputFaults short_writes;
  short_writes.most_per_write = 7;
  OutputFaults full_disk;
  full_disk.space = 100;
  OutputFaults failed_sync;
  failed_sync.sync = "Input/output error";
  OutputFaults no_temporary;
  no_temporary.create = "Permission denied";
  const OutputFaults faults[] = {{}, short_writes, full_disk, failed_sync, no_temporary};
  for (const Map& map : maps) {
    for (size_t f = 0; f < std::size(faults); ++f) {
      const Written early = Convert(map.text, true, faults[f]);
      const Written after = Convert(map.text, false, faults[f]);
      const std::string what = std::string(map.name) + ", faults " + std::to_string(f);
      EXPECT_EQ(early.error, after.error) << what;
      EXPECT_EQ(early.output, after.output) << what;
    }
  }
}

// The lamps are written while they are converted, in one file. So is the
// linked sound, with its link made before it is written, although the
// random lightning that links it comes after it: nothing is written twice.
// Where a block left open above the lightning could change what it
// records, nothing is written before the links are made.
TEST(EarlyOutput, WritesEachLineOnce) {
  const auto count = [](const Written& written, const std::string& entry) {
    return std::count(written.log.begin(), written.log.end(), entry);
  };
  const std::string open_above =
      "Begin Map\nBegin Actor Class=BoxyLamp Name=BoxyLamp9\n    DrawScale=0.5\n" + kLinkedSound.substr(10);
  for (const std::string& map : {Lamps(40), kLinkedSound, open_above}) {
    const Written written = Convert(map, true, {});
    EXPECT_EQ(count(written, "create m-Unreal.t3d"), 1) << map;
    EXPECT_EQ(count(written, "discard"), 0) << map;
    EXPECT_EQ(written.output, Convert(map, false, {}).output) << map;
  }
  EXPECT_NE(Convert(kLinkedSound, true, {}).output.find("maxReCheckTime=9.5"), std::string::npos);
}

// On the system's own files: the file written while converting is the
// converted map, and no temporary file is left beside it.
TEST(EarlyOutput, WritesTheConvertedMapOnTheSystemsFiles) {
  testing::ScratchDir dir;
  const std::string map = Lamps(500);
  dir.Write("m.t3d", map);
  Converter in_memory{MessageSink()};
  in_memory.LoadText(map);
  in_memory.parseT3D();
  FileConverter converter(SystemFileSystem(), {}, EveryMapHandsOn());
  ASSERT_TRUE(converter.processFile(dir / "m.t3d"));
  converter.StartWritingEarly(dir / "m-Unreal.t3d");
  converter.parseT3D();
  converter.outputFile(dir / "m.t3d");
  EXPECT_EQ(dir.Read("m-Unreal.t3d"), in_memory.OutputText());
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"m-Unreal.t3d", "m.t3d"}));
}

}  // namespace
}  // namespace t3d
