#include <gtest/gtest.h>

#include "t3dconv/t3dconv.h"

namespace {

TEST(Library, ConvertsAMapInMemoryWithItsMessages) {
  std::vector<std::string> messages;
  t3dconv::MapResult result = t3dconv::ConvertMap("Begin Actor Class=RainCyd Name=RainCyd0\r\nEnd Actor\r\n",
                                                  [&](std::string_view m) { messages.emplace_back(m); });
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{"Begin Actor Class=RainEmitter Name=RainCyd0", "End Actor"}));
  EXPECT_EQ(result.Text(), "Begin Actor Class=RainEmitter Name=RainCyd0\nEnd Actor\n");
  EXPECT_EQ(messages, std::vector<std::string>{"Info: Processing 50%"});
}

TEST(Library, ReportsTheLineAtFault) {
  t3dconv::MapResult result = t3dconv::ConvertMapLines({"x", "Begin Polygon Flags=99999999999"});
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.errorLine, 2u);
  EXPECT_EQ(result.error, "\"99999999999\" is outside the range of a 32-bit integer");
  EXPECT_TRUE(result.lines.empty());
}

}  // namespace
