// Writing a map's lines in pieces: every line once, in order, each with
// one line feed, however lines were rewritten and inserted, through a file
// system in memory that takes the pieces as a disk would.

#include "library/line_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "library/fake_file_system.h"

namespace t3d {
namespace {

using testing::FakeFileSystem;
using testing::WriteLinesAtomically;

// The text WriteLines must hand out for `lines`.
std::string Joined(const LineBuffer& lines) {
  std::string text;
  lines.ForEach([&](std::string_view line) { text.append(line).push_back('\n'); });
  return text;
}

TEST(WriteLines, ReplacesAnExistingFileWhole) {
  FakeFileSystem files;
  files.files["out.t3d"] = "old content that is longer than the new one\n";
  LineBuffer lines;
  lines.Assign("new");
  ASSERT_EQ(WriteLinesAtomically(files, "out.t3d", lines), "");
  EXPECT_EQ(files.files["out.t3d"], "new\n");
}

TEST(WriteLines, ScatteredLinesComeOutInOrder) {
  // Input lines, rewritten lines and lines inserted in reverse order, long
  // and short, so that the writer mixes direct and copied pieces and fills
  // its buffers several times.
  std::string input;
  for (int i = 0; i < 3000; ++i) input += "input line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  input += std::string(9000, 'L') + "\n";
  LineBuffer lines;
  lines.Assign(input);
  for (size_t pos = 0; pos < lines.size(); pos += 3) {
    lines.Insert(pos + 1, "inserted after " + std::to_string(pos));
    if (pos % 9 == 0) lines.Set(pos, "rewritten " + std::string(pos % 5000, 'r'));
  }
  FakeFileSystem files;
  ASSERT_EQ(WriteLinesAtomically(files, "out.t3d", lines), "");
  EXPECT_EQ(files.files["out.t3d"], Joined(lines));
}

TEST(WriteLines, ManyLongLinesBetweenShortOnes) {
  // Long lines go out in place and short ones through the staging buffer;
  // more than a writev's worth of pieces must be flushed without losing
  // staged text.
  std::string input;
  for (int i = 0; i < 1500; ++i) input += std::string(5000, static_cast<char>('a' + i % 26)) + "\n";
  LineBuffer lines;
  lines.Assign(input);
  for (size_t pos = 0; pos < lines.size(); pos += 2) lines.Insert(pos + 1, "short " + std::to_string(pos));
  lines.Insert(0, "first");  // so that copied pieces fall on both parities
  // Then a long run of short lines that fill the staging buffer again:
  // each inserted above the previous one, so none follows another in memory.
  const size_t end = lines.size();
  for (int k = 0; k < 5000; ++k) lines.Insert(end, "tail " + std::to_string(k));
  FakeFileSystem files;
  ASSERT_EQ(WriteLinesAtomically(files, "out.t3d", lines), "");
  EXPECT_EQ(files.files["out.t3d"], Joined(lines));
}

TEST(WriteLines, LongUnchangedStretchesGoOutUncopied) {
  // Lines of 40 bytes, every `every`-th one rewritten: the unchanged lines
  // between two rewritten ones make one stretch, sent from the input text
  // itself when it is long and copied when it is short.
  struct Case {
    size_t every;
    bool uncopied;
  } cases[] = {{2, false}, {6, false}, {14, true}, {30, true}, {5000, true}};
  for (const Case& c : cases) {
    std::string input;
    for (int i = 0; i < 4000; ++i) {
      std::string line = "input line " + std::to_string(i);
      input += line + std::string(39 - line.size(), '.') + "\n";
    }
    LineBuffer lines;
    lines.Assign(input);
    for (size_t pos = 0; pos < lines.size(); pos += c.every)
      lines.Set(pos, "rewritten " + std::to_string(pos));
    const std::string_view text = lines.input();
    std::string written;
    size_t uncopied = 0;  // bytes sent from the input text itself
    ASSERT_TRUE(WriteLines(lines, [&](std::span<const std::string_view> pieces) {
      for (std::string_view piece : pieces) {
        written.append(piece);
        if (piece.data() >= text.data() && piece.data() < text.data() + text.size()) uncopied += piece.size();
      }
      return true;
    }));
    EXPECT_EQ(written, Joined(lines)) << c.every;
    if (c.uncopied) {
      EXPECT_GT(uncopied, written.size() * 8 / 10) << c.every;
    } else {
      // But for the odd piece that ends a batch.
      EXPECT_LT(uncopied, written.size() / 100) << c.every;
    }
  }
}

TEST(WriteLines, EmptyBufferGivesAnEmptyFile) {
  FakeFileSystem files;
  LineBuffer lines;
  ASSERT_EQ(WriteLinesAtomically(files, "out.t3d", lines), "");
  EXPECT_EQ(files.files["out.t3d"], "");
}

TEST(WriteLines, ShortWritesLoseNothing) {
  std::string input;
  for (int i = 0; i < 500; ++i) input += "line " + std::to_string(i) + "\n";
  LineBuffer lines;
  lines.Assign(input);
  for (size_t pos = 0; pos < lines.size(); pos += 4) lines.Insert(pos, "inserted " + std::to_string(pos));
  FakeFileSystem files;
  files.faults.most_per_write = 3;
  ASSERT_EQ(WriteLinesAtomically(files, "out.t3d", lines), "");
  EXPECT_EQ(files.files["out.t3d"], Joined(lines));
}

}  // namespace
}  // namespace t3d
