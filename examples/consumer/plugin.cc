// A plug-in: a shared object that a program loads at run time (loader.cc)
// and that converts a small map with the t3dconv library.
#include <t3dconv/t3dconv.h>

#include <cstring>
#include <string>

// Sets `text` to the converted map and returns true, or sets it to what went
// wrong and returns false. The text stays valid until the next call.
extern "C" bool ConvertExampleMap(const char** text) {
  static std::string result_text;
  // The shared library found at run time may be another version than the
  // header this plug-in was compiled with.
  if (std::strcmp(t3dconv::LibraryVersion(), T3DCONV_VERSION_STRING) != 0) {
    result_text = std::string("built with t3dconv ") + T3DCONV_VERSION_STRING + ", loaded with " +
                  t3dconv::LibraryVersion() + '\n';
    *text = result_text.c_str();
    return false;
  }
  t3dconv::Result result = t3dconv::ConvertMapLines({"Begin Actor Class=RainCyd Name=RainCyd0", "End Actor"});
  result_text =
      result.ok() ? result.output : "line " + std::to_string(result.errorLine) + ": " + result.error + '\n';
  *text = result_text.c_str();
  return result.ok();
}
