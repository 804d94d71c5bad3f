/*
 * Builds the preview dialog: a tool bar, then a row with an outline tree of the document's groups,
 * a thumbnail list and the page view. The page view's pageChanged and zoomChanged callbacks,
 * together with the thumbnails' pageChosen, funnel into PageShown() and ShowZoom(). These two keep
 * the page box, the zoom label and the check marks in step with the view. Search, print and export
 * act on the same document, and an error they raise is shown by Guarded() while the window stays
 * open. The page layout persists through QSettings. ShowPreview() builds the window on the stack,
 * fills the screen's available area and runs it modally.
 */
#include "report/windows/preview_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QHeaderView>
#include <QVBoxLayout>
#include <exception>

#include "engine/paint/devices.h"
#include "engine/paint/print_pages.h"
#include "report/windows/message_boxes.h"
#include "report/windows/page_view.h"
#include "report/windows/print_dialog.h"
#include "report/windows/qt_text.h"
#include "report/windows/thumbnail_list.h"

namespace report {
namespace {

// Runs `work`; an error it raises is shown in the standard error box and the
// window goes on.
template <typename Work>
void Guarded(Work&& work) {
  // Print and Export set a wait cursor before the work and restore it after. A throw skips that
  // restore, so the catch restores the cursor here before the message box appears.
  try {
    work();
  } catch (const std::exception& e) {
    QGuiApplication::restoreOverrideCursor();
    ShowErrorBox(MessageToWin1250(e.what()));
  }
}

QAction* MakeAction(QWidget* owner, const QString& text, const QList<QKeySequence>& keys,
                    QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
  // The action's own text is also stored as a property. The end of BuildToolBar reads that
  // property back to name the buttons for screen readers.
  auto* a = new QAction(text, owner);
  a->setProperty("accessibleName", text);
  // The platform's standard keys may already be among the ones given; a key
  // bound twice would be ambiguous and do nothing.
  QList<QKeySequence> unique;
  // Example: QKeySequence::ZoomOut is Ctrl+- on many platforms, so the list Ctrl+- and Ctrl+Minus
  // keeps a single Ctrl+-. Empty sequences are also dropped; a standard key can be empty on a
  // platform that has none.
  for (const QKeySequence& k : keys)
    if (!k.isEmpty() && !unique.contains(k)) unique.append(k);
  a->setShortcuts(unique);
  // SP_CustomBase is used as the marker for "no icon".
  if (icon != QStyle::SP_CustomBase) a->setIcon(owner->style()->standardIcon(icon));
  if (!unique.isEmpty())
    a->setToolTip(text + QStringLiteral(" (") + unique.front().toString(QKeySequence::NativeText) +
                  QLatin1Char(')'));
  // A shortcut fires only for an action added to a widget. Adding it to the window makes the keys
  // work even for actions that are not on the tool bar.
  owner->addAction(a);
  return a;
}

// A small picture of the pages as a view mode shows them: `across` by
// `down` sheets.
QIcon LayoutIcon(int across, int down) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(60, 60, 60));
  // One sheet across is 12 pixels wide and two are 9 each; one sheet down is 18 tall and two are 9
  // each.
  const int w = across == 1 ? 12 : 9, h = down == 1 ? 18 : 9, gap = 2;
  // Example: two across and one down give a width of 9 + 2 + 9 = 20, so left = 2, and a height of
  // 18, so top = 3.
  const int left = (24 - (across * w + (across - 1) * gap)) / 2;
  const int top = (24 - (down * h + (down - 1) * gap)) / 2;
  for (int a = 0; a < across; ++a)
    for (int d = 0; d < down; ++d) {
      // The sheet is one pixel smaller than its cell, so the outline drawn by drawRect stays
      // within the cell.
      const QRect sheet(left + a * (w + gap), top + d * (h + gap), w - 1, h - 1);
      p.fillRect(sheet, Qt::white);
      p.drawRect(sheet);
    }
  return QIcon(pixmap);
}

}  // namespace

PreviewWindow::PreviewWindow(const engine::Document& doc, PreviewHooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      doc_(doc),
      hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("previewWindow"));
  const QString title = FromUtf8(doc_.title);
  setWindowTitle(title.isEmpty() ? QStringLiteral("Náhled tisku")
                                 : QStringLiteral("Náhled tisku – ") + title);
  setModal(true);

  // Print and Export both ask for a file name through this member. The file name it suggests is
  // derived from the document and the suffix.
  chooseFile = [this](const QString& caption, const QString& filter, const QString& suffix) {
    return QFileDialog::getSaveFileName(this, caption, DefaultFileName(doc_, suffix), filter);
  };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("toolBar"));
  layout->addWidget(bar);
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  // The outline is built before view_ exists. Its jump handler reads view_ only when a signal
  // arrives, which cannot happen before the constructor has finished.
  outline_ = BuildOutline();
  thumbs_ = new ThumbnailList(doc_, this);
  view_ = new PageView(doc_, this);
  body->addWidget(outline_);
  body->addWidget(thumbs_);
  // Only the page view stretches. The outline and the thumbnail list keep their own widths.
  body->addWidget(view_, 1);
  layout->addLayout(body, 1);
  // The tool bar is built after view_ and thumbs_ exist, because its actions and ShowZoom() use
  // them.
  BuildToolBar(bar);

  view_->pageChanged = [this](int index) { PageShown(index); };
  view_->zoomChanged = [this] { ShowZoom(); };
  thumbs_->pageChosen = [this](int index) { GoToPage(index); };
  // The way of showing pages chosen last time.
  const QString layoutName = QSettings(QStringLiteral("Tiskform"), QStringLiteral("Tiskform"))
                                 .value(QStringLiteral("preview/pageLayout"))
                                 .toString();
  // A missing or unknown saved value gives the single-page layout. remember is false, so reading
  // the setting does not write it back.
  SetPageLayout(layoutName == QStringLiteral("continuous") ? PageView::Layout::kContinuous
                : layoutName == QStringLiteral("two")      ? PageView::Layout::kTwoPages
                                                           : PageView::Layout::kSinglePage,
                false);
  // These calls fill the page box, the zoom label and the hit label before the window first shows.
  PageShown(0);
  ShowZoom();
  ShowHits();
  view_->setFocus();
}

PreviewWindow::~PreviewWindow() = default;

QTreeWidget* PreviewWindow::BuildOutline() {
  auto* tree = new QTreeWidget(this);
  tree->setObjectName(QStringLiteral("outline"));
  tree->setAccessibleName(QStringLiteral("Osnova sestavy"));
  tree->setToolTip(QStringLiteral("Skupiny sestavy; výběr přejde na jejich stranu"));
  tree->setHeaderLabels({QStringLiteral("Skupina"), QStringLiteral("Strana")});
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  tree->setUniformRowHeights(true);
  // A fixed width means the view's share of the row does not change as the tree opens or closes
  // groups.
  tree->setFixedWidth(230);
  // Each group under the group it is in.
  std::vector<QTreeWidgetItem*> open;
  QList<QTreeWidgetItem*> top;
  for (size_t i = 0; i < doc_.outline.size(); ++i) {
    const engine::OutlineEntry& entry = doc_.outline[i];
    // open is the chain of the latest item at each depth. Trimming it to the entry's level leaves
    // the new item's parent at its back. Example: levels 0, 1, 1, 0 give A, then B under A, then C
    // under A, then D at the top. A level deeper than the chain allows, say 0 then 3, hangs under
    // the last item. A negative level counts as 0.
    open.resize(std::min(open.size(), static_cast<size_t>(std::max(entry.level, 0))));
    auto* item = open.empty() ? new QTreeWidgetItem : new QTreeWidgetItem(open.back());
    if (open.empty()) top.append(item);
    item->setText(0, entry.caption.empty() ? QStringLiteral("(bez hodnoty)") : FromUtf8(entry.caption));
    item->setText(1, QString::number(entry.page + 1));
    item->setTextAlignment(1, Qt::AlignRight);
    // The item stores the index of its entry in doc_.outline, and the jump handler reads it back.
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    open.push_back(item);
  }
  tree->addTopLevelItems(top);
  // A document without an outline hides the tree.
  tree->setVisible(!doc_.outline.empty());
  auto jump = [this](QTreeWidgetItem* item) {
    if (!item) return;
    const auto& entry = doc_.outline[static_cast<size_t>(item->data(0, Qt::UserRole).toInt())];
    // ShowPlace() scrolls to the group's place on its page, entry.y µm from the page's top.
    view_->ShowPlace(entry.page, entry.y);
    // This syncs the page box and the thumbnails even when the page index did not change, since
    // pageChanged then does not fire.
    PageShown(view_->PageIndex());
  };
  // currentItemChanged covers keyboard moves. itemClicked covers a click on the item that is
  // already current, which does not change the current item.
  connect(tree, &QTreeWidget::currentItemChanged, this,
          [jump](QTreeWidgetItem* item, QTreeWidgetItem*) { jump(item); });
  connect(tree, &QTreeWidget::itemClicked, this, [jump](QTreeWidgetItem* item, int) { jump(item); });
  return tree;
}

void PreviewWindow::SetPageLayout(PageView::Layout layout, bool remember) {
  view_->SetPageLayout(layout);
  // The check marks are set only when the layout actions exist. In the constructor they are
  // created by BuildToolBar before this runs.
  if (layoutActions_[0]) {
    layoutActions_[0]->setChecked(layout == PageView::Layout::kSinglePage);
    layoutActions_[1]->setChecked(layout == PageView::Layout::kContinuous);
    layoutActions_[2]->setChecked(layout == PageView::Layout::kTwoPages);
  }
  // Changing the layout can refit the zoom, so the zoom label and the zoom check marks are
  // refreshed.
  ShowZoom();
  if (remember)
    QSettings(QStringLiteral("Tiskform"), QStringLiteral("Tiskform"))
        .setValue(QStringLiteral("preview/pageLayout"),
                  layout == PageView::Layout::kContinuous ? QStringLiteral("continuous")
                  : layout == PageView::Layout::kTwoPages ? QStringLiteral("two")
                                                          : QStringLiteral("single"));
}

void PreviewWindow::BuildToolBar(QToolBar* bar) {
  QAction* print = MakeAction(this, QStringLiteral("Tisk…"), {QKeySequence::Print});
  print->setObjectName(QStringLiteral("print"));
  connect(print, &QAction::triggered, this, &PreviewWindow::Print);
  bar->addAction(print);

  auto* exportMenu = new QMenu(this);
  auto addExport = [&](const QString& text, const char* name, void (PreviewWindow::*slot)()) {
    QAction* a = exportMenu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    // Export actions live in a menu, and adding them to the window as well keeps their triggers
    // available while the menu is closed.
    addAction(a);
  };
  for (const engine::ExportDevice& device : engine::ExportDevices()) {
    // "exportPdf", "exportXlsx", …
    QString name = QString::fromLatin1(device.name.data(), static_cast<qsizetype>(device.name.size()));
    // The device's name is capitalised so the object name reads in camel case, for example "pdf"
    // becomes "exportPdf".
    name[0] = name[0].toUpper();
    QAction* a = exportMenu->addAction(FromUtf8(std::string(device.title)));
    a->setObjectName(QStringLiteral("export") + name);
    // The lambda keeps a reference to the device, so the entry returned by engine::ExportDevices()
    // must outlive the window.
    connect(a, &QAction::triggered, this, [this, &device] { ExportTo(device); });
    addAction(a);
  }
  // The data exports appear only when the caller supplied a writer for them.
  if (hooks_.exportJson)
    addExport(QStringLiteral("Data do JSON…"), "exportJson", &PreviewWindow::ExportJson);
  if (hooks_.exportCsv)
    addExport(QStringLiteral("Data do CSV…"), "exportCsv", &PreviewWindow::ExportCsv);
  auto* exportButton = new QToolButton(bar);
  exportButton->setText(QStringLiteral("Export"));
  exportButton->setToolTip(QStringLiteral("Uložit sestavu do souboru"));
  exportButton->setMenu(exportMenu);
  exportButton->setPopupMode(QToolButton::InstantPopup);
  exportButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addWidget(exportButton);
  QAction* exportKey = MakeAction(this, QStringLiteral("Export"), {QKeySequence(Qt::CTRL | Qt::Key_E)});
  // Ctrl+E opens the export button's menu, just as a click on the button does.
  connect(exportKey, &QAction::triggered, exportButton, &QToolButton::showMenu);
  exportButton->setToolTip(exportButton->toolTip() + QStringLiteral(" (") +
                           exportKey->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
  exportButton->setAccessibleName(QStringLiteral("Export"));
  bar->addSeparator();

  QAction* first = MakeAction(this, QStringLiteral("První strana"),
                              {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)},
                              QStyle::SP_MediaSkipBackward);
  QAction* previous = MakeAction(this, QStringLiteral("Předchozí strana"),
                                 {QKeySequence(Qt::Key_PageUp)}, QStyle::SP_MediaSeekBackward);
  QAction* next = MakeAction(this, QStringLiteral("Další strana"), {QKeySequence(Qt::Key_PageDown)},
                             QStyle::SP_MediaSeekForward);
  QAction* last = MakeAction(this, QStringLiteral("Poslední strana"),
                             {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)},
                             QStyle::SP_MediaSkipForward);
  QAction* goTo =
      MakeAction(this, QStringLiteral("Přejít na stranu"), {QKeySequence(Qt::CTRL | Qt::Key_G)});
  connect(first, &QAction::triggered, this, [this] { GoToPage(0); });
  // Two pages side by side turn as a book's.
  auto step = [this](int by) {
    // Outside the two-page layout, previous and next move by one page. GoToPage() clamps a step
    // past either end.
    if (view_->PageLayout() != PageView::Layout::kTwoPages) return GoToPage(PageIndex() + by);
    // In the two-page layout a step moves a whole spread. Example: at index 5 the spread starts at
    // 4, so next goes to 6 and previous goes to 2.
    GoToPage(PageIndex() / 2 * 2 + 2 * by);
  };
  connect(previous, &QAction::triggered, this, [step] { step(-1); });
  connect(next, &QAction::triggered, this, [step] { step(1); });
  connect(last, &QAction::triggered, this, [this] { GoToPage(PageCount() - 1); });
  bar->addAction(first);
  bar->addAction(previous);
  bar->addWidget(new QLabel(QStringLiteral(" Strana "), bar));
  pageBox_ = new QSpinBox(bar);
  pageBox_->setObjectName(QStringLiteral("pageBox"));
  // The range keeps a minimum of 1 so that an empty document still gives a valid range.
  pageBox_->setRange(1, std::max(PageCount(), 1));
  // Without keyboard tracking, typing "12" jumps once, to page 12, when the edit is finished. It
  // does not jump to page 1 first.
  pageBox_->setKeyboardTracking(false);
  pageBox_->setToolTip(goTo->toolTip());
  pageBox_->setAccessibleName(QStringLiteral("Číslo strany"));
  // The box shows 1-based numbers and GoToPage takes 0-based indexes.
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { GoToPage(value - 1); });
  connect(goTo, &QAction::triggered, this, [this] {
    pageBox_->setFocus();
    pageBox_->selectAll();
  });
  bar->addWidget(pageBox_);
  pageCount_ = new QLabel(QStringLiteral(" z %1 ").arg(PageCount()), bar);
  bar->addWidget(pageCount_);
  bar->addAction(next);
  bar->addAction(last);
  bar->addSeparator();

  auto* zoomGroup = new QActionGroup(this);
  // ExclusiveOptional lets all three zoom actions be unchecked. That happens when the zoom is a
  // fixed percentage other than 100.
  zoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  wholePage_ =
      MakeAction(this, QStringLiteral("Celá stránka"), {QKeySequence(Qt::CTRL | Qt::Key_1)});
  pageWidth_ =
      MakeAction(this, QStringLiteral("Šířka stránky"), {QKeySequence(Qt::CTRL | Qt::Key_2)});
  actualSize_ = MakeAction(this, QStringLiteral("100 %"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
  for (QAction* a : {wholePage_, pageWidth_, actualSize_}) {
    a->setCheckable(true);
    zoomGroup->addAction(a);
    bar->addAction(a);
  }
  // Each zoom action refreshes the label and the check marks itself, because zoomChanged fires
  // only when the scale actually changes.
  connect(wholePage_, &QAction::triggered, this, [this] {
    view_->SetZoom(PageView::ZoomMode::kWholePage);
    ShowZoom();
  });
  connect(pageWidth_, &QAction::triggered, this, [this] {
    view_->SetZoom(PageView::ZoomMode::kPageWidth);
    ShowZoom();
  });
  connect(actualSize_, &QAction::triggered, this, [this] {
    view_->SetZoomPercent(100);
    ShowZoom();
  });
  QAction* zoomOut = MakeAction(this, QStringLiteral("Zmenšit"),
                                {QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  QAction* zoomIn = MakeAction(this, QStringLiteral("Zvětšit"),
                               {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  zoomOut->setText(QStringLiteral("−"));
  zoomIn->setText(QStringLiteral("+"));
  connect(zoomOut, &QAction::triggered, this, [this] {
    view_->ZoomOut();
    ShowZoom();
  });
  connect(zoomIn, &QAction::triggered, this, [this] {
    view_->ZoomIn();
    ShowZoom();
  });
  bar->addAction(zoomOut);
  zoomLabel_ = new QLabel(bar);
  zoomLabel_->setObjectName(QStringLiteral("zoomLabel"));
  // The label's minimum width fits the widest text it can show, so the tool bar does not shift as
  // the zoom changes.
  zoomLabel_->setMinimumWidth(
      zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral(" 400 % ")));
  zoomLabel_->setAlignment(Qt::AlignCenter);
  zoomLabel_->setAccessibleName(QStringLiteral("Zvětšení"));
  bar->addWidget(zoomLabel_);
  bar->addAction(zoomIn);
  bar->addSeparator();

  auto* layoutGroup = new QActionGroup(this);
  const struct {
    const char* name;
    QString text;
    Qt::Key key;
    PageView::Layout layout;
    // across and down describe the icon: how many sheets side by side and how many one below
    // another.
    int across, down;
  } layouts[] = {
      {"singlePage", QStringLiteral("Jedna strana"), Qt::Key_4, PageView::Layout::kSinglePage, 1, 1},
      {"continuous", QStringLiteral("Souvislé stránky"), Qt::Key_5, PageView::Layout::kContinuous, 1, 2},
      {"twoPages", QStringLiteral("Dvě strany vedle sebe"), Qt::Key_6, PageView::Layout::kTwoPages, 2, 1},
  };
  for (size_t i = 0; i < std::size(layouts); ++i) {
    QAction* a = MakeAction(this, layouts[i].text, {QKeySequence(Qt::CTRL | layouts[i].key)});
    a->setObjectName(QString::fromLatin1(layouts[i].name));
    a->setIcon(LayoutIcon(layouts[i].across, layouts[i].down));
    a->setCheckable(true);
    layoutGroup->addAction(a);
    bar->addAction(a);
    const PageView::Layout layout = layouts[i].layout;
    // A layout chosen here is remembered for the next preview.
    connect(a, &QAction::triggered, this, [this, layout] { SetPageLayout(layout, true); });
    // The actions are kept so that SetPageLayout() can check the one that matches the view.
    layoutActions_[i] = a;
  }
  QAction* outline = MakeAction(this, QStringLiteral("Osnova"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
  outline->setObjectName(QStringLiteral("showOutline"));
  outline->setCheckable(true);
  // The toggle is checked and enabled only when the document has an outline.
  outline->setChecked(!doc_.outline.empty());
  outline->setEnabled(!doc_.outline.empty());
  connect(outline, &QAction::toggled, this, [this](bool on) {
    outline_->setVisible(on);
    if (on) outline_->setFocus();
  });
  bar->addAction(outline);
  bar->addSeparator();

  searchBox_ = new QLineEdit(bar);
  searchBox_->setObjectName(QStringLiteral("searchBox"));
  searchBox_->setPlaceholderText(QStringLiteral("Hledat text (Ctrl+F)"));
  searchBox_->setClearButtonEnabled(true);
  searchBox_->setMaximumWidth(220);
  searchBox_->setAccessibleName(QStringLiteral("Hledaný text"));
  searchBox_->setToolTip(QStringLiteral("Hledaný text; Enter najde další výskyt"));
  connect(searchBox_, &QLineEdit::returnPressed, this, [this] {
    // The same key both starts a search and steps through its results. A changed text starts a new
    // search; an unchanged one moves to the next hit.
    if (searchBox_->text() != searched_)
      Search(searchBox_->text());
    else
      NextHit();
  });
  bar->addWidget(searchBox_);
  QAction* find = MakeAction(this, QStringLiteral("Hledat"), {QKeySequence::Find});
  connect(find, &QAction::triggered, this, [this] {
    searchBox_->setFocus();
    searchBox_->selectAll();
  });
  QAction* previousHit = MakeAction(this, QStringLiteral("Předchozí výskyt"),
                                    {QKeySequence::FindPrevious}, QStyle::SP_ArrowUp);
  QAction* nextHit = MakeAction(this, QStringLiteral("Další výskyt"), {QKeySequence::FindNext},
                                QStyle::SP_ArrowDown);
  connect(previousHit, &QAction::triggered, this, &PreviewWindow::PreviousHit);
  connect(nextHit, &QAction::triggered, this, [this] {
    // F3 after typing a new text searches for it first.
    if (searchBox_->text() != searched_)
      Search(searchBox_->text());
    else
      NextHit();
  });
  bar->addAction(previousHit);
  bar->addAction(nextHit);
  hitLabel_ = new QLabel(bar);
  hitLabel_->setObjectName(QStringLiteral("hitLabel"));
  bar->addWidget(hitLabel_);

  auto* spacer = new QWidget(bar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  QAction* close = MakeAction(this, QStringLiteral("Zavřít"), {QKeySequence(Qt::Key_Escape)},
                              QStyle::SP_DialogCloseButton);
  close->setToolTip(QStringLiteral("Zavřít náhled (Esc)"));
  // Escape and this action close the window through reject(). That goes through done(), so the
  // closing hook runs.
  connect(close, &QAction::triggered, this, &QDialog::reject);
  bar->addAction(close);
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(close)))
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->setAccessibleName(QStringLiteral("Nástroje náhledu"));
  // Screen readers name the buttons by what they do, not by their short text ("+").
  for (QAction* a : bar->actions())
    if (QWidget* button = bar->widgetForAction(a); button && a->property("accessibleName").isValid())
      button->setAccessibleName(a->property("accessibleName").toString());
}

int PreviewWindow::PageIndex() const {
  return view_->PageIndex();
}

void PreviewWindow::GoToPage(int index) {
  view_->SetPage(index);
  // SetPage() clamps the index, so the page actually shown is read back from the view.
  PageShown(view_->PageIndex());
}

void PreviewWindow::PageShown(int index) {
  {
    // The blocker keeps setValue from emitting valueChanged, which would call GoToPage() again and
    // loop.
    QSignalBlocker quiet(pageBox_);
    pageBox_->setValue(index + 1);
  }
  thumbs_->SetCurrentPage(index);
}

void PreviewWindow::ShowZoom() {
  zoomLabel_->setText(QString::number(view_->EffectivePercent()) + QStringLiteral(" %"));
  wholePage_->setChecked(view_->Zoom() == PageView::ZoomMode::kWholePage);
  pageWidth_->setChecked(view_->Zoom() == PageView::ZoomMode::kPageWidth);
  // 100 % is checked only for a fixed zoom at exactly 100. A fit mode that happens to round to 100
  // leaves it unchecked.
  actualSize_->setChecked(view_->Zoom() == PageView::ZoomMode::kFixed &&
                          view_->EffectivePercent() == 100);
}

void PreviewWindow::Search(const QString& text) {
  searched_ = text;
  hits_ = FindText(doc_, text);
  // -1 stays when nothing is found, so SetHits() then scrolls nowhere.
  currentHit_ = -1;
  // The first hit from the page the user is reading on.
  for (size_t i = 0; i < hits_.size() && currentHit_ < 0; ++i)
    if (hits_[i].page >= PageIndex()) currentHit_ = static_cast<int>(i);
  if (currentHit_ < 0 && !hits_.empty()) currentHit_ = 0;
  view_->SetHits(&hits_, currentHit_);
  ShowHits();
}

void PreviewWindow::NextHit() {
  if (hits_.empty()) return;
  // Stepping wraps around. Example: with 3 hits, from the hit at index 2 the next one is at index
  // 0.
  currentHit_ = (currentHit_ + 1) % static_cast<int>(hits_.size());
  view_->SetHits(&hits_, currentHit_);
  ShowHits();
}

void PreviewWindow::PreviousHit() {
  if (hits_.empty()) return;
  const int n = static_cast<int>(hits_.size());
  // n is added before the modulo, so the result cannot be negative. Example: with 3 hits, from
  // index 0 the previous one is (0 − 1 + 3) % 3 = 2.
  currentHit_ = (currentHit_ - 1 + n) % n;
  view_->SetHits(&hits_, currentHit_);
  ShowHits();
}

void PreviewWindow::ShowHits() {
  if (searched_.isEmpty())
    hitLabel_->clear();
  else if (hits_.empty())
    hitLabel_->setText(QStringLiteral(" Nenalezeno "));
  else
    hitLabel_->setText(QStringLiteral(" Výskyt %1 z %2 ").arg(currentHit_ + 1).arg(hits_.size()));
}

void PreviewWindow::Print() {
  // Printing an empty document returns before the print dialog opens.
  if (doc_.pages.empty()) return;
  // The dialog is given the page being read, and it shares the window's file chooser.
  PrintDialog dialog(doc_, PageIndex(), this);
  dialog.chooseFile = chooseFile;
  if (dialog.exec() != QDialog::Accepted) return;
  Guarded([&] {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CarryOut(doc_, dialog.Choice());
    QGuiApplication::restoreOverrideCursor();
  });
}

void PreviewWindow::Export(const QString& caption, const QString& filter, const QString& suffix,
                           const std::function<void(const std::string&)>& write) {
  QString path = chooseFile(caption, filter, suffix);
  // An empty path means the user cancelled the file dialog, and nothing is written.
  if (path.isEmpty()) return;
  // A name without an extension gets the export's suffix. Example: "report" with suffix csv
  // becomes "report.csv". A name that already has an extension is kept as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + suffix;
  Guarded([&] {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The writer receives the path in UTF-8.
    write(ToUtf8(path));
    QGuiApplication::restoreOverrideCursor();
  });
}

void PreviewWindow::ExportTo(const engine::ExportDevice& device) {
  const QString name =
      QString::fromLatin1(device.name.data(), static_cast<qsizetype>(device.name.size()));
  // The suffix is the first of the device's space-separated extensions. Example: "xlsx xls" gives
  // "xlsx". When there is no space, find returns npos and substr takes the whole string.
  const std::string_view extension = device.extensions.substr(0, device.extensions.find(' '));
  Export(QStringLiteral("Export do ") + name.toUpper(), FromUtf8(std::string(device.filter)),
         QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())),
         [this, &device](const std::string& path) { engine::Export(device, doc_, path); });
}

void PreviewWindow::ExportJson() {
  if (!hooks_.exportJson) return;
  Export(QStringLiteral("Export dat do JSON"), QStringLiteral("Data JSON (*.json)"),
         QStringLiteral("json"), hooks_.exportJson);
}

void PreviewWindow::ExportCsv() {
  if (!hooks_.exportCsv) return;
  Export(QStringLiteral("Export dat do CSV"), QStringLiteral("Data CSV (*.csv)"),
         QStringLiteral("csv"), hooks_.exportCsv);
}

void PreviewWindow::done(int result) {
  // closing_ makes the closing hook run at most once, even if done() is called again.
  if (!closing_) {
    closing_ = true;
    // The hook runs inside Guarded(), so a hook that throws shows its error and the window still
    // closes.
    if (hooks_.closing) Guarded(hooks_.closing);
  }
  QDialog::done(result);
}

void ShowPreview(const engine::Document& doc, const PreviewHooks& hooks) {
  PreviewWindow window(doc, hooks);
  // The created hook runs after the window is built and before it is shown.
  if (hooks.created) Guarded(hooks.created);
  // Without a window manager nothing maximises the window: it gets the
  // screen's room itself.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window.setGeometry(screen->availableGeometry());
  // The window also asks to be maximised, so a window manager can maximise it properly.
  window.setWindowState(Qt::WindowMaximized);
  // exec() blocks until the window closes. The window is destroyed when this function returns.
  window.exec();
}

}  // namespace report
