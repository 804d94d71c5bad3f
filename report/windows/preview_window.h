// The preview window: pages with navigation, zoom, one page, continuous or
// two side by side, thumbnails, the outline of the groups and text search;
// print, export and close. Texts are Czech; every action has its key.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "engine/paint/export_devices.h"
#include "engine/model/page.h"
#include "report/windows/page_view.h"
#include "report/windows/preview.h"
#include "report/windows/text_search.h"

class QAction;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolBar;
class QTreeWidget;

namespace report {

class ThumbnailList;

class PreviewWindow : public QDialog {
 public:
  PreviewWindow(const engine::Document& doc, PreviewHooks hooks, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  void GoToPage(int index);  // 0-based, clamped
  int PageIndex() const;
  int PageCount() const { return static_cast<int>(doc_.pages.size()); }
  void Search(const QString& text);
  void NextHit();
  void PreviousHit();
  const std::vector<TextHit>& Hits() const { return hits_; }
  int CurrentHit() const { return currentHit_; }

  // Asks for the file of an export: (caption, filter, suffix) → path, empty
  // when the user cancels. A file dialog unless replaced.
  std::function<QString(const QString&, const QString&, const QString&)> chooseFile;

  // The print dialog (report/windows/print_dialog.h), then the printer or
  // the file device it asks for.
  void Print();
  // The document to a file device: the file dialog, then the file.
  void ExportTo(const engine::ExportDevice& device);
  void ExportJson();
  void ExportCsv();

  PageView& View() { return *view_; }
  ThumbnailList& Thumbnails() { return *thumbs_; }
  QTreeWidget& Outline() { return *outline_; }
  // One page, continuous or two pages side by side; `remember`: the next
  // preview starts so too.
  void SetPageLayout(PageView::Layout layout, bool remember);

  void done(int result) override;

 private:
  void BuildToolBar(QToolBar* bar);
  QTreeWidget* BuildOutline();
  void PageShown(int index);
  void ShowZoom();
  void ShowHits();
  void Export(const QString& caption, const QString& filter, const QString& suffix,
              const std::function<void(const std::string&)>& write);

  const engine::Document& doc_;
  PreviewHooks hooks_;
  bool closing_ = false;
  PageView* view_ = nullptr;
  ThumbnailList* thumbs_ = nullptr;
  QTreeWidget* outline_ = nullptr;
  QAction* layoutActions_[3] = {};
  QSpinBox* pageBox_ = nullptr;
  QLabel* pageCount_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QLineEdit* searchBox_ = nullptr;
  QLabel* hitLabel_ = nullptr;
  QAction *wholePage_ = nullptr, *pageWidth_ = nullptr, *actualSize_ = nullptr;
  QString searched_;
  std::vector<TextHit> hits_;
  int currentHit_ = -1;
};

}  // namespace report
