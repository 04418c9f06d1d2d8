#include "ui/gauge.h"

#include <gtest/gtest.h>

#include <QImage>

#include "ui_test_support.h"

namespace gradbin::ui {
namespace {

constexpr int kWidth = 297;
constexpr int kHeight = 14;

class GaugeTest : public ::testing::Test {
 protected:
  GaugeTest() {
    QFont small = gauge.font();
    small.setPixelSize(9);
    gauge.setFont(small);
    gauge.resize(kWidth, kHeight);
  }

  QImage drawn(int percent) {
    gauge.setProgress(percent);
    return gauge.grab().toImage();
  }

  QApplication& app = test::testApp();  // before any widget
  TCGauge gauge;
};

bool isBlack(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }
bool isWhite(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

TEST_F(GaugeTest, StartsAtOneHundred) { EXPECT_EQ(gauge.progress(), 100); }

TEST_F(GaugeTest, ClampsAndKeepsItsValue) {
  const struct {
    int given;
    int shown;
  } cases[] = {{-5, 0}, {0, 0}, {37, 37}, {100, 100}, {250, 100}, {INT32_MIN, 0}};
  for (const auto& c : cases) {
    gauge.setProgress(c.given);
    EXPECT_EQ(gauge.progress(), c.shown) << "given " << c.given;
  }
}

// Frame black, bar black over columns 1..F-1, the rest of the field white. The
// text sits in the middle; columns well away from it are checked on every
// inner row, and the bar's edge on rows above and below the text.
TEST_F(GaugeTest, DrawsFrameBarAndField) {
  for (const int percent : {0, 37, 100}) {
    SCOPED_TRACE(percent);
    const QImage image = drawn(percent);
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    const int barEnd = percent * (kWidth - 1) / 100;
    for (int x = 0; x < kWidth; ++x) {
      EXPECT_TRUE(isBlack(image, x, 0) && isBlack(image, x, kHeight - 1)) << "frame at column " << x;
    }
    for (int y = 0; y < kHeight; ++y) {
      EXPECT_TRUE(isBlack(image, 0, y) && isBlack(image, kWidth - 1, y)) << "frame at row " << y;
    }
    for (int y = 1; y < kHeight - 1; ++y) {
      for (int x = 1; x < kWidth - 1; ++x) {
        if (x > 110 && x < 186) continue;  // the text
        if (x < barEnd) {
          EXPECT_TRUE(isBlack(image, x, y)) << x << "," << y;
        } else {
          EXPECT_TRUE(isWhite(image, x, y)) << x << "," << y;
        }
      }
    }
  }
}

// At 50 the bar's edge runs through the middle of the text: left of it the
// text shows light on the bar, right of it dark on the field.
TEST_F(GaugeTest, TextIsLightOverTheBarAndDarkBesideIt) {
  const QImage image = drawn(50);
  const int edge = 50 * (kWidth - 1) / 100;
  int lightOnBar = 0;
  int darkOnField = 0;
  for (int y = 1; y < kHeight - 1; ++y) {
    for (int x = edge - 20; x < edge - 1; ++x) lightOnBar += qGray(image.pixel(x, y)) > 128;
    for (int x = edge + 1; x < edge + 20; ++x) darkOnField += qGray(image.pixel(x, y)) < 128;
  }
  EXPECT_GT(lightOnBar, 5);
  EXPECT_GT(darkOnField, 5);
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A command runs without the event loop, so a change must paint at once.
TEST_F(GaugeTest, RepaintsAtOnceOnlyWhenThePercentageChanges) {
  gauge.show();
  QApplication::processEvents();
  PaintCounter counter;
  gauge.installEventFilter(&counter);

  gauge.setProgress(40);
  EXPECT_EQ(counter.paints, 1);
  gauge.setProgress(40);
  gauge.setProgress(400);
  gauge.setProgress(100);
  EXPECT_EQ(counter.paints, 2);
}

}  // namespace
}  // namespace gradbin::ui
