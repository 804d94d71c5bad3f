/*
 * Lets the user send a document to a printer or to an export file, choose the pages (all, the
 * current one or typed ranges), copies, collation, duplex and paper source, and warns when chosen
 * pages have content outside the printer's printable area. The constructor builds the widgets,
 * restores earlier choices from QSettings and wires the signals. DestinationChanged then rebuilds
 * the printer-dependent combos and shows or hides the file row, and UpdateWarning checks page
 * content against the printer's margins, measuring each page lazily through the BoundsOf cache.
 * accept validates the input, remembers it and stores a PrintChoice, which CarryOut later turns
 * into either an export or a QPrinter job.
 */
#include "report/windows/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "engine/model/content_bounds.h"
#include "engine/paint/cups_options.h"
#include "engine/paint/paper.h"
#include "engine/paint/qt_text_measurer.h"
#include "report/windows/qt_text.h"

namespace report {
namespace {

// Every read and write of remembered choices goes through this one organisation/application pair,
// so they share a store; all keys used here start with "print/".
QSettings Settings() {
  return QSettings(QStringLiteral("Tiskform"), QStringLiteral("Tiskform"));
}

// The explicit size means the view need not be null-terminated.
QString Latin1(std::string_view s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// The first word of the device's space-separated extension list; with no space, find returns npos
// and substr keeps the whole list.
QString Extension(const engine::ExportDevice& device) {
  return Latin1(device.extensions.substr(0, device.extensions.find(' ')));
}

// "Dokument PDF (*.pdf)" → "Dokument PDF".
QString KindOf(const engine::ExportDevice& device) {
  // When " (" is absent, indexOf gives -1 and left(-1) returns the whole filter.
  const QString filter = FromUtf8(std::string(device.filter));
  return filter.left(filter.indexOf(QStringLiteral(" (")));
}

QString Millimetres(double mm) {
  return QString::number(mm, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A field's name for screen readers and its tip.
void Name(QWidget* field, const QString& name, const QString& tip) {
  field->setAccessibleName(name);
  field->setToolTip(tip);
}

}  // namespace

PrintDialog::~PrintDialog() = default;

// bounds_ holds one slot per page so BoundsOf can index it directly; slots start unmeasured.
PrintDialog::PrintDialog(const engine::Document& doc, int currentPage, QWidget* parent)
    : QDialog(parent), doc_(doc), current_(currentPage), bounds_(doc.pages.size()) {
  setObjectName(QStringLiteral("printDialog"));
  setWindowTitle(QStringLiteral("Tisk"));
  // The default file chooser opens at the current path, or at the bare suffix when the path field
  // is empty.
  chooseFile = [this](const QString& caption, const QString& filter, const QString& suffix) {
    return QFileDialog::getSaveFileName(this, caption, path_->text().isEmpty() ? suffix : path_->text(),
                                        filter);
  };
  QSettings settings = Settings();
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  destination_ = new QComboBox(this);
  destination_->setObjectName(QStringLiteral("destination"));
  Name(destination_, QStringLiteral("Tiskárna nebo soubor"),
       QStringLiteral("Tiskárna, na kterou se tiskne, nebo druh souboru, do kterého se sestava uloží"));
  const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
  QStringList printers = QPrinterInfo::availablePrinterNames();
  // stable_partition moves the default printer to the front and keeps the others in order, so
  // index 0, the fallback below, is the default printer when one exists.
  std::stable_partition(printers.begin(), printers.end(),
                        [&](const QString& p) { return p == defaultPrinter; });
  // Item data carries a "printer:" or "device:" prefix; later code strips them with mid(8) and
  // mid(7), their lengths.
  for (const QString& p : printers) destination_->addItem(p, QStringLiteral("printer:") + p);
  // The separator appears only when printers precede the file kinds.
  if (!printers.isEmpty()) destination_->insertSeparator(destination_->count());
  for (const engine::ExportDevice& device : engine::ExportDevices())
    destination_->addItem(QStringLiteral("Do souboru: ") + KindOf(device),
                          QStringLiteral("device:") + Latin1(device.name));
  // The remembered destination is matched by its data; a printer that has since disappeared falls
  // back to the first item.
  const int remembered = destination_->findData(settings.value(QStringLiteral("print/destination")));
  destination_->setCurrentIndex(remembered >= 0 ? remembered : 0);
  auto* destinationLabel = new QLabel(QStringLiteral("Tisk&nout na:"), this);
  destinationLabel->setBuddy(destination_);
  form->addRow(destinationLabel, destination_);

  fileRow_ = new QWidget(this);
  auto* fileLayout = new QHBoxLayout(fileRow_);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  path_ = new QLineEdit(fileRow_);
  path_->setObjectName(QStringLiteral("path"));
  Name(path_, QStringLiteral("Soubor"), QStringLiteral("Soubor, do kterého se sestava uloží"));
  auto* browse = new QPushButton(QStringLiteral("&Procházet…"), fileRow_);
  browse->setObjectName(QStringLiteral("browse"));
  browse->setToolTip(QStringLiteral("Vybrat soubor"));
  fileLayout->addWidget(path_, 1);
  fileLayout->addWidget(browse);
  fileLabel_ = new QLabel(QStringLiteral("&Soubor:"), this);
  fileLabel_->setBuddy(path_);
  form->addRow(fileLabel_, fileRow_);
  // The device is found from the item's data minus "device:"; without a match nothing happens, and
  // a cancelled dialog leaves the path unchanged.
  connect(browse, &QPushButton::clicked, this, [this] {
    const engine::ExportDevice* device =
        engine::FindExportDevice(ToUtf8(destination_->currentData().toString().mid(7)));
    if (!device) return;
    const QString path = chooseFile(QStringLiteral("Uložit do souboru"),
                                    FromUtf8(std::string(device->filter)), Extension(*device));
    if (!path.isEmpty()) path_->setText(path);
  });

  auto* pages = new QWidget(this);
  auto* pagesLayout = new QHBoxLayout(pages);
  pagesLayout->setContentsMargins(0, 0, 0, 0);
  all_ = new QRadioButton(QStringLiteral("&Všechny"), pages);
  all_->setObjectName(QStringLiteral("allPages"));
  currentPage_ = new QRadioButton(QStringLiteral("&Aktuální (%1)").arg(currentPage + 1), pages);
  currentPage_->setObjectName(QStringLiteral("currentPage"));
  ranges_ = new QRadioButton(QStringLiteral("St&rany:"), pages);
  ranges_->setObjectName(QStringLiteral("pageRanges"));
  rangeText_ = new QLineEdit(pages);
  rangeText_->setObjectName(QStringLiteral("ranges"));
  rangeText_->setPlaceholderText(QStringLiteral("např. 1-3, 5"));
  Name(rangeText_, QStringLiteral("Rozsah stran"),
       QStringLiteral("Čísla stran a rozsahy oddělené čárkou, např. 1-3, 5, 8-"));
  all_->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{all_, currentPage_, ranges_, rangeText_})
    pagesLayout->addWidget(w);
  // textEdited fires only on user edits, so typing a range selects the ranges option while
  // programmatic setText does not.
  connect(rangeText_, &QLineEdit::textEdited, this, [this] { ranges_->setChecked(true); });
  form->addRow(new QLabel(QStringLiteral("Strany:"), this), pages);

  auto* copiesRow = new QWidget(this);
  auto* copiesLayout = new QHBoxLayout(copiesRow);
  copiesLayout->setContentsMargins(0, 0, 0, 0);
  copies_ = new QSpinBox(copiesRow);
  copies_->setObjectName(QStringLiteral("copies"));
  copies_->setRange(1, 999);
  // A remembered value outside 1..999 is clamped by the spin box's range.
  copies_->setValue(settings.value(QStringLiteral("print/copies"), 1).toInt());
  Name(copies_, QStringLiteral("Počet kopií"), QStringLiteral("Kolikrát se sestava vytiskne"));
  collate_ = new QCheckBox(QStringLiteral("Komp&letovat"), copiesRow);
  collate_->setObjectName(QStringLiteral("collate"));
  collate_->setToolTip(QStringLiteral("Každá kopie celá po sobě (1, 2, 3, 1, 2, 3), jinak strana po straně"));
  collate_->setChecked(settings.value(QStringLiteral("print/collate"), true).toBool());
  copiesLayout->addWidget(copies_);
  copiesLayout->addWidget(collate_);
  copiesLayout->addStretch(1);
  auto* copiesLabel = new QLabel(QStringLiteral("&Kopie:"), this);
  copiesLabel->setBuddy(copies_);
  form->addRow(copiesLabel, copiesRow);

  duplex_ = new QComboBox(this);
  duplex_->setObjectName(QStringLiteral("duplex"));
  Name(duplex_, QStringLiteral("Oboustranný tisk"), QStringLiteral("Tisk po jedné nebo po obou stranách listu"));
  auto* duplexLabel = new QLabel(QStringLiteral("&Oboustranně:"), this);
  duplexLabel->setBuddy(duplex_);
  form->addRow(duplexLabel, duplex_);

  source_ = new QComboBox(this);
  source_->setObjectName(QStringLiteral("paperSource"));
  Name(source_, QStringLiteral("Zdroj papíru"), QStringLiteral("Zásobník, ze kterého tiskárna bere papír"));
  auto* sourceLabel = new QLabel(QStringLiteral("&Zdroj papíru:"), this);
  sourceLabel->setBuddy(source_);
  form->addRow(sourceLabel, source_);

  auto* actual = new QLabel(QStringLiteral("Tiskne se ve skutečné velikosti, bez zmenšení na stránku."), this);
  actual->setObjectName(QStringLiteral("actualSize"));
  layout->addWidget(actual);
  warning_ = new QLabel(this);
  warning_->setObjectName(QStringLiteral("warning"));
  warning_->setWordWrap(true);
  warning_->setStyleSheet(QStringLiteral("color: #a04000"));
  warning_->setAccessibleName(QStringLiteral("Upozornění"));
  layout->addWidget(warning_);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("error"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #c00000"));
  error_->hide();
  layout->addWidget(error_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("ok"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Zrušit"));
  connect(buttons, &QDialogButtonBox::accepted, this, &PrintDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The index was set before this connection, so the dependent widgets are filled by the explicit
  // DestinationChanged call below.
  connect(destination_, &QComboBox::currentIndexChanged, this, &PrintDialog::DestinationChanged);
  for (QRadioButton* r : {all_, currentPage_, ranges_})
    connect(r, &QRadioButton::toggled, this, &PrintDialog::UpdateWarning);
  connect(rangeText_, &QLineEdit::textChanged, this, &PrintDialog::UpdateWarning);
  // Collation matters only for more than one copy sent to a printer.
  connect(copies_, &QSpinBox::valueChanged, this, [this](int n) { collate_->setEnabled(n > 1 && !fileRow_->isVisible()); });
  DestinationChanged();
  // The remembered choices of the printer chosen.
  const int duplex = duplex_->findData(settings.value(QStringLiteral("print/duplex")));
  if (duplex >= 0) duplex_->setCurrentIndex(duplex);
  const int source = source_->findData(settings.value(QStringLiteral("print/paperSource")));
  if (source >= 0) source_->setCurrentIndex(source);
  destination_->setFocus();
}

// Switches the dialog between file mode and printer mode and refills the printer-specific combos.
void PrintDialog::DestinationChanged() {
  const QString data = destination_->currentData().toString();
  const bool file = data.startsWith(QStringLiteral("device:"));
  fileRow_->setVisible(file);
  fileLabel_->setVisible(file);
  ok_->setText(file ? QStringLiteral("&Uložit") : QStringLiteral("&Tisk"));
  // Both combos are emptied first, so in file mode they stay empty and disabled.
  duplex_->clear();
  source_->clear();
  if (file) {
    const QString device = data.mid(7);
    // Each device has its own remembered path; otherwise a name from the document title in the
    // current directory, using the raw device name as suffix if the device is not found.
    QString path = Settings().value(QStringLiteral("print/path/") + device).toString();
    if (path.isEmpty()) {
      const engine::ExportDevice* d = engine::FindExportDevice(ToUtf8(device));
      path = QDir::current().filePath(DefaultFileName(doc_, d ? Extension(*d) : device));
    }
    path_->setText(path);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(data.mid(8));
    // Single-sided is always offered; the two duplex modes only when the printer reports them, and
    // other reported modes are skipped.
    duplex_->addItem(QStringLiteral("Jednostranně"), static_cast<int>(QPrinter::DuplexNone));
    for (QPrinter::DuplexMode mode : info.supportedDuplexModes()) {
      if (mode == QPrinter::DuplexLongSide)
        duplex_->addItem(QStringLiteral("Oboustranně, otáčet po delší straně"), static_cast<int>(mode));
      if (mode == QPrinter::DuplexShortSide)
        duplex_->addItem(QStringLiteral("Oboustranně, otáčet po kratší straně"), static_cast<int>(mode));
    }
    // The empty value stands for the printer's own choice, which is why sources named "auto" are
    // left out.
    source_->addItem(QStringLiteral("Podle tiskárny"), QString());
    for (const engine::PaperSource& s : engine::PaperSources(info.printerName()))
      if (s.value != QStringLiteral("auto")) source_->addItem(s.title, s.value);
  }
  // A combo holding only its default entry has nothing to choose and is disabled.
  duplex_->setEnabled(duplex_->count() > 1);
  source_->setEnabled(source_->count() > 1);
  copies_->setEnabled(!file);
  collate_->setEnabled(!file && copies_->value() > 1);
  UpdateWarning();
}

// The pages the warning checks, mirroring accept's choice: the current page is clamped into range
// (current 7 of 5 pages gives 4); ranges that do not parse fall back to all pages so the warning
// still reflects something while typing.
std::vector<int> PrintDialog::SelectedPages() const {
  const int count = static_cast<int>(doc_.pages.size());
  if (currentPage_->isChecked()) return {std::clamp(current_, 0, std::max(count - 1, 0))};
  engine::PageSelection pages;
  if (ranges_->isChecked() && engine::ParsePageRanges(ToUtf8(rangeText_->text()), count, pages))
    return pages;
  // Cleared because a failed parse may have left entries in pages.
  pages.clear();
  for (int i = 0; i < count; ++i) pages.push_back(i);
  return pages;
}

// Each slot has two levels: unset means not measured yet, a set but empty value means the page has
// no content bounds, which yields nullptr. The text measurer is created on first need and reused
// for all pages.
const engine::Rect* PrintDialog::BoundsOf(int page) {
  auto& slot = bounds_[static_cast<size_t>(page)];
  if (!slot) {
    if (!measurer_) measurer_ = std::make_unique<engine::QtTextMeasurer>();
    slot = engine::ContentBounds(doc_, doc_.pages[static_cast<size_t>(page)], *measurer_);
  }
  return *slot ? &**slot : nullptr;
}

void PrintDialog::UpdateWarning() {
  warning_->clear();
  warning_->hide();
  const QString data = destination_->currentData().toString();
  // Only printers get a warning, and an empty document has nothing to check; an unknown printer
  // also leaves the warning hidden.
  if (!data.startsWith(QStringLiteral("printer:")) || doc_.pages.empty()) return;
  const QPrinterInfo info = QPrinterInfo::printerInfo(data.mid(8));
  if (info.isNull()) return;
  QPrinter printer(info, QPrinter::HighResolution);
  // With a full-page layout the minimum margins below describe the unprintable border of the
  // sheet.
  printer.setFullPage(true);
  // The printable area of each paper size once; then the pages' ink against it.
  std::map<std::pair<int32_t, int32_t>, QMarginsF> margins;
  int first = -1, outside = 0;
  QMarginsF shown;
  for (int index : SelectedPages()) {
    const engine::Page& page = doc_.pages[static_cast<size_t>(index)];
    auto [it, fresh] = margins.try_emplace({page.width, page.height});
    if (fresh) {
      printer.setPageLayout(engine::PaperLayout(page));
      QPageLayout printable = printer.pageLayout();
      printable.setUnits(QPageLayout::Millimeter);
      it->second = printable.minimumMargins();
    }
    const engine::Rect* ink = BoundsOf(index);
    // A page without content bounds cannot stick out.
    if (!ink) continue;
    // Margins in millimetres are multiplied by 1000 to match the page units; a left margin of 4.2
    // mm becomes 4200, so content starting at 3000 counts as outside.
    const QMarginsF& m = it->second;
    if (ink->left < m.left() * 1000 || ink->top < m.top() * 1000 ||
        ink->left + ink->width > page.width - m.right() * 1000 ||
        ink->top + ink->height > page.height - m.bottom() * 1000) {
      // The first offending page and its margins are named in the message, while every offending
      // page is counted.
      if (first < 0) {
        first = index;
        shown = m;
      }
      ++outside;
    }
  }
  if (first < 0) return;
  warning_->setText(
      QStringLiteral("Pozor: %1 obsah mimo oblast, kterou tiskárna %2 potiskne (okraje vlevo %3, "
                     "nahoře %4, vpravo %5, dole %6 mm). Sestava se nezmenšuje; co leží na okraji, "
                     "se nevytiskne.")
          .arg(outside == 1 ? QStringLiteral("strana %1 má").arg(first + 1)
                            : QStringLiteral("%1 stran (první %2) má").arg(outside).arg(first + 1),
               info.printerName(), Millimetres(shown.left()), Millimetres(shown.top()),
               Millimetres(shown.right()), Millimetres(shown.bottom())));
  warning_->show();
}

// A hidden warning reads as empty, even though its last text may remain.
QString PrintDialog::Warning() const {
  return warning_->isHidden() ? QString() : warning_->text();
}

void PrintDialog::ShowError(const QString& text) {
  error_->setText(text);
  error_->show();
}

// c.pages stays empty when all pages are chosen; CarryOut exports the whole document in that case.
void PrintDialog::accept() {
  PrintChoice c;
  const int count = static_cast<int>(doc_.pages.size());
  if (currentPage_->isChecked()) {
    c.pages = {std::clamp(current_, 0, std::max(count - 1, 0))};
  } else if (ranges_->isChecked() &&
             !engine::ParsePageRanges(ToUtf8(rangeText_->text()), count, c.pages)) {
    // Invalid ranges keep the dialog open with the error shown and focus in the field.
    rangeText_->setFocus();
    return ShowError(QStringLiteral("Strany zadejte čísly od 1 do %1, rozsahy pomlčkou a oddělené "
                                    "čárkou, např. 1-3, 5.")
                         .arg(count));
  }
  const QString data = destination_->currentData().toString();
  QSettings settings = Settings();
  if (data.startsWith(QStringLiteral("device:"))) {
    c.device = engine::FindExportDevice(ToUtf8(data.mid(7)));
    c.path = path_->text().trimmed();
    if (c.path.isEmpty()) {
      path_->setFocus();
      return ShowError(QStringLiteral("Zadejte soubor, do kterého se sestava uloží."));
    }
    // A path with no suffix gets the device's first extension appended; a path with any suffix is
    // kept as typed.
    if (c.device && QFileInfo(c.path).suffix().isEmpty()) c.path += QLatin1Char('.') + Extension(*c.device);
    // Remembered per device, so switching to another file kind restores that kind's own path.
    settings.setValue(QStringLiteral("print/path/") + data.mid(7), c.path);
  } else {
    c.printer = data.mid(8);
    c.copies = copies_->value();
    c.collate = collate_->isChecked();
    // The duplex mode travels as an int in the item data and is cast back here.
    c.duplex = static_cast<QPrinter::DuplexMode>(duplex_->currentData().toInt());
    c.paperSource = source_->currentData().toString();
    settings.setValue(QStringLiteral("print/copies"), c.copies);
    settings.setValue(QStringLiteral("print/collate"), c.collate);
    settings.setValue(QStringLiteral("print/duplex"), duplex_->currentData());
    settings.setValue(QStringLiteral("print/paperSource"), c.paperSource);
  }
  // Saved for both kinds so the next dialog reopens on the same destination.
  settings.setValue(QStringLiteral("print/destination"), data);
  // choice_ is only set once every check has passed, just before the dialog closes as accepted.
  choice_ = std::move(c);
  QDialog::accept();
}

// Slashes, backslashes and colons in the title become underscores, e.g. "Q1/Q2: tržby" with suffix
// "pdf" gives "Q1_Q2_ tržby.pdf"; a blank title gives "sestava.pdf".
QString DefaultFileName(const engine::Document& doc, const QString& suffix) {
  QString base = FromUtf8(doc.title).trimmed();
  for (QChar& c : base)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) c = QLatin1Char('_');
  if (base.isEmpty()) base = QStringLiteral("sestava");
  return base + QLatin1Char('.') + suffix;
}

void CarryOut(const engine::Document& doc, const PrintChoice& choice) {
  // A file device gets either the whole document or only the chosen pages.
  if (choice.device) {
    engine::Export(*choice.device, choice.pages.empty() ? doc : doc.Select(choice.pages),
                   ToUtf8(choice.path));
    return;
  }
  QPrinter printer(QPrinterInfo::printerInfo(choice.printer), QPrinter::HighResolution);
  const QString title = FromUtf8(doc.title);
  // Untitled documents get a fallback job name.
  printer.setDocName(title.isEmpty() ? QStringLiteral("Sestava") : title);
  printer.setCreator(QStringLiteral("Tiskform"));
  printer.setCollateCopies(choice.collate);
  printer.setDuplex(choice.duplex);
  // The empty source value comes from the "Podle tiskárny" entry.
  engine::SetCupsOption(printer, QStringLiteral("media-source"), choice.paperSource);
  // The copy count goes to PrintPages rather than to the printer object.
  engine::PrintPages(doc, printer, choice.pages, choice.copies);
}

}  // namespace report
