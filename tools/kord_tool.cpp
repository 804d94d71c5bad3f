/*
 * A command-line tool that reads Kord data files through a named table layout: it lists the known
 * layouts, prints a file's header facts, or dumps its records as JSON or CSV in UTF-8. Run hands
 * the arguments to Parse, which fills Options, then either prints help, version or the layout
 * list, or builds a table from the layout, opens the file and prints info or calls Dump. Names
 * typed by the user are turned into Win1250 before use, and text read from tables is turned back
 * into UTF-8. Parse failures print the usage and return kExitUsage; platform::Exception and failed
 * writes return kExitError.
 */
#include "tools/kord_tool.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "forms/layouts.h"
#include "kord/table.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/win1250.h"
#include "report/row_writer.h"

namespace kordtool {
namespace {

using platform::Win1250ToUtf8;

const char* const kUsage =
    "usage: kord layouts\n"
    "       kord info --layout NAME FILE\n"
    "       kord dump --layout NAME [--format json|csv] FILE\n";

// Gives the one-letter type code for the JSON field list; any type not named here comes out as
// '?'.
char TypeLetter(kord::TKordFieldType type) {
  switch (type) {
    case kord::TKordFieldType::ftFormatedFloat:
      return 'F';
    case kord::TKordFieldType::ftFloat:
      return 'R';
    case kord::TKordFieldType::ftString:
      return 'A';
    case kord::TKordFieldType::ftNumberString:
      return 'N';
    case kord::TKordFieldType::ftDateTime:
      return 'D';
    case kord::TKordFieldType::ftBoolean:
      return 'B';
    case kord::TKordFieldType::ftMemo:
      return 'T';
    default:
      return '?';
  }
}

// Booleans and doubles keep their type in the output; every other value is written as its string,
// converted from Win1250 to UTF-8.
void WriteValue(const platform::Variant& v, report::RowWriter& row) {
  if (v.IsBool()) return row.Boolean(v.AsBool());
  if (v.IsDouble()) return row.Number(v.AsDouble());
  row.Text(Win1250ToUtf8(v.AsString()));
}

const char* const kHelp =
    "\n"
    "  layouts           the table layouts the reader knows\n"
    "  info              the header of a Kord data file read with a layout\n"
    "  dump              its live records, as JSON (default) or CSV, in UTF-8\n"
    "  --layout NAME     the layout of FILE (see kord layouts)\n"
    "  --format FORMAT   json or csv\n"
    "  --help            this text\n"
    "  --version         the program's version\n";

const char* const kVersion = "kord 0.1.0\n";

struct Options {
  std::string command, layout, format = "json", file;
  bool help = false, version = false;
};

// Returns false with an empty error when the command, layout or file is missing, so Run prints
// only the usage. Options may come anywhere among the words.
bool Parse(int argc, const char* const* argv, Options& o, std::string& error) {
  enum { kHelpOption = 1, kVersionOption, kLayout, kFormat };
  static const std::vector<platform::CommandLineOption> kOptions = {
      {"help", false, kHelpOption},
      {"version", false, kVersionOption},
      {"layout", true, kLayout},
      {"format", true, kFormat}};
  std::vector<platform::CommandLineItem> items;
  if (!platform::ReadCommandLine(argc, argv, kOptions, platform::OptionPlacement::kAnywhere, items,
                                 error))
    return false;
  for (const platform::CommandLineItem& item : items) {
    switch (item.option) {
      case kHelpOption:
        o.help = true;
        break;
      case kVersionOption:
        o.version = true;
        break;
      case kLayout:
        o.layout = item.text;
        break;
      case kFormat:
        o.format = item.text;
        break;
      default:
        // A word that is not an option: the first is the command, the second the file. For "dump a
        // b", a is the file and b fails with "more than one file given".
        if (o.command.empty()) {
          o.command = item.text;
        } else if (!o.file.empty()) {
          error = "more than one file given";
          return false;
        } else {
          o.file = item.text;
        }
    }
  }
  // Help and version win over everything else, even with no command or an unknown one.
  if (o.help || o.version) return true;
  if (o.command.empty()) return false;
  if (o.command == "layouts") return true;
  if (o.command != "info" && o.command != "dump") {
    error = "unknown command " + o.command;
    return false;
  }
  // The format is checked for info as well, although only dump uses it.
  if (o.layout.empty() || o.file.empty()) return false;
  if (o.format != "json" && o.format != "csv") {
    error = "unknown format " + o.format;
    return false;
  }
  return true;
}

// Field names are converted once and serve both as the RowWriter's column names and as the JSON
// field list. For JSON the object's opening is written to out before any row and "]}" after
// Finish, so RowWriter supplies only the array's elements.
void Dump(kord::TKordTable& table, const Options& o, std::ostream& out) {
  const int fieldCount = table.Fields().Count();
  std::vector<std::string> names;
  for (int i = 0; i < fieldCount; ++i)
    names.push_back(Win1250ToUtf8(table.Fields().Fields(i)->FieldName()));
  const bool json = o.format == "json";
  report::RowWriter rows(json ? report::RowWriter::Format::kJson : report::RowWriter::Format::kCsv,
                         names, [&out](std::string_view text) {
                           return static_cast<bool>(out.write(text.data(), text.size()));
                         });
  if (json) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (int i = 0; i < fieldCount; ++i) {
      const kord::TKordField* f = table.Fields().Fields(i);
      fields.push_back({{"name", names[i]},
                        {"type", std::string(1, TypeLetter(f->FieldType()))},
                        {"offset", f->Offset()},
                        {"size", f->DataSize()}});
    }
    // The layout name goes through the JSON library so that quotes and backslashes in it are
    // escaped.
    out << "{\"layout\":" << nlohmann::json(o.layout).dump()
        << ",\"recordLength\":" << table.RecordLength()
        << ",\"recordCount\":" << table.RecordCount() << ",\"fields\":" << fields.dump()
        << ",\"records\":[";
  }
  for (int r = 0; r < table.RecordCount(); ++r) {
    // The first pass moves to the first record and every later pass to the next, so RecordCount
    // passes visit that many records.
    r == 0 ? table.First() : table.Next();
    rows.BeginRow();
    for (int i = 0; i < fieldCount; ++i) WriteValue(table.Fields().Fields(i)->AsVariant(), rows);
    rows.EndRow();
  }
  rows.Finish();
  if (json) out << "]}\n";
}

// A failed write of the output is an error, never a silent success.
bool Flushed(std::ostream& out, std::ostream& err) {
  if (out.flush()) return true;
  err << "kord: cannot write the output\n";
  return false;
}

}  // namespace

// Returns kExitOk, kExitUsage or kExitError for the process's exit status.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Options o;
  std::string error;
  if (!Parse(argc, argv, o, error)) {
    if (!error.empty()) err << "kord: " << error << "\n";
    err << kUsage;
    return kExitUsage;
  }
  if (o.help || o.version) {
    out << (o.help ? kUsage : kVersion) << (o.help ? kHelp : "");
    return Flushed(out, err) ? kExitOk : kExitError;
  }
  if (o.command == "layouts") {
    for (const forms::TableLayout& layout : forms::TableLayouts()) {
      auto table = forms::CreateTable(layout);
      out << layout.name << "\t" << table->Fields().Count() << " fields\t"
          << table->DefinitionLength() << " bytes" << (layout.indexed ? "\tindexed" : "") << "\n";
    }
    return Flushed(out, err) ? kExitOk : kExitError;
  }
  // Layouts are looked up by their Win1250 name, so the UTF-8 argument is converted first.
  const forms::TableLayout* layout = forms::FindTableLayout(platform::Utf8ToWin1250(o.layout));
  if (!layout) {
    err << "kord: no layout named " << o.layout << " (see kord layouts)\n";
    return kExitError;
  }
  // From here on the layout's own stored name is used instead of the argument as typed, so the
  // JSON dump carries it.
  o.layout = layout->name;
  // Any platform::Exception from creating, opening, reading or closing the table is reported with
  // the file name and ends with kExitError.
  try {
    auto table = forms::CreateTable(*layout);
    table->SetTableName(platform::Utf8ToWin1250(o.file));
    table->Open();
    if (o.command == "info") {
      const bool memo = table->MemoFile() != nullptr;
      out << "file: " << o.file << "\n"
          << "layout: " << layout->name << "\n"
          << "header count: " << table->HeaderCount() << "\n"
          << "record length: " << table->RecordLength() << "\n"
          << "live records: " << table->RecordCount() << "\n"
          << "memo file: "
          << (memo ? Win1250ToUtf8(platform::DisplayPath(table->MemoFileName()))
                   : std::string("none"))
          << "\n";
    } else {
      Dump(*table, o, out);
    }
    table->Close();
    // The output is flushed only after the table is closed; a failed flush still turns a finished
    // dump into an error.
    if (!Flushed(out, err)) return kExitError;
  } catch (const platform::Exception& e) {
    err << "kord: " << o.file << ": " << Win1250ToUtf8(e.what()) << "\n";
    return kExitError;
  }
  return kExitOk;
}

}  // namespace kordtool
