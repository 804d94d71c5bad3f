// The preview on a screen of high resolution: Qt scales the windows by 2
// (QT_SCALE_FACTOR, set by xvfb_main.cpp for this program), and the pages
// are painted at the device pixels, not drawn at half and enlarged.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <cstdlib>

#include "report/windows/page_view.h"
#include "report/windows/preview_window.h"
#include "report/windows/thumbnail_list.h"

namespace {

// Ink across a row of a picture, from `from` to `to`: the sum of darkness,
// 1 for each fully black pixel.
double Ink(const QImage& image, int y, int from, int to) {
  double ink = 0;
  for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
    ink += (255 - qGray(image.pixel(x, y))) / 255.0;
  return ink;
}

TEST(HiDpiPreview, PagesArePaintedAtTheDevicePixelRatio) {
  QSettings(QStringLiteral("Tiskform"), QStringLiteral("Tiskform")).clear();
  // An A4 page with a hairline down its middle and a text.
  engine::Document doc;
  doc.fonts.push_back(engine::FontSpec{"Arial", 10});
  engine::Page page;
  page.width = 210000;
  page.height = 297000;
  page.items.push_back(engine::LineItem{105000, 20000, 105000, 280000});
  engine::TextRun text;
  text.x = 20000;
  text.baseline = 30000;
  text.text = "Čistá mzda";
  page.items.push_back(text);
  doc.pages.push_back(page);

  report::PreviewWindow window(doc, {});
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  report::PageView& view = window.View();
  ASSERT_EQ(view.devicePixelRatioF(), 2.0);
  QTRY_COMPARE(view.PendingTiles(), 0);

  // The page's picture has two device pixels for each pixel of the window.
  const QRectF rect = view.PageRect();
  const double scale = rect.width() / page.width;  // window pixels per µm
  const std::vector<QRect> tiles = view.Tiles().Tiles(0, scale * 2);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_NEAR(tiles[0].width(), rect.width() * 2, 1);
  EXPECT_NE(view.Tiles().Find(0, scale * 2, tiles[0]), nullptr);

  // On the screen the hairline is one device pixel wide: drawn at half the
  // resolution and enlarged it would be two.
  const QImage shot = view.viewport()->grab().toImage();
  ASSERT_EQ(shot.width(), view.viewport()->width() * 2);
  const int y = static_cast<int>((rect.top() + 150000 * scale) * 2);
  const int x = static_cast<int>((rect.left() + 105000 * scale) * 2);
  const double ink = Ink(shot, y, x - 6, x + 7);
  EXPECT_GT(ink, 0.5);
  EXPECT_LT(ink, 1.5);
  // The thumbnail too.
  QTRY_COMPARE(window.Thumbnails().PaintedCount(), 1);
  const QPixmap thumbnail = window.Thumbnails().item(0)->icon().pixmap(QSize(110, 150), 2.0);
  EXPECT_EQ(thumbnail.devicePixelRatio(), 2.0);
  EXPECT_GE(thumbnail.width(), 2 * 100);
  if (const char* dir = std::getenv("TISKFORM_SCREENSHOTS"); dir && *dir)
    shot.save(QString::fromUtf8(dir) + QStringLiteral("/preview-hidpi.png"));
}

}  // namespace
