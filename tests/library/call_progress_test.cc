// Progress as numbers, and the ways a conversion is stopped: a reply of
// stop, a cancel flag set on another thread, a callback that throws. Every
// way ends the call cleanly: the library's threads joined, no file written,
// no temporary file left. Built with ThreadSanitizer (scripts/check), the
// cancel from another thread also shows that the flag is all they share.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "converter/large_map.h"
#include "scratch_dir.h"
#include "t3dconv/t3dconv.h"
#include "test_support.h"

namespace {

using t3d::testing::ScratchDir;
using t3dconv::Phase;

// Lamps with plain lines between them, of at least `bytes`, and a light
// linked to the lightning at the top: few enough lightning actors that a
// large map is written while it is converted.
std::string MapOf(size_t bytes) {
  std::string map = "Begin Map\nBegin Actor Class=Lightning Name=Lightning0\n    LightTag=T\nEnd Actor\n";
  map += "Begin Actor Class=Light Name=Light0\n    Tag=T\nEnd Actor\n";
  for (int i = 0; map.size() < bytes; ++i) {
    map +=
        "Begin Actor Class=BoxyLamp Name=BoxyLamp" + std::to_string(i) + "\n    DrawScale=1.5\nEnd Actor\n";
    for (int k = 0; k < 20; ++k) map += "        Vertex   +00128.000000,+00128.000000,+00000.000000\n";
  }
  return map + "End Map\n";
}

struct Report {
  Phase phase;
  int percent;
  bool operator==(const Report&) const = default;
};

// The phases in order, each from 0 to 100 and never falling, and the map
// named in every report.
void ExpectPhases(const std::vector<Report>& reports, const std::vector<Phase>& phases) {
  std::vector<Phase> seen;
  for (size_t i = 0; i < reports.size(); ++i) {
    const bool begins = i == 0 || reports[i - 1].phase != reports[i].phase;
    if (begins) {
      seen.push_back(reports[i].phase);
      EXPECT_EQ(reports[i].percent, 0) << "report " << i;
    } else {
      EXPECT_GT(reports[i].percent, reports[i - 1].percent) << "report " << i;
    }
    const bool ends = i + 1 == reports.size() || reports[i + 1].phase != reports[i].phase;
    if (ends) {
      EXPECT_EQ(reports[i].percent, 100) << "report " << i;
    }
  }
  EXPECT_EQ(seen, phases);
}

TEST(ProgressReports, EachPhaseRisesFromZeroToAHundred) {
  ScratchDir dir;
  dir.Write("e1.t3d", MapOf(200'000));
  std::vector<Report> reports;
  std::vector<std::string> maps;
  t3dconv::FileOptions options;
  options.progress = [&](const t3dconv::ProgressReport& report) {
    reports.push_back({report.phase, report.percent});
    maps.emplace_back(report.map);
    return t3dconv::ProgressReply::kContinue;
  };
  ASSERT_TRUE(t3dconv::ConvertFile(dir / "e1.t3d", options).ok());
  ExpectPhases(reports, {Phase::kReading, Phase::kConverting, Phase::kLinking, Phase::kWriting});
  // Every whole percent of the pass is told: a map of thousands of lines.
  EXPECT_GT(reports.size(), 150u);
  EXPECT_EQ(maps, std::vector<std::string>(maps.size(), dir / "e1.t3d"));

  // In memory, a map without lightning: no links to make, and no name.
  reports.clear();
  maps.clear();
  ASSERT_TRUE(t3dconv::ConvertMap("Begin Actor Class=RainCyd Name=R\nEnd Actor\n", options).ok());
  ExpectPhases(reports, {Phase::kReading, Phase::kConverting, Phase::kWriting});
  EXPECT_EQ(maps, std::vector<std::string>(maps.size(), ""));

  // A dry run writes nothing: no writing phase.
  reports.clear();
  options.dryRun = true;
  ASSERT_TRUE(t3dconv::ConvertFile(dir / "e1.t3d", options).ok());
  ExpectPhases(reports, {Phase::kReading, Phase::kConverting, Phase::kLinking});
}

// A stop at any report ends the conversion there: the result says
// cancelled, the messages end with that report, and no file is left, an
// older output keeping its content.
TEST(Cancel, AStopAtAnyReportLeavesNoFile) {
  ScratchDir dir;
  const std::string map = MapOf(100'000);
  dir.Write("e1.t3d", map);
  dir.Write("e1-Unreal.t3d", "older output\n");
  size_t reports = 0;
  t3dconv::FileOptions counting;
  counting.progress = [&](const t3dconv::ProgressReport&) {
    ++reports;
    return t3dconv::ProgressReply::kContinue;
  };
  ASSERT_TRUE(t3dconv::ConvertFile(dir / "e1.t3d", counting).ok());
  const size_t all = reports;
  dir.Write("e1-Unreal.t3d", "older output\n");
  for (size_t stop_at = 1; stop_at <= all; stop_at += std::max<size_t>(1, all / 40)) {
    size_t seen = 0;
    t3dconv::FileOptions options;
    options.progress = [&](const t3dconv::ProgressReport&) {
      return ++seen == stop_at ? t3dconv::ProgressReply::kStop : t3dconv::ProgressReply::kContinue;
    };
    const t3dconv::Result result = t3dconv::ConvertFile(dir / "e1.t3d", options);
    EXPECT_EQ(result.errorKind, t3dconv::ErrorKind::kCancelled) << "stopped at report " << stop_at;
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_EQ(seen, stop_at);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"e1-Unreal.t3d", "e1.t3d"})) << stop_at;
    EXPECT_EQ(dir.Read("e1-Unreal.t3d"), "older output\n") << stop_at;
  }
  // The last report is the writing's 100 %, before the output is replaced.
  size_t seen = 0;
  t3dconv::MapOptions in_memory;
  in_memory.progress = [&](const t3dconv::ProgressReport& report) {
    ++seen;
    return report.phase == Phase::kWriting && report.percent == 100 ? t3dconv::ProgressReply::kStop
                                                                    : t3dconv::ProgressReply::kContinue;
  };
  const t3dconv::Result stopped = t3dconv::ConvertMap(map, in_memory);
  EXPECT_EQ(stopped.errorKind, t3dconv::ErrorKind::kCancelled);
  EXPECT_EQ(stopped.output, "");
}

// Another thread sets the flag while a large map (read in halves, its tag
// marks found and its output written beside the pass) is converted: the
// call ends at its next look, its threads joined, nothing left behind.
TEST(Cancel, FromAnotherThread) {
  ScratchDir dir;
  const std::string map = MapOf(size_t{33} << 20);
  dir.Write("large.t3d", map);
  for (const bool file : {true, false}) {
    std::atomic<bool> cancel{false};
    std::promise<void> converting;
    std::promise<void> cancelled;
    bool told = false;
    t3dconv::FileOptions options;
    options.cancel = &cancel;
    options.progress = [&](const t3dconv::ProgressReport& report) {
      // Halfway through the pass, wait for the other thread to cancel.
      if (!told && report.phase == Phase::kConverting && report.percent >= 50) {
        told = true;
        converting.set_value();
        cancelled.get_future().wait();
      }
      return t3dconv::ProgressReply::kContinue;
    };
    const size_t threads_before = t3d::ThreadsStarted();
    std::thread canceller([&] {
      converting.get_future().wait();
      cancel.store(true);
      cancelled.set_value();
    });
    const t3dconv::Result result =
        file ? t3dconv::ConvertFile(dir / "large.t3d", options) : t3dconv::ConvertMap(map, options);
    canceller.join();
    EXPECT_TRUE(told);
    // The read in halves, the tag marks, the early writer: cancelled with
    // them at work.
    EXPECT_GE(t3d::ThreadsStarted(), threads_before + (file ? 3 : 1));
    EXPECT_EQ(result.errorKind, t3dconv::ErrorKind::kCancelled) << result.error;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"large.t3d"});
  }
}

// A large map is written while it is converted: a stop at the writing's
// end still comes before its output replaces the older one.
TEST(Cancel, ALargeMapWrittenEarlyStopsBeforeItsOutputIsReplaced) {
  ScratchDir dir;
  dir.Write("large.t3d", MapOf(size_t{33} << 20));
  dir.Write("large-Unreal.t3d", "older output\n");
  t3dconv::FileOptions options;
  options.progress = [&](const t3dconv::ProgressReport& report) {
    return report.phase == Phase::kWriting && report.percent == 100 ? t3dconv::ProgressReply::kStop
                                                                    : t3dconv::ProgressReply::kContinue;
  };
  const size_t threads_before = t3d::ThreadsStarted();
  const t3dconv::Result result = t3dconv::ConvertFile(dir / "large.t3d", options);
  EXPECT_GE(t3d::ThreadsStarted(), threads_before + 3) << "the read, the tag marks, the early writer";
  EXPECT_EQ(result.errorKind, t3dconv::ErrorKind::kCancelled);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"large-Unreal.t3d", "large.t3d"}));
  EXPECT_EQ(dir.Read("large-Unreal.t3d"), "older output\n");
}

// A callback that throws ends the call as a cancel does, and its exception
// comes out of the call as it was thrown.
TEST(Cancel, ACallbackThatThrowsLeavesNoFile) {
  ScratchDir dir;
  dir.Write("e1.t3d", MapOf(100'000));
  t3dconv::FileOptions options;
  options.progress = [](const t3dconv::ProgressReport& report) {
    if (report.phase == Phase::kWriting && report.percent == 100) throw std::runtime_error("plug-in gone");
    return t3dconv::ProgressReply::kContinue;
  };
  EXPECT_THROW(t3dconv::ConvertFile(dir / "e1.t3d", options), std::runtime_error);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"e1.t3d"});
  int pieces = 0;
  const auto refuse_the_second = [&](std::string_view) {
    if (++pieces == 2) throw std::length_error("sink full");
    return true;
  };
  EXPECT_THROW(t3dconv::ConvertMap(MapOf(4'000'000), {}, refuse_the_second), std::length_error);
}

// An output sink that refuses the map ends the conversion: cannot write.
TEST(Cancel, ARefusingSinkIsAWriteError) {
  std::string taken;
  const t3dconv::Result result = t3dconv::ConvertMap(MapOf(4'000'000), {}, [&](std::string_view bytes) {
    if (!taken.empty()) return false;
    taken = bytes;
    return true;
  });
  EXPECT_EQ(result.errorKind, t3dconv::ErrorKind::kCannotWrite);
  EXPECT_EQ(result.error, "the output sink refused the converted map");
  EXPECT_FALSE(taken.empty());
}

}  // namespace
