// Windows' own ways with files, met through the library as the program
// meets them: a map or an output that another program holds open, an
// output marked read-only, and paths beyond MAX_PATH.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/file_system.h"
#include "library/windows_api.h"
#include "scratch_dir.h"
#include "t3dconv/t3dconv.h"

namespace t3d {
namespace {

using Scratch = testing::ScratchDir;

const std::string kMap = "Begin Actor Class=RainCyd Name=RainCyd0\nEnd Actor\n";
const std::string kConverted = "Begin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\n";
const std::string kOpenElsewhere = "the file is open in another program; close it there and try again";

// `path` in the extended-length form, which the tests' own calls use for
// paths the C++ library cannot reach.
std::wstring Extended(const std::string& path) {
  std::wstring wide = Widen(path);
  std::wstring full(32768, L'\0');
  full.resize(::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  return ExtendedLengthPath(std::wstring_view(full));
}

// A file opened as an editor holds the map it has open: sharing nothing
// with any other program.
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& path)
      : handle_(::CreateFileW(Extended(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { Close(); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (held()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

TEST(WindowsFiles, AnOutputOpenInAnotherProgramIsNamedSoAndKept) {
  Scratch dir;
  dir.Write("e1.t3d", kMap);
  dir.Write("e1-Unreal.t3d", "old output\n");
  HeldOpen editor(dir / "e1-Unreal.t3d");
  ASSERT_TRUE(editor.held());
  const t3dconv::Result result = t3dconv::ConvertFile(dir / "e1.t3d");
  EXPECT_EQ(result.outcome(), t3dconv::Outcome::kFailed);
  EXPECT_EQ(result.error, "cannot write " + (dir / "e1-Unreal.t3d") + ": " + kOpenElsewhere);
  editor.Close();
  EXPECT_EQ(dir.Read("e1-Unreal.t3d"), "old output\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"e1-Unreal.t3d", "e1.t3d"}));
}

TEST(WindowsFiles, AMapOpenInAnotherProgramIsNamedSo) {
  Scratch dir;
  dir.Write("e1.t3d", kMap);
  HeldOpen editor(dir / "e1.t3d");
  ASSERT_TRUE(editor.held());
  const t3dconv::Result result = t3dconv::ConvertFile(dir / "e1.t3d");
  EXPECT_EQ(result.outcome(), t3dconv::Outcome::kFailed);
  EXPECT_EQ(result.error, "cannot read the map: " + kOpenElsewhere);
  editor.Close();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"e1.t3d"});
}

// A read-only output is the user's choice: it is kept, and the message
// says how to change it.
TEST(WindowsFiles, AReadOnlyOutputIsKeptAndNamedSo) {
  Scratch dir;
  dir.Write("e1.t3d", kMap);
  dir.Write("e1-Unreal.t3d", "old output\n");
  const std::wstring output = Extended(dir / "e1-Unreal.t3d");
  ASSERT_TRUE(::SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_READONLY));
  const t3dconv::Result result = t3dconv::ConvertFile(dir / "e1.t3d");
  ::SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(result.outcome(), t3dconv::Outcome::kFailed);
  EXPECT_EQ(result.error,
            "cannot write " + (dir / "e1-Unreal.t3d") +
                ": the file is read-only; clear Read-only in its Properties, or write elsewhere "
                "with -o");
  EXPECT_EQ(dir.Read("e1-Unreal.t3d"), "old output\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"e1-Unreal.t3d", "e1.t3d"}));
}

// A map 300 characters deep, as a campaign's folders nest, is read and its
// output written beside it, and into a folder as deep with -o; the paths
// are given as typed, without the extended-length prefix.
TEST(WindowsFiles, PathsBeyondMaxPath) {
  Scratch dir;
  const std::string deep = dir / (std::string(130, 'a') + "/" + std::string(130, 'b'));
  const std::string out = dir / (std::string(130, 'c') + "/" + std::string(130, 'd'));
  for (const std::string& folder : {deep, out}) {
    const std::string parent = folder.substr(0, folder.rfind('/'));
    ASSERT_TRUE(::CreateDirectoryW(Extended(parent).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(Extended(folder).c_str(), nullptr));
  }
  const std::string map = deep + "/e1.t3d";
  ASSERT_GT(map.size(), 300u);
  HANDLE file = ::CreateFileW(Extended(map).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, kMap.data(), static_cast<DWORD>(kMap.size()), &written, nullptr);
  ::CloseHandle(file);

  t3dconv::FileOptions into_out;
  into_out.outputDirectory = out;
  const std::vector<std::pair<t3dconv::FileOptions, std::string>> runs = {
      {t3dconv::FileOptions(), deep + "/e1-Unreal.t3d"}, {into_out, out + "\\e1-Unreal.t3d"}};
  for (const auto& [options, output] : runs) {
    const t3dconv::Result result = t3dconv::ConvertFile(map, options);
    EXPECT_EQ(result.outcome(), t3dconv::Outcome::kConverted) << result.error;
    EXPECT_EQ(result.outputPath, output);
    const FileContent content = SystemFileSystem().ReadFile(output);
    ASSERT_EQ(content.status, FileContent::Status::kRead) << content.reason;
    EXPECT_EQ(content.text.view(), kConverted);
    EXPECT_TRUE(::DeleteFileW(Extended(output).c_str()));
  }
  EXPECT_TRUE(SystemFileSystem().IsRegularFile(map));
  EXPECT_EQ(SystemFileSystem().CheckDirectory(out), "");
  // The C++ library cannot remove what is this deep: the test does.
  ::DeleteFileW(Extended(map).c_str());
  for (const std::string& folder : {deep, out}) {
    EXPECT_TRUE(::RemoveDirectoryW(Extended(folder).c_str()));
    EXPECT_TRUE(::RemoveDirectoryW(Extended(folder.substr(0, folder.rfind('/'))).c_str()));
  }
}

}  // namespace
}  // namespace t3d
