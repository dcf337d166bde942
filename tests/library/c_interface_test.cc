// The C interface as a C program sees it: handles made and freed by their
// own calls, errors as kinds, callbacks with a pointer of the caller's, and
// nothing that a caller's mistake (a null pointer, an unknown value) turns
// into a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "t3dconv/t3dconv_c.h"

namespace {

using t3d::testing::ScratchDir;

// Handles freed by their own calls at the end of the scope.
struct ResultFree {
  // A unique_ptr skips its deleter when it holds null, so these wrappers never pass null to the
  // free calls. That case needs the direct calls at the end of NullsAndUnknownValues.
  void operator()(t3dconv_result* result) const { t3dconv_result_free(result); }
};
struct OptionsFree {
  void operator()(t3dconv_options* options) const { t3dconv_options_free(options); }
};
struct RenamesFree {
  void operator()(t3dconv_renames* renames) const { t3dconv_renames_free(renames); }
};
using Result = std::unique_ptr<t3dconv_result, ResultFree>;
using Options = std::unique_ptr<t3dconv_options, OptionsFree>;
using Renames = std::unique_ptr<t3dconv_renames, RenamesFree>;

// The map travels as pointer and size, so zero bytes inside it, as in UTF-16 text, reach the
// converter. The options stay the caller's and must live until the call returns.
Result ConvertMap(std::string_view map, const t3dconv_options* options = nullptr,
                  t3dconv_write_fn write = nullptr, void* user_data = nullptr) {
  return Result(t3dconv_convert_map(map.data(), map.size(), options, write, user_data));
}

std::string Output(const t3dconv_result* result) {
  // Building the string from pointer and size keeps zero bytes in the output. A plain C string
  // read would cut UTF-16 output at its first zero byte.
  size_t size = 0;
  const char* bytes = t3dconv_result_output(result, &size);
  return std::string(bytes, size);
}

const std::string kRain = "Begin Actor Class=RainCyd Name=RainCyd0\r\nEnd Actor\r\n";
// The class changes but the actor's name stays, and the CRLF line ends of the input come out as
// plain LF.
const std::string kRainConverted = "Begin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\n";

TEST(CInterface, VersionEncodingsAndKinds) {
  // Compares the function in the linked library with the macro in the header, so a header that
  // does not belong to the library shows up here.
  EXPECT_STREQ(t3dconv_version(), T3DCONV_VERSION_STRING);
  EXPECT_EQ(t3dconv_parse_encoding("CP1252"), T3DCONV_ENCODING_WINDOWS_1252);
  EXPECT_EQ(t3dconv_parse_encoding("utf16be"), T3DCONV_ENCODING_UTF16BE);
  // An unknown name gives -1, which is no encoding's value, so a caller has to check for it before
  // using the number as an encoding.
  EXPECT_EQ(t3dconv_parse_encoding("latin-9"), -1);
  EXPECT_EQ(t3dconv_parse_encoding(nullptr), -1);
  EXPECT_STREQ(t3dconv_error_kind_name(T3DCONV_OK), "ok");
  EXPECT_STREQ(t3dconv_error_kind_name(T3DCONV_ERROR_CANCELLED), "cancelled");
  EXPECT_STREQ(t3dconv_error_kind_name(T3DCONV_ERROR_INTERNAL), "internal");
  // One value above the known kinds and one below them, so the name lookup has to check both ends
  // of its range.
  EXPECT_STREQ(t3dconv_error_kind_name(static_cast<t3dconv_error_kind>(99)), "unknown");
  EXPECT_STREQ(t3dconv_error_kind_name(static_cast<t3dconv_error_kind>(-1)), "unknown");
}

TEST(CInterface, ConvertsBytesInMemory) {
  Result result = ConvertMap(kRain);
  ASSERT_EQ(t3dconv_result_error_kind(result.get()), T3DCONV_OK) << t3dconv_result_message(result.get());
  EXPECT_EQ(Output(result.get()), kRainConverted);
  EXPECT_STREQ(t3dconv_result_message(result.get()), "");
  EXPECT_STREQ(t3dconv_result_encoding_name(result.get()), "utf-8");
  EXPECT_STREQ(t3dconv_result_output_path(result.get()), "");
  EXPECT_EQ(t3dconv_result_suggested_encoding(result.get()), -1);
  // The size pointer may be null. The right side is a std::string, so this compares the text and
  // not the addresses, and it reads the output as a zero-terminated string.
  EXPECT_EQ(t3dconv_result_output(result.get(), nullptr),
            std::string(t3dconv_result_output(result.get(), nullptr)));
  // The same bytes to a callback of the caller's, in pieces.
  std::string written;
  // A lambda that captures nothing converts to a plain C function pointer, so the string to fill
  // can only reach it through user_data.
  Result sunk = ConvertMap(
      kRain, nullptr,
      [](void* user_data, const char* bytes, size_t size) {
        // Appends because the bytes may come in several calls; assigning would keep only the last
        // piece. Returning 0 accepts the piece.
        static_cast<std::string*>(user_data)->append(bytes, size);
        return 0;
      },
      &written);
  EXPECT_EQ(t3dconv_result_error_kind(sunk.get()), T3DCONV_OK);
  EXPECT_EQ(written, kRainConverted);
  // Bytes that went to the callback are not also kept in the result, so its output reads as empty.
  EXPECT_EQ(Output(sunk.get()), "");
  // A callback that refuses them.
  Result refused = ConvertMap(kRain, nullptr, [](void*, const char*, size_t) { return 1; });
  // The callback returned 1. A non-zero return counts as a failed write and ends the conversion
  // with this kind.
  EXPECT_EQ(t3dconv_result_error_kind(refused.get()), T3DCONV_ERROR_CANNOT_WRITE);
}

// Each failure comes back as its kind, with its message and line; bytes in
// another encoding with the one to read them in.
TEST(CInterface, ErrorsComeBackAsKinds) {
  Result number = ConvertMap("x\nBegin Polygon Flags=1-2\n");
  EXPECT_EQ(t3dconv_result_error_kind(number.get()), T3DCONV_ERROR_INVALID_NUMBER);
  EXPECT_EQ(t3dconv_result_error_line(number.get()), 2u);
  EXPECT_STREQ(t3dconv_result_message(number.get()), "\"1-2\" is not a whole number");
  // A failed conversion hands out no partial output, although the first line had nothing wrong
  // with it.
  EXPECT_EQ(Output(number.get()), "");

  // The length is given because the text holds zero bytes: 2 bytes of byte-order mark and 3
  // characters of 2 bytes make 8. Without it the string would end after "B". The literal is split
  // because \xFE followed directly by B would be read as one longer hex escape.
  const std::string utf16 = std::string(
      "\xFF\xFE"
      "B\0e\0\n\0",
      8);
  Result encoding = ConvertMap(utf16);
  EXPECT_EQ(t3dconv_result_error_kind(encoding.get()), T3DCONV_ERROR_INVALID_ENCODING);
  EXPECT_EQ(t3dconv_result_suggested_encoding(encoding.get()), T3DCONV_ENCODING_UTF16);
  // The message must not contain "--", so it cannot point a C caller to a command-line option. The
  // encoding to use comes as a value instead.
  EXPECT_EQ(std::string(t3dconv_result_message(encoding.get())).find("--"), std::string::npos);
  Options options(t3dconv_options_new());
  ASSERT_EQ(t3dconv_options_set_encoding(options.get(), T3DCONV_ENCODING_UTF16), T3DCONV_OK);
  Result read = ConvertMap(utf16, options.get());
  EXPECT_EQ(t3dconv_result_error_kind(read.get()), T3DCONV_OK);
  EXPECT_EQ(Output(read.get()), utf16);  // written back as it came
  EXPECT_EQ(t3dconv_result_encoding(read.get()), T3DCONV_ENCODING_UTF16);
  EXPECT_STREQ(t3dconv_result_encoding_name(read.get()), "utf-16 little-endian with byte-order mark");
}

// A caller's mistake is an error of usage, never a crash; a missing result
// (no memory for it) reads as out of memory.
TEST(CInterface, NullsAndUnknownValues) {
  // Null bytes with a size of 5 are a mistake, while null with size 0, just below, is a valid
  // empty map.
  Result no_bytes(t3dconv_convert_map(nullptr, 5, nullptr, nullptr, nullptr));
  EXPECT_EQ(t3dconv_result_error_kind(no_bytes.get()), T3DCONV_ERROR_USAGE);
  Result empty(t3dconv_convert_map(nullptr, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(t3dconv_result_error_kind(empty.get()), T3DCONV_OK);
  Result no_path(t3dconv_convert_file(nullptr, nullptr));
  EXPECT_EQ(t3dconv_result_error_kind(no_path.get()), T3DCONV_ERROR_USAGE);
  EXPECT_EQ(t3dconv_options_set_summarize(nullptr, 1), T3DCONV_ERROR_USAGE);
  Options options(t3dconv_options_new());
  EXPECT_EQ(t3dconv_options_set_encoding(options.get(), static_cast<t3dconv_encoding>(6)),
            T3DCONV_ERROR_USAGE);
  EXPECT_EQ(t3dconv_options_set_encoding(options.get(), static_cast<t3dconv_encoding>(-1)),
            T3DCONV_ERROR_USAGE);
  // The two refused values must leave the options usable. The temporary result lives until the end
  // of the full expression, so its handle is still valid while the kind is read.
  EXPECT_EQ(t3dconv_result_error_kind(ConvertMap(kRain, options.get()).get()), T3DCONV_OK) << "still UTF-8";
  // Even with no set to add to, the call returns a result that carries the error and has to be
  // freed like the others.
  Result no_renames(t3dconv_renames_add(nullptr, "r.txt", "A=B", 3));
  EXPECT_EQ(t3dconv_result_error_kind(no_renames.get()), T3DCONV_ERROR_USAGE);
  EXPECT_EQ(t3dconv_renames_count(nullptr), 0u);

  EXPECT_EQ(t3dconv_result_error_kind(nullptr), T3DCONV_ERROR_OUT_OF_MEMORY);
  EXPECT_STREQ(t3dconv_result_message(nullptr), "out of memory");
  // Starts at 1 so that the 0 checked below can only have been written by the call.
  size_t size = 1;
  EXPECT_STREQ(t3dconv_result_output(nullptr, &size), "");
  EXPECT_EQ(size, 0u);
  EXPECT_STREQ(t3dconv_result_package_name(nullptr, 0), "");
  EXPECT_STREQ(t3dconv_result_summary_json(nullptr), "");
  // Freeing nothing is nothing.
  t3dconv_result_free(nullptr);
  t3dconv_options_free(nullptr);
  t3dconv_renames_free(nullptr);
  t3dconv_cancel_free(nullptr);
  t3dconv_cancel_request(nullptr);
}

TEST(CInterface, SummaryAndNeeds) {
  Options options(t3dconv_options_new());
  ASSERT_EQ(t3dconv_options_set_summarize(options.get(), 1), T3DCONV_OK);
  // Two references name packages, Ambient and UnrealI. Of the three polygons, two share the
  // texture Wall and the third has none, which gives the counts checked below: 2 packages, 1
  // texture with 2 polygons, 1 untextured.
  Result result = ConvertMap(
      "Begin Actor Class=RainCyd Name=R\n    A=Sound'Ambient.Wind'\n    B=Class'UnrealI.Skaarj'\n"
      "Begin Polygon Texture=Wall\nBegin Polygon Texture=Wall\nBegin Polygon\nEnd Actor\n",
      options.get());
  ASSERT_EQ(t3dconv_result_error_kind(result.get()), T3DCONV_OK);
  const std::string json = t3dconv_result_summary_json(result.get());
  // Both paths are empty because the map came from memory and no file was written.
  EXPECT_TRUE(json.starts_with("{\"map\": \"\", \"output\": \"\", \"outcome\": \"converted\"")) << json;
  EXPECT_NE(json.find("{\"from\": \"RainCyd\", \"to\": \"RainEmitter\", \"actors\": 1}"), std::string::npos);
  ASSERT_EQ(t3dconv_result_package_count(result.get()), 2u);
  EXPECT_STREQ(t3dconv_result_package_name(result.get(), 0), "Ambient");
  EXPECT_EQ(t3dconv_result_package_is_unreal(result.get(), 0), 0);
  EXPECT_EQ(t3dconv_result_package_references(result.get(), 0), 1u);
  EXPECT_STREQ(t3dconv_result_package_name(result.get(), 1), "UnrealI");
  EXPECT_EQ(t3dconv_result_package_is_unreal(result.get(), 1), 1);
  // Index 2 is one past the last of the 2 packages. It gives an empty string, not null.
  EXPECT_STREQ(t3dconv_result_package_name(result.get(), 2), "");
  ASSERT_EQ(t3dconv_result_texture_count(result.get()), 1u);
  EXPECT_STREQ(t3dconv_result_texture_name(result.get(), 0), "Wall");
  EXPECT_EQ(t3dconv_result_texture_polygons(result.get(), 0), 2u);
  EXPECT_EQ(t3dconv_result_untextured_polygons(result.get()), 1u);
  EXPECT_STREQ(t3dconv_result_needs_text(result.get()),
               "  needs: 1 package to port: Ambient (Sound: 1)\n  uses from Unreal: UnrealI (Class: 1)\n"
               "  surfaces: 2 polygons use 1 texture, 1 polygon has no texture\n");
}

// Renames: all or nothing, each failure its kind; the options take a copy.
TEST(CInterface, Renames) {
  Renames renames(t3dconv_renames_new());
  // The text is passed with its length: 8 + 1 + 11 characters and the line end make 21. It must be
  // changed together with the text.
  Result added(t3dconv_renames_add(renames.get(), "mod.txt", "ModStart=PlayerStart\n", 21));
  EXPECT_EQ(t3dconv_result_error_kind(added.get()), T3DCONV_OK);
  Result bad(t3dconv_renames_add(renames.get(), "bad.txt", "A=B\n9=C\n", 8));
  EXPECT_EQ(t3dconv_result_error_kind(bad.get()), T3DCONV_ERROR_USAGE);
  EXPECT_EQ(t3dconv_result_error_line(bad.get()), 2u);
  EXPECT_EQ(std::string(t3dconv_result_message(bad.get())).rfind("bad.txt:2: ", 0), 0u);
  EXPECT_EQ(t3dconv_renames_count(renames.get()), 1u);
  Result missing(t3dconv_renames_add_file(renames.get(), "/nonexistent/mod.txt"));
  EXPECT_EQ(t3dconv_result_error_kind(missing.get()), T3DCONV_ERROR_CANNOT_READ);

  Options options(t3dconv_options_new());
  ASSERT_EQ(t3dconv_options_set_renames(options.get(), renames.get()), T3DCONV_OK);
  // Freed before the conversion on purpose: the rename can only work below if the options made a
  // copy.
  renames.reset();  // the options hold their own
  Result result = ConvertMap("Begin Actor Class=ModStart Name=M\n", options.get());
  EXPECT_EQ(Output(result.get()), "Begin Actor Class=PlayerStart Name=M\n");
}

// What the two callbacks below record, and when Progress asks to stop. The options keep only its
// address, so it must outlive every conversion that uses them.
struct Calls {
  std::vector<std::string> messages;
  std::vector<int> percents;
  std::vector<t3dconv_phase> phases;
  t3dconv_phase stop_phase = T3DCONV_PHASE_WRITING;
  int stop_percent = -1;  // never
};

void Message(void* user_data, const char* line, size_t size) {
  // The size leaves out the terminator, yet the line must have one, so a C caller can use it as a
  // plain string.
  EXPECT_EQ(line[size], '\0');
  static_cast<Calls*>(user_data)->messages.emplace_back(line, size);
}

int Progress(void* user_data, const char*, t3dconv_phase phase, int percent) {
  auto* calls = static_cast<Calls*>(user_data);
  calls->phases.push_back(phase);
  calls->percents.push_back(percent);
  // Stops only when phase and percent both match. With stop_percent at -1 no report matches, so
  // stop_phase has no effect until a test sets the percent.
  return phase == calls->stop_phase && percent == calls->stop_percent ? T3DCONV_STOP : T3DCONV_CONTINUE;
}

// Files: written beside the map or into a folder, skipped as the command
// skips them; a stop or a cancel leaves no file, and a dry run checks the
// folder a real run would write to.
TEST(CInterface, ConvertsFiles) {
  ScratchDir dir;
  dir.Write("e1.t3d", kRain);
  Calls calls;
  Options options(t3dconv_options_new());
  ASSERT_EQ(t3dconv_options_set_messages(options.get(), Message, &calls), T3DCONV_OK);
  ASSERT_EQ(t3dconv_options_set_progress(options.get(), Progress, &calls), T3DCONV_OK);
  Result result(t3dconv_convert_file((dir / "e1.t3d").c_str(), options.get()));
  ASSERT_EQ(t3dconv_result_error_kind(result.get()), T3DCONV_OK) << t3dconv_result_message(result.get());
  EXPECT_EQ(t3dconv_result_output_path(result.get()), dir / "e1-Unreal.t3d");
  EXPECT_EQ(dir.Read("e1-Unreal.t3d"), kRainConverted);
  EXPECT_EQ(calls.messages.front(), "Info: Processing file " + (dir / "e1.t3d"));
  EXPECT_EQ(calls.phases.back(), T3DCONV_PHASE_WRITING);
  EXPECT_EQ(calls.percents.back(), 100);

  Result skipped(t3dconv_convert_file((dir / "e1-Unreal.t3d").c_str(), options.get()));
  EXPECT_EQ(t3dconv_result_error_kind(skipped.get()), T3DCONV_ERROR_SKIPPED_CONVERTED_MAP);
  Result missing(t3dconv_convert_file((dir / "none.t3d").c_str(), options.get()));
  // A missing file counts as skipped, not as a read error. These options never turn the summary
  // on, yet the outcome can still be read as JSON.
  EXPECT_EQ(t3dconv_result_error_kind(missing.get()), T3DCONV_ERROR_SKIPPED_NOT_A_FILE);
  EXPECT_NE(std::string(t3dconv_result_summary_json(missing.get())).find("\"outcome\": \"skipped\""),
            std::string::npos);

  // Stopped before the output replaces the old one: the old one stays.
  calls.stop_percent = 100;
  Result stopped(t3dconv_convert_file((dir / "e1.t3d").c_str(), options.get()));
  EXPECT_EQ(t3dconv_result_error_kind(stopped.get()), T3DCONV_ERROR_CANCELLED);
  // Reset so that the next cancellation can only come from the cancel handle and not from
  // Progress.
  calls.stop_percent = -1;
  t3dconv_cancel* cancel = t3dconv_cancel_new();
  ASSERT_EQ(t3dconv_options_set_cancel(options.get(), cancel), T3DCONV_OK);
  // Requested before the conversion starts, so the request has to be remembered by the handle and
  // noticed by a later call.
  t3dconv_cancel_request(cancel);
  Result cancelled(t3dconv_convert_file((dir / "e1.t3d").c_str(), options.get()));
  EXPECT_EQ(t3dconv_result_error_kind(cancelled.get()), T3DCONV_ERROR_CANCELLED);
  // The options are detached from the handle before it is freed, because they are used again
  // below.
  ASSERT_EQ(t3dconv_options_set_cancel(options.get(), nullptr), T3DCONV_OK);
  t3dconv_cancel_free(cancel);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"e1-Unreal.t3d", "e1.t3d"}));

  // Into a folder that is missing: the dry run fails as the real run does.
  ASSERT_EQ(t3dconv_options_set_output_directory(options.get(), (dir / "out").c_str()), T3DCONV_OK);
  // The real run has to come first, since the dry-run setting stays on in these options once it is
  // made.
  Result real(t3dconv_convert_file((dir / "e1.t3d").c_str(), options.get()));
  ASSERT_EQ(t3dconv_options_set_dry_run(options.get(), 1), T3DCONV_OK);
  Result dry(t3dconv_convert_file((dir / "e1.t3d").c_str(), options.get()));
  EXPECT_EQ(t3dconv_result_error_kind(real.get()), T3DCONV_ERROR_CANNOT_WRITE);
  EXPECT_EQ(t3dconv_result_error_kind(dry.get()), T3DCONV_ERROR_CANNOT_WRITE);
  EXPECT_STREQ(t3dconv_result_message(dry.get()), t3dconv_result_message(real.get()));
  std::filesystem::create_directory(dir.Native("out"));
  // The dry run is still on here, so this shows that the same check passes as soon as the folder
  // exists.
  Result into(t3dconv_convert_file((dir / "e1.t3d").c_str(), options.get()));
  EXPECT_EQ(t3dconv_result_error_kind(into.get()), T3DCONV_OK);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"e1-Unreal.t3d", "e1.t3d", "out"}));
}

}  // namespace
