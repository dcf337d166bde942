// Converts a small map held in memory and prints it.
#include <t3dconv/t3dconv.h>

#include <iostream>

int main() {
  t3dconv::MapResult result =
      t3dconv::ConvertMapLines({"Begin Actor Class=RainCyd Name=RainCyd0", "End Actor"});
  if (!result.ok()) {
    std::cerr << "line " << result.errorLine << ": " << result.error << '\n';
    return 1;
  }
  std::cout << result.Text();
}
