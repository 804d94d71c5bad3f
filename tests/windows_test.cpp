// The windows of the screen device, driven as a user drives them: keys and
// clicks on the real widgets under a private X server (xvfb_main.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/messages.h"
#include "report/windows/main_window.h"
#include "report/windows/message_boxes.h"
#include "report/windows/page_view.h"
#include "report/windows/preview_window.h"
#include "report/windows/print_dialog.h"
#include "report/windows/progress_window.h"
#include "report/windows/qt_message_sink.h"
#include "report/windows/qt_user_interface.h"
#include "report/windows/screen_device.h"
#include "report/windows/text_search.h"
#include "report/windows/thumbnail_list.h"
#include "run_fixture.h"

using report::PreviewWindow;
using report::TextHit;
using testutil::ReadFile;
using testutil::WriteFile;

// Readable failures.
void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

constexpr int32_t kA4Width = 210000, kA4Height = 297000;

engine::TextRun TextAt(int32_t x, int32_t baseline, const std::string& text, int font = 0,
                       engine::Rect clip = {}) {
  engine::TextRun r;
  r.x = x;
  r.baseline = baseline;
  r.text = text;
  r.font = font;
  r.clip = clip;
  return r;
}

// Three A4 pages of a payslip run: a title, a name and a number each, and a
// frame; "Novák" on pages 1 and 3.
engine::Document Payslips() {
  engine::Document doc;
  doc.title = "Výplatní pásky";
  doc.fonts.push_back(engine::FontSpec{"Arial", 12});
  doc.fonts.push_back(engine::FontSpec{"Arial", 20, true});
  const char* names[] = {"Jan Novák", "Eva Svobodová", "Petr Novák ml."};
  for (int i = 0; i < 3; ++i) {
    engine::Page page;
    page.width = kA4Width;
    page.height = kA4Height;
    page.pageNo = i + 1;
    page.items.push_back(TextAt(20000, 30000, "VÝPLATNÍ PÁSKA", 1));
    page.items.push_back(TextAt(20000, 50000, names[i]));
    page.items.push_back(TextAt(20000, 60000, "Strana " + std::to_string(i + 1)));
    engine::ShapeItem frame;
    frame.box = {15000, 15000, 180000, 60000};
    page.items.push_back(frame);
    doc.pages.push_back(std::move(page));
  }
  // A group for each person, and one inside the second person's.
  doc.outline = {{0, names[0], 0, 15000},
                 {0, names[1], 1, 15000},
                 {1, "Mzda", 1, 50000},
                 {0, names[2], 2, 15000}};
  return doc;
}

// Calls `act` with the next modal window as soon as it is on the screen; the
// caller then does what opens it.
void OnNextModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

// Screenshots go where TISKFORM_SCREENSHOTS names (examples/out in the repository).
void Screenshot(QWidget* w, const char* name) {
  const char* dir = std::getenv("TISKFORM_SCREENSHOTS");
  if (!dir || !*dir) return;
  QTest::qWait(100);  // painted, and framed where a window manager runs
  // From the screen, so that a window manager's frame and caption are in the picture.
  const QRect frame = w->isMaximized() ? w->geometry() : w->frameGeometry();
  w->screen()
      ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
      .save(QString::fromUtf8(dir) + QStringLiteral("/") + QString::fromUtf8(name));
}

// Types `text` as a keyboard would, letters with diacritics included.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

// Closes the main window once the event loop runs again, as the user would.
void CloseMainWindowSoon() {
  QTimer::singleShot(50, [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == QStringLiteral("FTiskform")) top->close();
  });
}

void ClickOk(QWidget* w) {
  auto* box = qobject_cast<QMessageBox*>(w);
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}

std::string PdfText(const std::string& path) {
  const std::string txt = path + ".txt";
  const std::string cmd = "pdftotext -enc UTF-8 '" + path + "' '" + txt + "'";
  if (std::system(cmd.c_str()) != 0) return "<pdftotext failed>";
  return ReadFile(txt);
}

int PdfPages(const std::string& text) {
  int pages = 0;
  for (char c : text) pages += c == '\f';
  return pages;
}

// The trace messages without their time stamps, UTF-8.
std::vector<std::string> LogMessages(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < log.size();) {
    const size_t end = log.find("\r\n", start);
    std::string line = log.substr(start, end - start);
    line = line.substr(line.find(' ', line.find(' ') + 1) + 1);  // "d.m.yyyy hh.nn.ss.zzz "
    line.pop_back();                                             // the blank at the end
    lines.push_back(platform::Win1250ToUtf8(line));
    start = end + 2;
  }
  return lines;
}

}  // namespace

// ---- text search ---------------------------------------------------------

TEST(TextSearch, FindsEveryOccurrenceIgnoringCase) {
  engine::Document doc = Payslips();
  doc.pages[1].items.push_back(TextAt(20000, 70000, "nováková, NOVÁK, novák"));
  // Every character 1000 µm wide: the marks are exact.
  const report::TextWidth width = [](const engine::FontSpec&, const QString& t) {
    return 1000.0 * t.size();
  };
  struct Case {
    const char* needle;
    std::vector<std::pair<int, int>> hits;  // page, offset
  } cases[] = {
      {"novák", {{0, 4}, {1, 0}, {1, 10}, {1, 17}, {2, 5}}},
      {"STRANA 2", {{1, 0}}},
      {"výplatní", {{0, 0}, {1, 0}, {2, 0}}},
      {"aa", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needle);
    const std::vector<TextHit> hits = report::FindText(doc, QString::fromUtf8(c.needle), width);
    std::vector<std::pair<int, int>> got;
    for (const TextHit& h : hits) got.emplace_back(h.page, h.offset);
    EXPECT_EQ(got, c.hits);
  }
  const std::vector<TextHit> hits = report::FindText(doc, QStringLiteral("novák"), width);
  // "Jan Novák": 4 characters before the match, 5 in it; 12 pt is 4233 µm.
  EXPECT_DOUBLE_EQ(hits[0].rect.left(), 24000);
  EXPECT_DOUBLE_EQ(hits[0].rect.width(), 5000);
  EXPECT_NEAR(hits[0].rect.top(), 50000 - 4233.3, 1);
}

TEST(TextSearch, MarksStayInsideTheClipAndJustifiedRunsAreMarkedWhole) {
  engine::Document doc;
  doc.fonts.push_back(engine::FontSpec{});
  engine::Page page;
  page.width = kA4Width;
  page.height = kA4Height;
  page.items.push_back(TextAt(10000, 20000, "abc hledané", 0, {10000, 15000, 6000, 8000}));
  engine::TextRun justified = TextAt(10000, 40000, "rozložený hledaný text");
  justified.justifyWidth = 90000;
  page.items.push_back(justified);
  doc.pages.push_back(page);
  const report::TextWidth width = [](const engine::FontSpec&, const QString& t) {
    return 1000.0 * t.size();
  };
  const auto hits = report::FindText(doc, QStringLiteral("hledan"), width);
  ASSERT_EQ(hits.size(), 2u);
  // The match would run from 14000 to 20000; the clip ends at 16000.
  EXPECT_DOUBLE_EQ(hits[0].rect.left(), 14000);
  EXPECT_DOUBLE_EQ(hits[0].rect.right(), 16000);
  EXPECT_GE(hits[0].rect.top(), 15000);
  EXPECT_DOUBLE_EQ(hits[1].rect.left(), 10000);
  EXPECT_DOUBLE_EQ(hits[1].rect.width(), 90000);
}

// ---- message boxes -------------------------------------------------------

TEST(MessageBoxes, TitleIconTextAndOneButton) {
  const std::string text =
      platform::Utf8ToWin1250("Neexistuje soubor: /opt/RB\\M0W.RTM\r\nKONEC tisku");
  struct Case {
    const char* name;
    std::function<void()> show;
    QString title;
    QMessageBox::Icon icon;
  } cases[] = {
      {"simple message", [&] { report::ShowSimpleMessage(text); }, QStringLiteral("Tiskform"),
       QMessageBox::NoIcon},
      {"standard error box", [&] { report::ShowErrorBox(text); }, QStringLiteral("Tiskform"),
       QMessageBox::Critical},
      {"usage dialog", [&] { report::ShowErrorDialog(text); }, QStringLiteral("Chyba"),
       QMessageBox::Critical},
      {"N-field message through the sink",
       [&] {
         report::QtMessageSink sink;
         sink.Show(text, {}, platform::MessageKind::Error);
       },
       QStringLiteral("Tiskform"), QMessageBox::Critical},
      {"sink with a title of its own",
       [&] {
         report::QtMessageSink sink;
         sink.Show(text, platform::Utf8ToWin1250("Převod"), platform::MessageKind::Information);
       },
       QStringLiteral("Převod"), QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString title, shown;
    QMessageBox::Icon icon = QMessageBox::Question;
    int buttons = 0;
    OnNextModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return w->close(), void();
      title = box->windowTitle();
      shown = box->text();
      icon = box->icon();
      buttons = static_cast<int>(box->buttons().size());
      if (std::string(c.name) == "standard error box") Screenshot(box, "message-box.png");
      ClickOk(box);
    });
    c.show();
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(shown, QStringLiteral("Neexistuje soubor: /opt/RB\\M0W.RTM\nKONEC tisku"));
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, 1);
  }
}

// ---- main window and progress window -------------------------------------

TEST(MainWindow, CaptionAndPlace) {
  report::MainWindow main;
  EXPECT_EQ(main.windowTitle(), QStringLiteral("TISKFORM - jednoduchý tisk formulářů z Paylonu"));
  EXPECT_EQ(main.geometry(), QRect(75, 178, 696, 480));
  int closes = 0;
  main.onClose = [&] { ++closes; };
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  // The hidden memo with the tables' description, and the hidden labels.
  auto* memo = main.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->isVisible());
  const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 14);
  EXPECT_EQ(lines[1], QStringLiteral("F_SOUBDANI ... roční zúčtování daně    A3VW"));
  EXPECT_EQ(lines[3].indexOf(QLatin1Char('m')), 22);
  EXPECT_EQ(lines[12].indexOf(QLatin1Char('a')), 20);
  QStringList captions;
  for (int i = 1; i <= 7; ++i) {
    auto* label = main.findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    captions << label->text();
  }
  EXPECT_EQ(captions.join(QLatin1Char(' ')), QStringLiteral("S69W1 C1Wx A441 S65Wx S34 S421 S0W"));
  main.close();
  main.close();
  EXPECT_EQ(closes, 1);
}

TEST(ProgressWindow, CaptionSizePlaceAndGauge) {
  report::ProgressWindow w;
  w.Start(51);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Načítání dat ze souboru  do paměti"));
  EXPECT_EQ(w.size(), QSize(688, 55));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());  // a single, fixed border
  const Qt::WindowFlags flags = w.windowFlags();
  EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint));
  const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
  // A window manager may add its frame after the window was placed: within the frame's size.
  const int frame = w.frameGeometry().height() - w.height();
  EXPECT_LE((w.frameGeometry().center() - screenCentre).manhattanLength(), 2 + frame);
  EXPECT_EQ(w.gauge().geometry(), QRect(0, -1, 688, 56));
  EXPECT_TRUE(w.gauge().font().bold());
  EXPECT_EQ(w.gauge().Text(), QStringLiteral("0%"));
  for (int i = 0; i < 17; ++i) w.Step();
  EXPECT_EQ(w.gauge().Position(), 17);
  EXPECT_EQ(w.gauge().Text(), QStringLiteral("33%"));
  // The step painted the bar without the event loop: navy on the left, white on the right.
  const QImage image = w.gauge().grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 10), QColor(0, 0, 128));
  EXPECT_EQ(image.pixelColor(600, 10), QColor(Qt::white));
  Screenshot(&w, "progress-window.png");
  for (int i = 0; i < 34; ++i) w.Step();
  EXPECT_EQ(w.gauge().Text(), QStringLiteral("100%"));
}

// ---- the preview ---------------------------------------------------------

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts as a first run: one page at a time.
    QSettings(QStringLiteral("Tiskform"), QStringLiteral("Tiskform")).clear();
    hooks_.closing = [this] { ++closings_; };
    window_ = std::make_unique<PreviewWindow>(doc_, hooks_);
    window_->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    QApplication::setActiveWindow(window_.get());
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(),
                    static_cast<Qt::Key>(key), mods);
  }
  QAction* Action(const char* name) {
    return window_->findChild<QAction*>(QString::fromLatin1(name));
  }

  engine::Document doc_ = Payslips();
  report::PreviewHooks hooks_;
  int closings_ = 0;
  std::unique_ptr<PreviewWindow> window_;
  testutil::TempDir dir_;
};

TEST_F(PreviewTest, PageNavigationByKeysSpinBoxAndThumbnails) {
  EXPECT_EQ(window_->PageIndex(), 0);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(window_->PageIndex(), 1);
  Key(Qt::Key_End);
  EXPECT_EQ(window_->PageIndex(), 2);
  Key(Qt::Key_PageDown);  // past the last page: stays
  EXPECT_EQ(window_->PageIndex(), 2);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(window_->PageIndex(), 1);
  Key(Qt::Key_Home);
  EXPECT_EQ(window_->PageIndex(), 0);

  // Go to page: Ctrl+G, the number, Enter.
  Key(Qt::Key_G, Qt::ControlModifier);
  auto* box = window_->findChild<QSpinBox*>(QStringLiteral("pageBox"));
  ASSERT_EQ(QApplication::focusWidget(), box);
  QTest::keyClick(box, Qt::Key_3);
  Key(Qt::Key_Return);
  EXPECT_EQ(window_->PageIndex(), 2);
  EXPECT_EQ(window_->Thumbnails().currentRow(), 2);

  // A click on the second thumbnail.
  report::ThumbnailList& thumbs = window_->Thumbnails();
  const QRect second = thumbs.visualItemRect(thumbs.item(1));
  QTest::mouseClick(thumbs.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  EXPECT_EQ(window_->PageIndex(), 1);
  EXPECT_EQ(box->value(), 2);
  QTRY_COMPARE(thumbs.PaintedCount(), 3);
}

TEST_F(PreviewTest, ZoomModesKeysAndWheel) {
  report::PageView& view = window_->View();
  EXPECT_EQ(view.Zoom(), report::PageView::ZoomMode::kWholePage);
  // The whole page fits the view.
  EXPECT_LE(view.PageRect().height(), view.viewport()->height());
  EXPECT_FALSE(view.verticalScrollBar()->isVisible());

  QAction* hundred = nullptr;
  for (QAction* a : window_->actions())
    if (a->text() == QStringLiteral("100 %")) hundred = a;
  ASSERT_NE(hundred, nullptr);
  hundred->trigger();
  EXPECT_EQ(view.EffectivePercent(), 100);
  EXPECT_NEAR(view.PageRect().width(), 210 / 25.4 * view.logicalDpiX(), 1);
  auto* label = window_->findChild<QLabel*>(QStringLiteral("zoomLabel"));
  EXPECT_EQ(label->text(), QStringLiteral("100 %"));

  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(view.EffectivePercent(), 125);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(view.EffectivePercent(), 75);
  EXPECT_EQ(label->text(), QStringLiteral("75 %"));

  // Ctrl with the wheel zooms; the wheel alone scrolls.
  const QPoint centre = view.viewport()->rect().center();
  QWheelEvent up(centre, view.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &up);
  EXPECT_EQ(view.EffectivePercent(), 100);

  for (QAction* a : window_->actions())
    if (a->text() == QStringLiteral("Šířka stránky")) a->trigger();
  EXPECT_EQ(view.Zoom(), report::PageView::ZoomMode::kPageWidth);
  QApplication::processEvents();
  EXPECT_NEAR(view.PageRect().width(), view.viewport()->width() - 24, 2);
}

TEST_F(PreviewTest, ViewModesLayOutThePagesAndAreKeptForTheNextPreview) {
  using Layout = report::PageView::Layout;
  report::PageView& view = window_->View();
  EXPECT_EQ(view.PageLayout(), Layout::kSinglePage);
  struct Case {
    Qt::Key key;
    const char* action;
    Layout layout;
    const char* screenshot;
  } cases[] = {
      {Qt::Key_5, "continuous", Layout::kContinuous, "preview-continuous.png"},
      {Qt::Key_6, "twoPages", Layout::kTwoPages, "preview-two-pages.png"},
      {Qt::Key_4, "singlePage", Layout::kSinglePage, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Key(Qt::Key_Home);
    Key(c.key, Qt::ControlModifier);
    EXPECT_EQ(view.PageLayout(), c.layout);
    EXPECT_TRUE(Action(c.action)->isChecked());
    const QRectF first = view.PageRectOf(0), second = view.PageRectOf(1);
    switch (c.layout) {
      case Layout::kContinuous:
        // One below the other; the next page is a screen further down.
        EXPECT_GT(second.top(), first.bottom());
        EXPECT_EQ(second.left(), first.left());
        EXPECT_EQ(view.VisiblePages().front(), 0);
        Key(Qt::Key_PageDown);
        EXPECT_EQ(window_->PageIndex(), 1);
        EXPECT_NEAR(view.PageRectOf(1).top(), 12, 1);
        // Scrolled by hand: the page read is the topmost in view.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        EXPECT_EQ(window_->PageIndex(), 2);
        EXPECT_EQ(window_->findChild<QSpinBox*>(QStringLiteral("pageBox"))->value(), 3);
        view.verticalScrollBar()->setValue(0);
        EXPECT_EQ(window_->PageIndex(), 0);
        break;
      case Layout::kTwoPages:
        // Side by side, turned two at a time.
        EXPECT_EQ(second.top(), first.top());
        EXPECT_GT(second.left(), first.right());
        EXPECT_EQ(view.VisiblePages().front(), 0);
        EXPECT_EQ(view.VisiblePages().at(1), 1);
        Key(Qt::Key_PageDown);
        EXPECT_EQ(window_->PageIndex(), 2);
        Key(Qt::Key_PageUp);
        EXPECT_EQ(window_->PageIndex(), 0);
        break;
      case Layout::kSinglePage:
        EXPECT_TRUE(second.isEmpty());
        EXPECT_EQ(view.VisiblePages(), std::vector<int>{0});
        break;
    }
    // Smaller, so that the picture shows how the pages follow each other.
    if (c.layout == Layout::kContinuous) view.SetZoomPercent(50);
    QTRY_COMPARE(view.PendingTiles(), 0);
    if (c.screenshot) Screenshot(window_.get(), c.screenshot);
    view.SetZoom(report::PageView::ZoomMode::kWholePage);
    PreviewWindow next(doc_, hooks_);
    EXPECT_EQ(next.View().PageLayout(), c.layout);
  }
}

TEST_F(PreviewTest, OutlineOfTheGroupsGoesWhereEachStarts) {
  QTreeWidget& tree = window_->Outline();
  EXPECT_TRUE(tree.isVisible());
  ASSERT_EQ(tree.topLevelItemCount(), 3);
  QTreeWidgetItem* eva = tree.topLevelItem(1);
  EXPECT_EQ(eva->text(0), QStringLiteral("Eva Svobodová"));
  EXPECT_EQ(eva->text(1), QStringLiteral("2"));
  ASSERT_EQ(eva->childCount(), 1);
  QTreeWidgetItem* pay = eva->child(0);
  EXPECT_EQ(pay->text(0), QStringLiteral("Mzda"));

  // In the continuous view a click brings the group's first band to the top.
  Key(Qt::Key_5, Qt::ControlModifier);
  tree.expandAll();
  report::PageView& view = window_->View();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(pay).center());
  EXPECT_EQ(window_->PageIndex(), 1);
  const double scale = view.PageRectOf(1).width() / kA4Width;
  EXPECT_NEAR(view.PageRectOf(1).top() + 50000 * scale, 0, 1.5);
  EXPECT_EQ(window_->Thumbnails().currentRow(), 1);
  // And by keys: the entry below is the third person.
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(2));
  EXPECT_EQ(window_->PageIndex(), 2);
  QTRY_COMPARE(view.PendingTiles(), 0);
  QTRY_COMPARE(window_->Thumbnails().PaintedCount(), 3);
  Screenshot(window_.get(), "preview-outline.png");

  // Ctrl+Shift+O hides it and shows it again.
  Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(tree.isVisible());
  Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(tree.isVisible());

  // A report without groups has none.
  engine::Document plain = Payslips();
  plain.outline.clear();
  PreviewWindow without(plain, hooks_);
  without.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&without));
  EXPECT_FALSE(without.Outline().isVisible());
  EXPECT_FALSE(without.findChild<QAction*>(QStringLiteral("showOutline"))->isEnabled());
}

// Every tool of the tool bar has a key, a Czech tip and a name that a
// screen reader reads; so do the fields and panels.
TEST_F(PreviewTest, EveryToolHasAKeyATipAndAName) {
  auto* bar = window_->findChild<QToolBar*>(QStringLiteral("toolBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->accessibleName().isEmpty());
  QStringList names;
  for (QAction* a : bar->actions()) {
    QWidget* w = bar->widgetForAction(a);
    if (a->isSeparator() || !w) continue;
    SCOPED_TRACE(a->text().toStdString());
    if (qobject_cast<QToolButton*>(w)) {
      const auto* button = static_cast<QToolButton*>(w);
      // Buttons of actions have the action's keys; the Export button opens its menu by Ctrl+E.
      if (!button->menu()) {
        EXPECT_FALSE(a->shortcuts().isEmpty());
      }
      names << w->accessibleName();
    }
    // Plain captions and the spacer.
    if ((qobject_cast<QLabel*>(w) && w->accessibleName().isEmpty()) ||
        w->metaObject() == &QWidget::staticMetaObject)
      continue;
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
    if (!qobject_cast<QLabel*>(w)) {
      EXPECT_FALSE(w->toolTip().isEmpty()) << w->metaObject()->className();
    }
  }
  for (const char* name : {"Tisk…", "Export", "Zmenšit", "Zvětšit", "Souvislé stránky",
                           "Dvě strany vedle sebe", "Osnova", "Zavřít"})
    EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << ": " << names.join(QStringLiteral(", ")).toStdString();
  for (QWidget* w : std::initializer_list<QWidget*>{&window_->View(), &window_->Thumbnails(), &window_->Outline()})
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
  // The tips speak Czech.
  for (QAction* a : window_->actions()) {
    const QString tip = a->toolTip();
    for (const char* english : {"Zoom", "Print", "Page", "Close", "Find", "Search"})
      EXPECT_FALSE(tip.contains(QString::fromLatin1(english))) << tip.toStdString();
  }
  // Ctrl+E opens the Export menu.
  QWidget* popup = nullptr;
  QTimer::singleShot(200, [&] {
    popup = QApplication::activePopupWidget();
    if (popup) popup->close();
  });
  Key(Qt::Key_E, Qt::ControlModifier);
  QTRY_VERIFY(popup != nullptr);
  EXPECT_EQ(popup->actions().front()->objectName(), QStringLiteral("exportPdf"));
}

TEST_F(PreviewTest, SearchMarksTheHitsAndWalksThroughThem) {
  Key(Qt::Key_F, Qt::ControlModifier);
  auto* search = window_->findChild<QLineEdit*>(QStringLiteral("searchBox"));
  ASSERT_EQ(QApplication::focusWidget(), search);
  Type(search, QStringLiteral("NOVÁK"));
  Key(Qt::Key_Return);
  ASSERT_EQ(window_->Hits().size(), 2u);
  EXPECT_EQ(window_->CurrentHit(), 0);
  EXPECT_EQ(window_->PageIndex(), 0);
  auto* label = window_->findChild<QLabel*>(QStringLiteral("hitLabel"));
  EXPECT_EQ(label->text(), QStringLiteral(" Výskyt 1 z 2 "));

  // The hit is marked on the page: an orange tint where the name is.
  report::PageView& view = window_->View();
  QApplication::processEvents();
  const QImage shot = view.viewport()->grab().toImage();
  const double scale = view.PageRect().width() / kA4Width;
  const QRectF mark = window_->Hits()[0].rect;
  const QPoint inMark(static_cast<int>(view.PageRect().left() + mark.center().x() * scale),
                      static_cast<int>(view.PageRect().top() + (mark.top() + 300) * scale));
  const QColor c = shot.pixelColor(inMark);
  EXPECT_GT(c.red(), 200);
  EXPECT_LT(c.blue(), 150) << c.name().toStdString();
  Screenshot(window_.get(), "preview-search.png");

  Key(Qt::Key_Return);  // Enter again: the next hit, on page 3
  EXPECT_EQ(window_->CurrentHit(), 1);
  EXPECT_EQ(window_->PageIndex(), 2);
  Key(Qt::Key_F3);  // and round to the first
  EXPECT_EQ(window_->CurrentHit(), 0);
  EXPECT_EQ(window_->PageIndex(), 0);

  search->clear();
  Type(search, QStringLiteral("nic takového"));
  Key(Qt::Key_Return);
  EXPECT_TRUE(window_->Hits().empty());
  EXPECT_EQ(label->text(), QStringLiteral(" Nenalezeno "));
}

TEST_F(PreviewTest, ExportToPdfThroughTheFileChoice) {
  const std::string path = dir_ / "pasky";  // the suffix comes from the choice
  QString caption;
  window_->chooseFile = [&](const QString& c, const QString&, const QString&) {
    caption = c;
    return QString::fromUtf8(path.c_str());
  };
  Action("exportPdf")->trigger();
  EXPECT_EQ(caption, QStringLiteral("Export do PDF"));
  const std::string text = PdfText(path + ".pdf");
  EXPECT_EQ(PdfPages(text), 3) << text;
  EXPECT_NE(text.find("Petr Novák ml."), std::string::npos) << text;

  // Every file device has its entry; the web page and the TIFF as examples.
  for (const char* name : {"exportXhtml", "exportTiff"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Action(name), nullptr);
    Action(name)->trigger();
  }
  EXPECT_EQ(caption, QStringLiteral("Export do TIFF"));
  EXPECT_NE(testutil::ReadFile(path + ".xhtml").find("Petr Novák ml."), std::string::npos);
  EXPECT_EQ(testutil::ReadFile(path + ".tif").substr(0, 3), "II*");

  // Cancelled: nothing is written.
  window_->chooseFile = [](const QString&, const QString&, const QString&) { return QString(); };
  Action("exportPng")->trigger();
  EXPECT_FALSE(std::filesystem::exists(path + "-1.png"));
}

TEST_F(PreviewTest, ExportErrorsShowTheErrorBoxAndTheWindowGoesOn) {
  hooks_.exportJson = [](const std::string& path) {
    throw platform::EFCreateError(platform::Utf8ToWin1250("Nelze vytvořit soubor " + path));
  };
  window_ = std::make_unique<PreviewWindow>(doc_, hooks_);
  window_->chooseFile = [](const QString&, const QString&, const QString&) {
    return QStringLiteral("/nonexistent-folder/x.json");
  };
  window_->show();
  QString shown;
  OnNextModal([&](QWidget* w) {
    shown = qobject_cast<QMessageBox*>(w)->text();
    ClickOk(w);
  });
  Action("exportJson")->trigger();
  EXPECT_EQ(shown, QStringLiteral("Nelze vytvořit soubor /nonexistent-folder/x.json"));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(Action("exportCsv"), nullptr);  // no callback, no action
}

// Drives the print dialog that opens next: `choose` sets what the user
// sets, then Print (or Save); a dialog that stays open (an error shown) is
// closed.
void OnPrintDialog(std::function<void(report::PrintDialog*)> choose, bool* shown) {
  OnNextModal([=](QWidget* w) {
    auto* dialog = dynamic_cast<report::PrintDialog*>(w);
    if (!dialog) return w->close(), void();
    *shown = true;
    choose(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    if (dialog->isVisible()) dialog->reject();
  });
}

void Choose(report::PrintDialog* dialog, const QString& destination) {
  auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("destination"));
  const int index = combo->findData(destination);
  ASSERT_GE(index, 0) << destination.toStdString();
  combo->setCurrentIndex(index);
}

// The dialog offers every file device; the pages asked for go to the file
// through the same writer as --device, and the choice is offered next time.
TEST_F(PreviewTest, PrintToEveryKindOfFileThroughTheDialog) {
  const std::string pdf = dir_ / "tisk.pdf", xlsx = dir_ / "tisk.xlsx";
  bool shown = false;
  QStringList missing;
  QString error;
  OnPrintDialog(
      [&](report::PrintDialog* dialog) {
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("destination"));
        for (const engine::ExportDevice& device : engine::ExportDevices())
          if (combo->findData(QStringLiteral("device:") + QString::fromLatin1(device.name.data(), device.name.size())) < 0)
            missing << QString::fromLatin1(device.name.data(), device.name.size());
        Choose(dialog, QStringLiteral("device:pdf"));
        dialog->findChild<QLineEdit*>(QStringLiteral("path"))->setText(QString::fromStdString(pdf));
        // A range past the end is refused in the dialog, which stays open.
        QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("pageRanges")), Qt::LeftButton);
        dialog->findChild<QLineEdit*>(QStringLiteral("ranges"))->setText(QStringLiteral("2-5"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        error = dialog->findChild<QLabel*>(QStringLiteral("error"))->text();
        EXPECT_TRUE(dialog->isVisible());
        dialog->findChild<QLineEdit*>(QStringLiteral("ranges"))->setText(QStringLiteral("2-3"));
      },
      &shown);
  Key(Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(error, QStringLiteral("Strany zadejte čísly od 1 do 3, rozsahy pomlčkou a oddělené čárkou, např. 1-3, 5."));
  const std::string text = PdfText(pdf);
  EXPECT_EQ(PdfPages(text), 2) << text;
  EXPECT_EQ(text.find("Strana 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Eva Svobodová"), std::string::npos) << text;

  // The current page to a spreadsheet; the dialog starts where it was left.
  window_->GoToPage(2);
  QString path;
  OnPrintDialog(
      [&](report::PrintDialog* dialog) {
        path = dialog->findChild<QLineEdit*>(QStringLiteral("path"))->text();
        Choose(dialog, QStringLiteral("device:xlsx"));
        dialog->findChild<QLineEdit*>(QStringLiteral("path"))->setText(QString::fromStdString(xlsx));
        QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("currentPage")), Qt::LeftButton);
      },
      &shown);
  window_->Print();
  EXPECT_EQ(path, QString::fromStdString(pdf));
  EXPECT_EQ(ReadFile(xlsx).substr(0, 2), "PK");
  report::PrintDialog again(doc_, 0);
  EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("destination"))->currentData(),
            QStringLiteral("device:xlsx"));
  EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("path"))->text(), QString::fromStdString(xlsx));
}

// Needs the CUPS queue that writes PDF files (scripts/cups-pdf-queue.sh).
// Through PostScript the text does not survive; the pages and their size do.
TEST_F(PreviewTest, PrintTheCurrentPageToTheCupsPdfQueue) {
  const char* queue = std::getenv("TISKFORM_TEST_PRINTER");
  const QString printer = QString::fromUtf8(queue ? queue : "TiskformPDF");
  const char* outDir = std::getenv("TISKFORM_TEST_PRINTER_OUT");
  const std::string out = outDir ? outDir : "/var/spool/cups-pdf/tiskform";
  if (std::system(("lpstat -p '" + printer.toStdString() + "' >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no CUPS queue " << printer.toStdString();
  const std::string title = "tiskform-preview-test-" + std::to_string(::getpid());
  doc_.title = title;  // cups-pdf names the file by it
  window_ = std::make_unique<PreviewWindow>(doc_, hooks_);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  window_->GoToPage(1);
  bool shown = false;
  QString warning = QStringLiteral("not read");
  OnPrintDialog(
      [&](report::PrintDialog* dialog) {
        Choose(dialog, QStringLiteral("printer:") + printer);
        QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("currentPage")), Qt::LeftButton);
        warning = dialog->Warning();
      },
      &shown);
  window_->Print();
  ASSERT_TRUE(shown);
  EXPECT_EQ(warning, QString());  // the queue prints the whole sheet
  std::string pdf, info;
  for (int i = 0; i < 600 && info.find("Pages:") == std::string::npos; ++i) {
    QTest::qWait(100);
    std::error_code ec;
    if (pdf.empty() && std::filesystem::exists(out, ec))
      for (const auto& entry : std::filesystem::directory_iterator(out, ec))
        if (entry.path().filename().string().find(title) != std::string::npos)
          pdf = entry.path().string();
    if (pdf.empty()) continue;
    const std::string cmd = "pdfinfo '" + pdf + "' > '" + (dir_ / "info") + "' 2>/dev/null";
    if (std::system(cmd.c_str()) == 0) info = ReadFile(dir_ / "info");
  }
  ASSERT_FALSE(pdf.empty()) << "the queue wrote no PDF into " << out;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
  std::filesystem::remove(pdf);
}

// A laser printer's queue (scripts/cups-pdf-queue.sh makes one, which takes
// no jobs): its two-sided printing and trays are offered, ink within its
// unprintable margins is warned of, and the choices are kept.
TEST_F(PreviewTest, PrinterOptionsAndThePrintableAreaWarning) {
  const char* queue = std::getenv("TISKFORM_TEST_PRINTER");
  const QString printer = QString::fromUtf8(queue ? queue : "TiskformPDF") + QStringLiteral("Trays");
  if (std::system(("lpstat -p '" + printer.toStdString() + "' >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no CUPS queue " << printer.toStdString();
  // Page 3 has a note 2 mm from the paper's left edge.
  doc_.pages[2].items.push_back(TextAt(2000, 100000, "poznámka"));
  report::PrintDialog dialog(doc_, 0, window_.get());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::qWait(200);  // placed by a window manager, where one runs
  Choose(&dialog, QStringLiteral("printer:") + printer);
  auto* duplex = dialog.findChild<QComboBox*>(QStringLiteral("duplex"));
  auto* source = dialog.findChild<QComboBox*>(QStringLiteral("paperSource"));
  EXPECT_TRUE(duplex->isEnabled());
  EXPECT_EQ(duplex->count(), 3);
  EXPECT_TRUE(source->isEnabled());
  EXPECT_GE(source->count(), 3);
  // The margins the driver gives A4: 18 points left and right, 36 at the top and bottom.
  EXPECT_EQ(dialog.Warning(), QStringLiteral("Pozor: strana 3 má obsah mimo oblast, kterou tiskárna ") + printer +
                                  QStringLiteral(" potiskne (okraje vlevo 6,3, nahoře 12,7, vpravo 6,3, dole "
                                                 "12,7 mm). Sestava se nezmenšuje; co leží na okraji, se "
                                                 "nevytiskne."));
  QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("pageRanges")), Qt::LeftButton);
  dialog.findChild<QLineEdit*>(QStringLiteral("ranges"))->setText(QStringLiteral("1-2"));
  EXPECT_EQ(dialog.Warning(), QString());
  // Without margins (the PDF queue) there is nothing to warn of.
  Choose(&dialog, QStringLiteral("printer:") + printer.chopped(5));
  QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("allPages")), Qt::LeftButton);
  EXPECT_EQ(dialog.Warning(), QString());
  Choose(&dialog, QStringLiteral("printer:") + printer);
  EXPECT_FALSE(dialog.Warning().isEmpty());
  Screenshot(&dialog, "print-dialog.png");

  dialog.findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(3);
  dialog.findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(false);
  duplex->setCurrentIndex(duplex->findData(static_cast<int>(QPrinter::DuplexLongSide)));
  source->setCurrentIndex(2);
  const QString tray = source->currentData().toString();
  dialog.accept();
  const report::PrintChoice& c = dialog.Choice();
  EXPECT_EQ(c.printer, printer);
  EXPECT_EQ(c.device, nullptr);
  EXPECT_TRUE(c.pages.empty());
  EXPECT_EQ(c.copies, 3);
  EXPECT_FALSE(c.collate);
  EXPECT_EQ(c.duplex, QPrinter::DuplexLongSide);
  EXPECT_EQ(c.paperSource, tray);

  report::PrintDialog again(doc_, 0);
  EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("destination"))->currentData(),
            QStringLiteral("printer:") + printer);
  EXPECT_EQ(again.findChild<QSpinBox*>(QStringLiteral("copies"))->value(), 3);
  EXPECT_FALSE(again.findChild<QCheckBox*>(QStringLiteral("collate"))->isChecked());
  EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("duplex"))->currentData(),
            static_cast<int>(QPrinter::DuplexLongSide));
  EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("paperSource"))->currentData(), tray);
}

TEST_F(PreviewTest, EscapeClosesOnceWithTheCloseHandler) {
  QTRY_COMPARE(window_->Thumbnails().PaintedCount(), 3);
  Screenshot(window_.get(), "preview-window.png");
  Key(Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->result(), QDialog::Rejected);
  EXPECT_EQ(closings_, 1);
}

// A 2,000-page job of payslips with a group each: the preview opens at once
// and scrolls through every page, a screen at a time, painting only what
// comes into view. The times are printed, not asserted (bench/ has timings).
TEST(LongPreview, TwoThousandPagesOpenAndScrollFromFirstToLast) {
  QSettings(QStringLiteral("Tiskform"), QStringLiteral("Tiskform")).clear();
  const engine::Document three = Payslips();
  engine::Document doc;
  doc.title = three.title;
  doc.fonts = three.fonts;
  for (int i = 0; i < 2000; ++i) {
    engine::Page page = three.pages[static_cast<size_t>(i % 3)];
    // A payslip's worth of items: a table of thirty rows.
    for (int row = 0; row < 30; ++row) {
      const int32_t y = 90000 + row * 6000;
      page.items.push_back(TextAt(20000, y, "Položka " + std::to_string(row + 1)));
      page.items.push_back(TextAt(150000, y, std::to_string((i + 1) * 100 + row) + ",00 Kč"));
      page.items.push_back(engine::LineItem{15000, y + 1500, 195000, y + 1500});
    }
    doc.pages.push_back(std::move(page));
    doc.outline.push_back({0, "Zaměstnanec " + std::to_string(i + 1), i, 15000});
  }
  QElapsedTimer clock;
  clock.start();
  PreviewWindow window(doc, {});
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.SetPageLayout(report::PageView::Layout::kContinuous, false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  report::PageView& view = window.View();
  QTRY_COMPARE(view.PendingTiles(), 0);
  const qint64 opened = clock.elapsed();

  QScrollBar* bar = view.verticalScrollBar();
  qint64 slowest = 0, total = 0;
  int steps = 0;
  clock.restart();
  for (int value = 0;; value = std::min(value + bar->pageStep(), bar->maximum())) {
    QElapsedTimer frame;
    frame.start();
    bar->setValue(value);
    view.viewport()->repaint();  // what the screen shows after this step
    slowest = std::max(slowest, frame.elapsed());
    ++steps;
    // What a busy machine left white is painted before the next step, as
    // the event loop would.
    while (view.PendingTiles() > 0) view.viewport()->repaint();
    if (value == bar->maximum()) break;
  }
  total = clock.elapsed();
  EXPECT_EQ(view.VisiblePages().back(), 1999);
  EXPECT_EQ(window.PageIndex(), view.VisiblePages().front());
  // Every page came into view and was painted; the kept tiles stay within their budget.
  EXPECT_GE(view.Tiles().Painted(), 2000);
  EXPECT_LE(view.Tiles().Bytes(), report::PageTiles::kBudget);
  // The last page from the first, nothing kept: only the last pages are painted.
  bar->setValue(0);
  view.Tiles().Clear();
  clock.restart();
  window.GoToPage(1999);
  view.viewport()->repaint();
  const qint64 toEnd = clock.elapsed();
  std::printf("2,000-page preview: open and first page painted in %lld ms; %d screens scrolled "
              "first to last page in %lld ms, slowest screen %lld ms; last page from the first %lld ms; "
              "%ld tiles painted, %zu kept (%zu MB)\n",
              static_cast<long long>(opened), steps, static_cast<long long>(total),
              static_cast<long long>(slowest), static_cast<long long>(toEnd), view.Tiles().Painted(),
              view.Tiles().Count(), view.Tiles().Bytes() >> 20);
}

// ---- the whole windowed job ----------------------------------------------

// The windowed user interface, noting what the progress window showed.
class WatchedUi : public report::QtUserInterface {
 public:
  void ProgressStart(int maximum) override {
    QtUserInterface::ProgressStart(maximum);
    shown = Progress()->isVisible();
    caption = Progress()->windowTitle();
    this->maximum = Progress()->gauge().Maximum();
  }
  void ProgressEnd() override {
    if (Progress()) lastPosition = Progress()->gauge().Position();
    QtUserInterface::ProgressEnd();
  }
  bool shown = false;
  QString caption;
  int maximum = -1, lastPosition = -1;
};

class WindowedJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetRegional(platform::RegionalSettings{});
    data_ = dir_ / "data";
    home_ = dir_ / "home";
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(home_ + "/RB");
    WriteFile(home_ + "/TISKFORM.INI", "1");
    WriteFile(home_ + "/RB/M0W.RTM", "object TppReport\nend\n");
    previous_ = platform::SetMessageSink(std::make_shared<report::QtMessageSink>());
  }
  void TearDown() override { platform::SetMessageSink(previous_); }

  int RunJob(const std::string& file, const report::LayoutFunction& layout) {
    std::vector<std::string> args = {"M0W", "F", data_, file, "SKSOUBOR"};
    report::TFTiskform form(args, home_ + "/", ui_);
    return report::RunWindowedJob(form, ui_, layout);
  }
  std::vector<std::string> Log() { return LogMessages(ReadFile(home_ + "/TISKFORM.LOG")); }

  testutil::TempDir dir_;
  std::string data_, home_;
  WatchedUi ui_;
  std::shared_ptr<platform::MessageSink> previous_;
};

TEST_F(WindowedJobTest, ProgressThenTheMaximisedPreviewAndClosingItEndsTheProgram) {
  std::vector<runtest::Record> records;
  for (int i = 1; i <= 51; ++i) records.push_back({{"Osoba", std::to_string(i)}});
  runtest::WriteTable(data_, "F_PRIJMYI", "P.DAT", records);
  int loaded = -1;
  bool maximised = false, mainVisible = false;
  int pages = 0;
  OnNextModal([&](QWidget* w) {
    auto* preview = dynamic_cast<PreviewWindow*>(w);
    if (!preview) {
      // Not what should come: say what it was, and end the job.
      if (auto* box = qobject_cast<QMessageBox*>(w)) ADD_FAILURE() << box->text().toStdString();
      w->close();
      CloseMainWindowSoon();
      return;
    }
    maximised = preview->windowState() & Qt::WindowMaximized;
    pages = preview->PageCount();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == QStringLiteral("FTiskform")) mainVisible = top->isVisible();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
    // The job's data from the preview: CSV and JSON, through the run's exports.
    for (const char* name : {"data.csv", "data.json"}) {
      const QString path = QString::fromUtf8((dir_ / name).c_str());
      preview->chooseFile = [path](const QString&, const QString&, const QString&) { return path; };
      const std::string action = std::string("export") + (name[5] == 'c' ? "Csv" : "Json");
      preview->findChild<QAction*>(QString::fromLatin1(action.c_str()))->trigger();
    }
    QTest::keyClick(preview, Qt::Key_Escape);
  });
  // The job's own print step: its report, checkpoint 20, the engine's layout.
  const int code = RunJob("P.DAT", [&](report::TFTiskform& form) {
    loaded = form.Mem()->RecordCount();
    return report::LayOutForScreen(form);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(loaded, 51);
  EXPECT_TRUE(ui_.shown);
  EXPECT_EQ(ui_.caption, QStringLiteral("Načítání dat ze souboru  do paměti"));
  EXPECT_EQ(ui_.maximum, 51);
  EXPECT_EQ(ui_.lastPosition, 51);
  EXPECT_EQ(ui_.Progress(), nullptr);  // closed after the loop
  EXPECT_TRUE(maximised);
  EXPECT_TRUE(mainVisible);  // behind the preview
  EXPECT_GE(pages, 1);
  const std::string csv = ReadFile(dir_ / "data.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 52) << csv.substr(0, 300);  // header + 51
  EXPECT_NE(ReadFile(dir_ / "data.json").find("\"M0W\""), std::string::npos);
  std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 10u);
  const std::vector<std::string> end(log.end() - 10, log.end());
  EXPECT_EQ(end, (std::vector<std::string>{
                     "TFTiskform.FormShow: 20 - Před R_X113.Print",
                     "TFTiskform.R_X113PPreviewFormCreate: 22 - Z",
                     "TFTiskform.R_X113PPreviewFormCreate: 23 - K",
                     "TFTiskform.R_X113PPreviewFormClose: 24 - Z",
                     "TFTiskform.FormClose: 26 - Z",
                     "TFTiskform.FormClose: 27 - K",
                     "TFTiskform.R_X113PPreviewFormClose: 25 - K",
                     "TFTiskform.FormShow: 21 - Po R_X113.Print",
                     "************ KONEC programu Tiskform",
                     "",
                 }));
  EXPECT_EQ(*(log.end() - 11), "TFTiskform.FormShow: 12 - Po DataSource1.DataSet := Mem");
}

TEST_F(WindowedJobTest, AnErrorShowsTheErrorBoxAndTheMainWindowStaysUntilClosed) {
  QString title, text;
  bool stayed = false;
  OnNextModal([&](QWidget* w) {
    title = w->windowTitle();
    text = qobject_cast<QMessageBox*>(w)->text();
    ClickOk(w);
    // Once the box is gone, the main window is still there; the user closes it.
    QTimer::singleShot(100, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("FTiskform") && top->isVisible()) {
          stayed = true;
          top->close();
        }
    });
  });
  bool laidOut = false;
  const int code = RunJob("NONE.DAT", [&](report::TFTiskform&) {
    laidOut = true;
    return engine::Document{};
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(title, QStringLiteral("Tiskform"));
  EXPECT_EQ(text, QStringLiteral("F_PRIJMYI: uvedená tabulka neexistuje"));
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(laidOut);
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "TFTiskform.FormClose: 26 - Z");
  EXPECT_EQ(log.back(), "TFTiskform.FormClose: 27 - K");
}

TEST_F(WindowedJobTest, ATemplateTheLayoutCannotReadEndsTheRunInTheErrorBox) {
  runtest::WriteTable(data_, "F_PRIJMYI", "P.DAT", {{{"Osoba", "1"}}});
  QString text;
  OnNextModal([&](QWidget* w) {
    text = qobject_cast<QMessageBox*>(w)->text();
    ClickOk(w);
    CloseMainWindowSoon();
  });
  const int code = RunJob("P.DAT", [](report::TFTiskform&) -> engine::Document {
    throw platform::Exception("RB/M0W.RTM:3: neznámý objekt");
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(text, QStringLiteral("RB/M0W.RTM:3: neznámý objekt"));
  const std::vector<std::string> log = Log();
  // Nothing printed: no end of a print, and the user's close ends the log.
  EXPECT_EQ(std::count(log.begin(), log.end(), "TFTiskform.FormShow: 21 - Po R_X113.Print"), 0);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), "TFTiskform.FormClose: 27 - K");
}

// The program itself on the test's X server: the preview of a job with more
// than 50 records; Escape, sent as a user's key press, ends the program.
TEST_F(WindowedJobTest, TheProgramEndsWhenThePreviewCloses) {
  if (std::system("xdotool version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is not installed";
  std::vector<runtest::Record> records;
  for (int i = 1; i <= 60; ++i) records.push_back({{"Osoba", std::to_string(i)}});
  runtest::WriteTable(data_, "F_PRIJMYI", "P.DAT", records);
  const std::string cmd = "cd '" + dir_.path() + "' && (env -u TISKFORM_DEVICE TISKFORM_HOME='" +
                          home_ + "' " TISKFORM_EXE " M0W F '" + data_ +
                          "' P.DAT SKSOUBOR >out 2>err; echo $? >rc) &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string find =
      "xdotool search --name 'Náhled tisku' 2>/dev/null | head -1 > '" + (dir_ / "window") + "'";
  std::string window;
  for (int i = 0; i < 300 && window.empty(); ++i) {
    QTest::qWait(100);
    ASSERT_EQ(std::system(find.c_str()), 0);
    window = ReadFile(dir_ / "window");
  }
  ASSERT_FALSE(window.empty()) << "no preview window; stderr: " << ReadFile(dir_ / "err");
  window.pop_back();  // the line end
  const std::string escape = "xdotool windowfocus --sync " + window + " key Escape";
  ASSERT_EQ(std::system(escape.c_str()), 0);
  for (int i = 0; i < 100 && ReadFile(dir_ / "rc").empty(); ++i) QTest::qWait(100);
  EXPECT_EQ(ReadFile(dir_ / "rc"), "0\n") << ReadFile(dir_ / "err");
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 12u);
  EXPECT_EQ(log[1], "************ ZAČÁTEK programu Tiskform");
  const std::vector<std::string> end(log.end() - 11, log.end());
  EXPECT_EQ(end, (std::vector<std::string>{
                     "TFTiskform.FormShow: 12 - Po DataSource1.DataSet := Mem",
                     "TFTiskform.FormShow: 20 - Před R_X113.Print",
                     "TFTiskform.R_X113PPreviewFormCreate: 22 - Z",
                     "TFTiskform.R_X113PPreviewFormCreate: 23 - K",
                     "TFTiskform.R_X113PPreviewFormClose: 24 - Z",
                     "TFTiskform.FormClose: 26 - Z",
                     "TFTiskform.FormClose: 27 - K",
                     "TFTiskform.R_X113PPreviewFormClose: 25 - K",
                     "TFTiskform.FormShow: 21 - Po R_X113.Print",
                     "************ KONEC programu Tiskform",
                     "",
                 }));
}
