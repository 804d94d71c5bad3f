/*
 * Runs the main form. It reads the command-line arguments and, unless told not to, a parameter
 * table. It opens the input table chosen by the code and copies its records, from last to first,
 * into the memory dataset, merging in the run parameters and the firm identity. It then finds the
 * template and loads it for printing. FormShow wraps Run, turning exceptions into an error box and
 * a RunOutcome. Run leaves the input table, memory dataset, parameters and template path set for
 * the print step, and FormClose closes the tables it opened.
 */
#include "report/run.h"

#include <sys/stat.h>

#include "engine/model/template_reader.h"
#include "forms/layouts.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/trim.h"
#include "platform/win1250.h"
#include "report/code_rules.h"

namespace report {
namespace {

using platform::Utf8ToWin1250;

// A field the layout declares; the layouts are fixed, so a miss is a fault of ours.
kord::TKordField& Need(const kord::TKordTable& table, const std::string& name) {
  kord::TKordField* f = table.FieldByName(name);
  if (!f) throw kord::EKordTableError(table.Name() + ": no field " + name);
  return *f;
}

// The platform's variant-to-text conversion.
std::string VariantText(platform::Variant&& v) {
  // Booleans become "True" or "False" and doubles get 15 significant digits; this is the text
  // CopyFields stores in the memory dataset.
  if (v.IsBool()) return v.AsBool() ? "True" : "False";
  if (v.IsDouble()) return platform::FloatToStrGeneral(v.AsDouble(), 15);
  return std::move(v).TakeString();
}

}  // namespace

TFTiskform::TFTiskform(std::vector<std::string> args, std::string programFolder, UserInterface& ui)
    : args_(std::move(args)),
      programFolder_(std::move(programFolder)),
      ui_(ui),
      trace_(programFolder_, [&ui](const std::string& text) { ui.ShowMessage(text); }) {
  // One table and one dataset are made for each fixed layout up front; Table and Dataset find them
  // by name later and throw for an unknown name.
  for (const forms::TableLayout& layout : forms::TableLayouts())
    tables_.push_back(forms::CreateTable(layout));
  for (const forms::DatasetLayout& layout : forms::DatasetLayouts())
    datasets_.push_back(forms::CreateDataset(layout, &trace_));
  FormCreate();
}

TFTiskform::~TFTiskform() = default;

void TFTiskform::FormCreate() {
  trace_.SetUndecided();
}

const std::string& TFTiskform::Arg(int n) const {
  static const std::string empty;
  // A number out of range gives a shared empty string, so Arg(12) with only five arguments reads
  // as "".
  return n >= 1 && n <= ParamCount() ? args_[n - 1] : empty;
}

kord::TKordTable& TFTiskform::Table(const std::string& name) {
  for (auto& t : tables_)
    if (t->Name() == name) return *t;
  throw platform::Exception("no table " + name);
}

std::vector<std::string> TFTiskform::InputFiles() const {
  std::vector<std::string> files;
  // Paths held in Windows form are resolved to the local file system; empty names are skipped.
  auto add = [&files](const std::string& windowsPath) {
    if (windowsPath.empty()) return;
    try {
      files.push_back(platform::ResolvePath(windowsPath));
    } catch (const platform::Exception&) {
      // A name that is ambiguous here was not read either.
    }
  };
  add(templatePath_);
  for (const auto& t : tables_) {
    add(t->DataFileName());
    add(t->MemoFileName());
  }
  return files;
}

forms::MemDataset& TFTiskform::Dataset(const std::string& name) {
  for (auto& d : datasets_)
    if (d->Name() == name) return *d;
  throw platform::Exception("no dataset " + name);
}

RunOutcome TFTiskform::FormShow(bool templateRequired) {
  // A trace line that cannot be written ends the run, as any other error in it.
  struct StrictTrace {
    TraceLog& trace;
    // The flag is reset in the destructor, so strict mode ends however Run leaves, by return or by
    // exception.
    explicit StrictTrace(TraceLog& t) : trace(t) { trace.SetFailuresEndTheRun(true); }
    ~StrictTrace() { trace.SetFailuresEndTheRun(false); }
  } strict(trace_);
  try {
    Run(templateRequired);
  } catch (const platform::Exception& e) {
    // A progress window on the screen stays there, behind the error box.
    ui_.ShowError(e.what());
    return RunOutcome::kError;
  } catch (const std::exception& e) {
    // Not one of ours (out of memory, say): still the standard error box.
    ui_.ShowError(e.what());
    return RunOutcome::kError;
  }
  // kNoForm is tested first, since a code without a form returns before the template is looked
  // for.
  if (!inputTable_) return RunOutcome::kNoForm;
  if (missingTemplate_) return RunOutcome::kMissingTemplate;
  return RunOutcome::kBound;
}

void TFTiskform::Run(bool templateRequired) {
  // Start.
  trace_.SetUndecided();
  // The parameters and any earlier template are reset, so a repeated Run starts from defaults.
  params_ = RunParameters{};
  template_.reset();
  trace_.Write("");
  trace_.Write(Utf8ToWin1250("************ ZAČÁTEK programu Tiskform"));

  // Arguments 1 to 5.
  code_ = platform::AnsiUpperCase(Arg(1));
  formOrBlank_ = platform::AnsiUpperCase(Arg(2));
  folder_ = platform::AnsiUpperCase(Arg(3));
  // The folder is made to end in a backslash; an empty third argument becomes a single backslash.
  if (folder_.empty() || folder_.back() != '\\') folder_ += '\\';
  file_ = platform::AnsiUpperCase(Arg(4));
  skSoubor_ = platform::AnsiUpperCase(Arg(5));

  // The form.
  const FormChoice choice = ChooseForm(code_);
  // A code that names no input table ends the run without error, and FormShow then reports
  // kNoForm.
  if (!choice.inputTable) return;
  inputTable_ = &Table(choice.inputTable);
  mem_ = &Dataset(choice.dataset);

  // Parameters.
  if (skSoubor_ != "SKSOUBOR") ReadParameters();

  // The input table and the memory dataset.
  inputTable_->SetTableFolder(folder_);
  inputTable_->SetTableName(file_);
  trace_.Write(Utf8ToWin1250("TFTiskform.FormShow: 1 - Zakládám TS"));
  inputFieldNames_.clear();
  trace_.Write(Utf8ToWin1250("TFTiskform.FormShow: 2 - Po založení TS"));
  inputTable_->Open();
  trace_.Write("TFTiskform.FormShow: 3 - Po F1.Open");
  // The cursor is left on the last record; the copy loop below walks back from there with Prior.
  inputTable_->Last();
  trace_.Write("TFTiskform.FormShow: 4 - Po F1.Last");
  inputTable_->GetFieldNames(inputFieldNames_);
  trace_.Write("TFTiskform.FormShow: 5 - Po F1.GetFieldNames(TS)");
  mem_->Open();
  trace_.Write("TFTiskform.FormShow: 6 - Po Mem.Open");

  // Where the firm identity lies.
  if (ParamCount() >= 11) {
    trace_.Write("TFTiskform.FormShow: if ParamCount>=11");
    // Only the folder of argument 11 is kept, so firmFile_ comes out empty and OpenFirmIdentity
    // falls back to its default file name.
    params_.firmLocation = platform::ExtractFilePath(Arg(11));
  }
  firmFolder_ = platform::ExtractFilePath(params_.firmLocation);
  // firmFile_ is whatever follows the folder part of the firm location.
  firmFile_ = params_.firmLocation.substr(firmFolder_.size());

  // Variant and template.
  trace_.Write("TFTiskform.FormShow: if ParamCount>=12");
  // Argument 12, when present, replaces the variant read from the parameter table.
  const std::string variant = ParamCount() >= 12 ? Arg(12) : params_.variant;
  templatePath_ = programFolder_ + "RB\\" + code_ + YearSuffix(code_, params_.rok) +
                  VariantSuffix(variant) + ".RTM";
  // A missing template stops the run only when one is required; the message is shown and FormShow
  // returns kMissingTemplate.
  if (!platform::FileExists(templatePath_) && templateRequired) {
    missingTemplate_ = true;
    ui_.ShowMessage("Neexistuje soubor: " + platform::DisplayPath(templatePath_) +
                    "\r\nKONEC tisku");
    return;
  }

  // The firm identity.
  useBsIdentP_ = LastRecordOnly(code_) || BeginsWith(code_, "S65W") ||
                 (HasOwnRecordsFilter(code_) && PassesOwnRecordsFilter());
  if (useBsIdentP_) OpenFirmIdentity();

  // The records.
  const int n = inputTable_->RecordCount();
  // The progress window is shown only for more than 50 records.
  const bool progress = n > 50;
  if (progress) ui_.ProgressStart(n);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) {
      // Codes that take only the last record stop after the first pass, and that pass is the last
      // record because the cursor starts there.
      if (LastRecordOnly(code_)) break;
      inputTable_->Prior();
    }
    if (progress) ui_.ProgressStep();
    // Filtered codes test each record's own fields; the others admit every record or none, by the
    // code alone.
    const bool admitted =
        HasOwnRecordsFilter(code_) ? PassesOwnRecordsFilter() : AdmitsEveryRecord(code_);
    if (!admitted) continue;
    // Static, so the conversion is done once rather than for each record.
    static const std::string kBeforeInsert =
        Utf8ToWin1250("TFTiskform.FormShow: 7 - Před Mem.Insert");
    trace_.Write(kBeforeInsert);
    mem_->Insert();
    trace_.Write("TFTiskform.FormShow: 8 - Po Mem.Insert");
    CopyFields();
    // Formular is set true only when the second argument is "F".
    if (SetsFormularFromFB(code_)) mem_->FieldByName("Formular").SetAsBoolean(formOrBlank_ == "F");
    if (CopiesRunParameters(code_)) {
      mem_->FieldByName("Rok").SetAsString(params_.rok);
      mem_->FieldByName("Ico").SetAsString(params_.ico);
      mem_->FieldByName("DoplIco").SetAsString(params_.doplIco);
      mem_->FieldByName("Nazev").SetAsString(params_.nazev);
      mem_->FieldByName("NazevPodniku").SetAsString(params_.nazevPodniku);
      mem_->FieldByName("PodnikASRP").SetAsString(params_.podnikAsrp);
    }
    if (useBsIdentP_) MergeFirmIdentity();
    static const std::string kBeforePost = Utf8ToWin1250("TFTiskform.FormShow: 9 - Před Mem.Post");
    trace_.Write(kBeforePost);
    mem_->Post();
    trace_.Write("TFTiskform.FormShow: 10 - Po Mem.Post");
  }
  if (progress) ui_.ProgressEnd();

  // The data source.
  trace_.Write(Utf8ToWin1250("TFTiskform.FormShow: 11 - Před DataSource1.DataSet := Mem"));
  trace_.Write("TFTiskform.FormShow: 12 - Po DataSource1.DataSet := Mem");

  // The template, for printing.
  if (templateRequired && LoadsTemplate(code_)) LoadTemplate();
}

void TFTiskform::LoadTemplate() {
  const std::string path = platform::ResolvePath(templatePath_);
  const std::string shown = platform::DisplayPath(templatePath_);
  // Reading a FIFO would wait for a writer that never comes.
  struct stat st {};
  // A path that does not exist passes this test and fails in the loader instead.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw platform::EFOpenError("Cannot open file " + shown + ": not a regular file");
  try {
    template_ = std::make_unique<engine::Template>(
        engine::LoadTemplateFile(path, platform::Win1250ToUtf8(shown)));
  } catch (const engine::TemplateError& e) {
    // Template errors are rethrown as read errors in Windows-1250, so FormShow shows them like any
    // other.
    throw platform::EReadError(Utf8ToWin1250(e.what()));
  }
}

void TFTiskform::ReadParameters() {
  // The table depends on the code; either is opened in the run's folder under the name given as
  // argument 5.
  kord::TKordTable& p = Table(UsesParam2(code_) ? "F_PARAM2" : "F_PARAM");
  p.SetTableFolder(folder_);
  p.SetTableName(skSoubor_);
  p.Open();
  p.First();
  // A table without a live record leaves the run parameters as if none had been read.
  if (p.RecordCount() > 0) {
    // Need throws for a missing field, which ends the run; only the height field is looked up
    // without throwing.
    auto text = [&p](const char* name) { return Need(p, name).AsString(); };
    params_.variant = text("PorSestavy");
    params_.rok = text("Rok");
    params_.ico = text("ICO");
    params_.doplIco = text("DoplICO");
    params_.podnikAsrp = text("PodnikASRP");
    params_.nazev = text("Nazev");
    params_.nazevPodniku = text("NazevPodniku");
    // A print mode letter other than F or B names no field: no paper height.
    if (kord::TKordField* h = p.FieldByName("Height" + formOrBlank_))
      params_.paperHeight = static_cast<float>(h->AsFloat());
    params_.marginLeft = static_cast<float>(Need(p, "Left").AsFloat());
    params_.marginRight = static_cast<float>(Need(p, "Right").AsFloat());
    params_.marginTop = static_cast<float>(Need(p, "Top").AsFloat());
    params_.marginBottom = static_cast<float>(Need(p, "Bottom").AsFloat());
    if (ReadsCbsIdentP(code_)) params_.firmLocation = text("CBSIDENTP");
    if (ReadsFormular2(code_)) params_.formular2 = Need(p, "Formular2").AsBoolean();
  }
  // Only the values copied into params_ outlive the table, which is closed here.
  p.Close();
}

bool TFTiskform::PassesOwnRecordsFilter() {
  const bool vlastni = Need(*inputTable_, "Vlastni").AsBoolean();
  if (vlastni != OwnRecordsWantVlastni(code_)) return false;
  // A record passes only when its Vlastni flag matches what the code wants and its Act field is
  // "4".
  return Need(*inputTable_, "Act").AsString() == "4";
}

void TFTiskform::OpenFirmIdentity() {
  kord::TKordTable& bs = Table("BSIDENTP");
  // With no firm location given, the table is opened from these default names.
  bs.SetTableFolder(firmFolder_.empty() ? "\\MZDY\\" : firmFolder_);
  bs.SetTableName(firmFile_.empty() ? "BSIDENTP.000" : firmFile_);
  bs.Open();
  bs.First();
}

void TFTiskform::CopyFields() {
  // The field pointers are resolved once and reused for every record; a change in the number of
  // names rebuilds them.
  if (inputFields_.size() != inputFieldNames_.size()) {
    inputFields_.clear();
    memFields_.clear();
    for (const std::string& name : inputFieldNames_) {
      inputFields_.push_back(&Need(*inputTable_, name));
      // FindField may give null; the loop below then goes through FieldByName instead.
      memFields_.push_back(mem_->FindField(name));
    }
  }
  for (size_t i = 0; i < inputFieldNames_.size(); ++i) {
    try {
      forms::MemField* mem = memFields_[i];
      if (!mem) mem = &mem_->FieldByName(inputFieldNames_[i]);
      std::string text = VariantText(inputFields_[i]->AsVariant());
      // Trailing blanks are cut, and a value that is empty after trimming leaves the field cleared
      // rather than set to "".
      text.resize(platform::TrimRightView(text).size());
      if (text.empty())
        mem->Clear();
      else
        mem->SetAsString(text);
    } catch (const platform::Exception&) {
      // The value stays out; a field the dataset lacks ends the run here.
      mem_->FieldByName(inputFieldNames_[i]).Clear();
    }
  }
}

void TFTiskform::MergeFirmIdentity() {
  kord::TKordTable& bs = Table("BSIDENTP");
  // A table without a live record has no values: its texts are empty (the
  // zero record buffer would unscramble into mask bytes).
  const bool live = bs.RecordCount() > 0;
  auto text = [&bs, live](const char* name) {
    return live ? Need(bs, name).AsString() : std::string();
  };
  if (BeginsWith(code_, "S65W")) {
    mem_->FieldByName("PAdresa1")
        .SetAsString(platform::Trim(text("Adresa1")) + " " + platform::Trim(text("Sidlo")));
    mem_->FieldByName("VarSymbol").SetAsString(text("VarSymbol"));
    mem_->FieldByName("PAdresa6").SetAsString(text("Adresa6"));
    mem_->FieldByName("PCisloDomu").SetAsString(text("CisloDomu"));
    mem_->FieldByName("PAdresa4").SetAsString(text("Adresa4"));
    mem_->FieldByName("PPSC").SetAsString(text("PSC"));
    mem_->FieldByName("Formular2").SetAsBoolean(params_.formular2);
  } else {
    // Each of these fields is copied under the same name from the firm table to the memory
    // dataset.
    for (const char* name : {"AdrOSSZ2", "AdrOSSZ3", "AdrOSSZ4", "AdrOSSZ5", "MOdeslani"})
      mem_->FieldByName(name).SetAsString(text(name));
  }
}

void TFTiskform::FormClose() {
  trace_.Write("TFTiskform.FormClose: 26 - Z");
  // Each table is closed only when it is active, so FormClose works after a run that stopped early
  // or never opened them.
  if (inputTable_ && inputTable_->Active()) inputTable_->Close();
  if (mem_ && mem_->Active()) mem_->Close();
  for (const char* name : {"BSIDENTP", "F_PARAM", "F_PARAM2"}) {
    kord::TKordTable& t = Table(name);
    if (t.Active()) t.Close();
  }
  trace_.Write("TFTiskform.FormClose: 27 - K");
}

}  // namespace report
