// Converts a map held in memory and prints it:
//   consumer [MAP]
// MAP is read whole and converted from its bytes; without MAP, a small map
// of its own, given as lines.
#include <t3dconv/t3dconv.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The map's own line ends, not the console's.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  t3dconv::Result result;
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::cerr << argv[1] << ": cannot be read\n";
      return 1;
    }
    const std::string map((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    result = t3dconv::ConvertMap(map);
  } else {
    result = t3dconv::ConvertMapLines({"Begin Actor Class=RainCyd Name=RainCyd0", "End Actor"});
  }
  if (!result.ok()) {
    std::cerr << "line " << result.errorLine << ": " << result.error << '\n';
    return 1;
  }
  std::cout << result.output;
}
