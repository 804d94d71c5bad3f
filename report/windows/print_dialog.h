// The preview's print dialog: a printer or any file device (the same
// writers as --device), the pages (all, the current one, ranges), copies and
// collation, two-sided printing and the paper source where the printer has
// them. Pages print at their actual size, never scaled to fit; the dialog
// warns when they have ink outside the chosen printer's printable area.
// What was chosen last is offered the next time (QSettings). Texts are Czech.
#pragma once

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/model/page.h"
#include "engine/paint/export_devices.h"
#include "engine/paint/print_pages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace report {

struct PrintChoice {
  QString printer;                               // empty when a file device is chosen
  const engine::ExportDevice* device = nullptr;  // a file device, or null
  QString path;                                  // the device's file
  engine::PageSelection pages;                   // empty: every page
  int copies = 1;
  bool collate = true;
  QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
  QString paperSource;  // CUPS "media-source"; empty: the printer's own choice
};

class PrintDialog : public QDialog {
 public:
  PrintDialog(const engine::Document& doc, int currentPage, QWidget* parent = nullptr);
  ~PrintDialog() override;

  // What to print; valid once the dialog is accepted.
  const PrintChoice& Choice() const { return choice_; }
  // The warning shown about the printable area; empty when there is none.
  QString Warning() const;

  // Asks for a file: (caption, filter, suffix) → path, empty when cancelled.
  std::function<QString(const QString&, const QString&, const QString&)> chooseFile;

  void accept() override;

 private:
  void DestinationChanged();
  void UpdateWarning();
  void ShowError(const QString& text);
  std::vector<int> SelectedPages() const;  // every page when the ranges do not read
  const engine::Rect* BoundsOf(int page);

  const engine::Document& doc_;
  int current_;
  PrintChoice choice_;
  std::vector<std::optional<std::optional<engine::Rect>>> bounds_;  // measured when first needed
  std::unique_ptr<engine::TextMeasurer> measurer_;
  QComboBox* destination_ = nullptr;
  QWidget* fileRow_ = nullptr;
  QLabel* fileLabel_ = nullptr;
  QLineEdit* path_ = nullptr;
  QRadioButton *all_ = nullptr, *currentPage_ = nullptr, *ranges_ = nullptr;
  QLineEdit* rangeText_ = nullptr;
  QSpinBox* copies_ = nullptr;
  QCheckBox* collate_ = nullptr;
  QComboBox* duplex_ = nullptr;
  QComboBox* source_ = nullptr;
  QLabel* warning_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// A file name for the document made from its title ("sestava" without one),
// with `suffix`.
QString DefaultFileName(const engine::Document& doc, const QString& suffix);

// Prints or writes what `choice` asks for; throws platform::Exception
// subclasses naming the printer or the file.
void CarryOut(const engine::Document& doc, const PrintChoice& choice);

}  // namespace report
