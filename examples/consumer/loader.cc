// Loads a plug-in built with the t3dconv library (plugin.cc) and prints the
// map it converts:
//   loader PLUGIN
#include <dlfcn.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: loader PLUGIN\n";
    return 2;
  }
  void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!plugin) {
    std::cerr << dlerror() << '\n';
    return 1;
  }
  using ConvertExampleMap = bool (*)(const char** text);
  auto convert = reinterpret_cast<ConvertExampleMap>(dlsym(plugin, "ConvertExampleMap"));
  if (!convert) {
    std::cerr << dlerror() << '\n';
    return 1;
  }
  const char* text = nullptr;
  bool ok = convert(&text);
  (ok ? std::cout : std::cerr) << text;  // before dlclose: the text is the plug-in's
  dlclose(plugin);
  return ok ? 0 : 1;
}
