#include "platform/error.h"

#include <gtest/gtest.h>

namespace gradbin {
namespace {

TEST(ErrorMessages, EveryKindHasItsText) {
  EXPECT_EQ(messageFor(ErrorKind::CannotOpenFile, "a.bmp"), "Cannot open file a.bmp");
  EXPECT_EQ(messageFor(ErrorKind::BitmapNotValid, ""), "Bitmap image is not valid");
  EXPECT_EQ(messageFor(ErrorKind::UnknownExtension, "png"), "Unknown picture file extension (.png)");
  EXPECT_EQ(messageFor(ErrorKind::CannotCreateFile, "/x/y.bmp"), "Cannot create file /x/y.bmp");
  EXPECT_EQ(messageFor(ErrorKind::NotAnInteger, "abc"), "'abc' is not a valid integer value");
  EXPECT_EQ(Error(ErrorKind::UnknownExtension, "").what(), std::string("Unknown picture file extension (.)"));
}

TEST(ErrorMessages, ArgumentIsTakenLiterally) {
  EXPECT_EQ(messageFor(ErrorKind::NotAnInteger, "%s%d"), "'%s%d' is not a valid integer value");
}

TEST(DisplayText, PeriodOnlyAfterALetterOrDigit) {
  EXPECT_EQ(displayText("Bitmap image is not valid"), "Bitmap image is not valid.");
  EXPECT_EQ(displayText("Cannot open file a.bmp"), "Cannot open file a.bmp.");
  EXPECT_EQ(displayText("Cannot open file picture1"), "Cannot open file picture1.");
  EXPECT_EQ(displayText("Unknown picture file extension (.)"), "Unknown picture file extension (.)");
  EXPECT_EQ(displayText("'' is not a valid integer value"), "'' is not a valid integer value.");
  EXPECT_EQ(displayText("Cannot open file /tmp/картинка"), "Cannot open file /tmp/картинка.");
  EXPECT_EQ(displayText("Done."), "Done.");
  EXPECT_EQ(displayText("Cannot open file a\xE2\x80\xA6"), "Cannot open file a\xE2\x80\xA6");
  EXPECT_EQ(displayText("broken \xD0"), "broken \xD0");
  EXPECT_EQ(displayText(""), "");
}

}  // namespace
}  // namespace gradbin
