// Prints the class table that README.md must show (see class_table_test).
#include <cstdio>

#include "class_table.h"

int main() {
  std::fputs(t3d::testing::ClassTableMarkdown().c_str(), stdout);
  return 0;
}
