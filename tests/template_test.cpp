/*
 * Checks the template reader at three levels: ParseObjectText turns the text form into a tree of
 * objects whose typed property values carry line and column; LoadTemplateText and LoadTemplateFile
 * build a Report from that tree and collect Notes for whatever is skipped, bounded or unknown; and
 * helpers such as DecodePictureData, ColorFromName and ColorFromNumber are checked on their own.
 * When TEMPLATE_CORPUS_DIR exists, each corpus file is read both as saved and as a standalone
 * template and compared with the printer setup and class counts that MANIFEST.md lists. Errors are
 * TemplateError texts of the form "file:line:column: message", compared word for word.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include <sys/stat.h>

#include "engine/model/colors.h"
#include "engine/model/object_tree.h"
#include "engine/model/picture.h"
#include "engine/model/template_reader.h"
#include "test_util.h"
#include "tools/model_json.h"

using namespace engine;

namespace {

// The fixed name "t.rtm" opens every error text that these tests expect.
Object Parse(const std::string& text) { return ParseObjectText(text, "t.rtm"); }

// The error text of a template that must not read.
std::string ErrorOf(const std::string& text) {
  // Only TemplateError is caught; a template that reads returns a marker text, so a missing error
  // appears in the failure as a value.
  try {
    LoadTemplateText(text, "t.rtm");
  } catch (const TemplateError& e) {
    return e.what();
  }
  return "(read without error)";
}

// A report with one detail band holding one component of `cls` with `props`.
Template WithComponent(const std::string& cls, const std::string& props) {
  return LoadTemplateText("object TppReport\n  object ppDetailBand1: TppDetailBand\n"
                          "    object c1: " + cls + "\n" + props + "\n    end\n  end\nend\n",
                          "t.rtm");
}

Component One(const std::string& cls, const std::string& props = "") {
  // The built Template is local, so the component is returned by value; at() makes an unexpected
  // empty list fail the test instead of reading past the end.
  Template t = WithComponent(cls, props);
  EXPECT_EQ(t.report.bands.size(), 1u);
  EXPECT_EQ(t.report.bands.at(0).components.size(), 1u);
  return t.report.bands.at(0).components.at(0);
}

std::vector<std::string> NoteTexts(const Template& t) {
  std::vector<std::string> out;
  // Each note becomes "line: text", so a whole list of notes can be compared in one expectation.
  for (const Note& n : t.notes) out.push_back(std::to_string(n.line) + ": " + n.text);
  return out;
}

// --- the corpus -----------------------------------------------------------

std::string CorpusDir() { return TEMPLATE_CORPUS_DIR; }

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code overload turns a missing folder into an empty list instead of an exception;
  // callers skip when the list is empty.
  for (const auto& e : std::filesystem::directory_iterator(CorpusDir(), ec))
    if (e.path().extension() == ".txt") files.push_back(e.path().string());
  // Sorted so that files are visited in the same order on every file system.
  std::sort(files.begin(), files.end());
  return files;
}

// The block as a template saved on its own: the root header becomes
// "object TppReport" at column 0 and the block loses the indentation it had
// inside its form.
std::string Standalone(const std::string& block) {
  // The leading spaces of the first line fix the indent to strip. That line itself becomes the new
  // root header, keeping a trailing '\r' so CRLF files stay CRLF. Each later line loses at most
  // that many spaces: with an indent of 2, "    x" becomes "  x", and a line with fewer spaces
  // loses only those it has.
  std::istringstream in(block);
  std::string line, out;
  size_t indent = std::string::npos;
  while (std::getline(in, line)) {
    // Taken only once, so the indent always comes from the first line.
    if (indent == std::string::npos) {
      indent = line.find_first_not_of(' ');
      const bool crlf = !line.empty() && line.back() == '\r';
      out += std::string("object TppReport") + (crlf ? "\r" : "") + "\n";
      continue;
    }
    // A line with no non-space character yields npos, so its full length is used and the line
    // becomes empty.
    const size_t lead = std::min(indent, line.find_first_not_of(' ') == std::string::npos
                                             ? line.size()
                                             : line.find_first_not_of(' '));
    // getline drops the '\n' but leaves any '\r' inside the line, so each line's own ending
    // survives.
    out += line.substr(lead) + "\n";
  }
  return out;
}

// Components of the report and its subreports by class name.
void CountClasses(const Report& r, std::map<std::string, int>& counts);
// Counts by class name, through region-like children and into subreports; a subreport also adds
// one TppChildReport for its inner report. Declared ahead because it and CountClasses call each
// other.
void CountComponents(const std::vector<Component>& cs, std::map<std::string, int>& counts) {
  for (const Component& c : cs) {
    ++counts[c.className];
    CountComponents(c.children, counts);
    if (c.subReport) {
      ++counts["TppChildReport"];
      CountClasses(*c.subReport, counts);
    }
  }
}
void CountClasses(const Report& r, std::map<std::string, int>& counts) {
  for (const Band& b : r.bands) CountComponents(b.components, counts);
  // Bands themselves are not counted, only what they hold, and the groups are added under
  // TppGroup.
  counts["TppGroup"] += static_cast<int>(r.groups.size());
}

// One MANIFEST.md section: the printer settings as written and the number of components of each
// class.
struct ManifestEntry {
  std::map<std::string, std::string> printerSetup;  // "-" when the block leaves it out
  // Class name to count, as read from the "- classes:" line.
  std::map<std::string, int> classes;
};

// What MANIFEST.md says of each file: the printer setup and the class counts.
std::map<std::string, ManifestEntry> ReadManifest() {
  // Reads line by line. A "## NN-name.txt" heading starts a section, and lines before the first
  // heading are ignored. A setting is a key of word characters and slashes, so "L/T/R/B" is one
  // key, with either a quoted value that keeps its quotes or a run of non-spaces: "PaperName='A4'"
  // gives key PaperName and value "'A4'". A class entry is a T-name, a space and a count, such as
  // "TppLabel 5". A repeated key keeps the last value.
  std::map<std::string, ManifestEntry> m;
  std::istringstream in(testutil::ReadFile(CorpusDir() + "/MANIFEST.md"));
  std::string line, file;
  const std::regex heading("^## (\\d\\d-.*\\.txt)$");
  const std::regex setting("([\\w/]+)=('[^']*'|\\S+)");
  const std::regex cls("(T\\w+) (\\d+)");
  std::smatch sm;
  while (std::getline(in, line)) {
    // The current file stays set until the next heading, so all setting and class lines below it
    // belong to that file.
    if (std::regex_match(line, sm, heading)) file = sm[1];
    if (file.empty()) continue;
    // rfind at position 0 is a prefix test: it only matches where the line starts with the given
    // text.
    if (line.rfind("- PrinterSetup:", 0) == 0)
      for (auto it = std::sregex_iterator(line.begin(), line.end(), setting);
           it != std::sregex_iterator(); ++it)
        m[file].printerSetup[(*it)[1]] = (*it)[2];
    if (line.rfind("- classes:", 0) == 0)
      for (auto it = std::sregex_iterator(line.begin(), line.end(), cls);
           it != std::sregex_iterator(); ++it)
        m[file].classes[(*it)[1]] = std::stoi((*it)[2]);
  }
  return m;
}

}  // namespace

// Each file must read both as saved and through Standalone; 25 pins the corpus size.
TEST(TemplateCorpus, EveryFileReadsAlsoStandalone) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  ASSERT_EQ(files.size(), 25u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string text = testutil::ReadFile(file);
    Template named, alone;
    // The assignment sits inside the macro, so `named` keeps the report only if reading did not
    // throw.
    ASSERT_NO_THROW(named = LoadTemplateText(text, file));
    const std::string standalone = Standalone(text);
    ASSERT_EQ(standalone.rfind("object TppReport", 0), 0u);
    ASSERT_NO_THROW(alone = LoadTemplateText(standalone, file));
    // The named header gives the report its name; the standalone header "object TppReport" has
    // none.
    EXPECT_FALSE(named.report.name.empty());
    EXPECT_TRUE(alone.report.name.empty());
    // Apart from the name, both give the same report.
    named.report.name.clear();
    // Compared through JSON, so every field that ReportToJson writes is covered at once, once the
    // name has been cleared.
    nlohmann::ordered_json a = rtm::ReportToJson(named.report), b = rtm::ReportToJson(alone.report);
    EXPECT_EQ(a, b);
    // Only the inherited block loses its note: the standalone form has no ancestor.
    const bool inherited = text.find("inherited") < text.find("TppReport");
    EXPECT_EQ(named.notes.size(), alone.notes.size() + (inherited ? 1 : 0));
  }
}

// A "-" in the manifest means the block leaves that setting out, so the reader's default must be
// found there instead.
TEST(TemplateCorpus, PrinterSetupAndClassesAsTheManifestSays) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  const auto manifest = ReadManifest();
  ASSERT_EQ(manifest.size(), 25u);
  // A default-constructed PrinterSetup holds the same defaults the reader uses for absent
  // settings.
  const PrinterSetup defaults;
  for (const std::string& file : files) {
    const std::string base = std::filesystem::path(file).filename().string();
    SCOPED_TRACE(base);
    const ManifestEntry& m = manifest.at(base);
    const Template t = LoadTemplateText(testutil::ReadFile(file), file);
    const PrinterSetup& ps = t.report.printerSetup;
    // at() throws for a key the manifest lacks, so every file's manifest entry must list all of
    // these keys.
    auto number = [&](const std::string& key, int fallback) {
      const std::string& v = m.printerSetup.at(key);
      return v == "-" ? fallback : std::stoi(v);
    };
    // The manifest keeps the paper name quoted, and an absent one is written as the quoted "'-'";
    // otherwise the quotes are cut off, so "'A4'" becomes "A4".
    const std::string paperName = m.printerSetup.at("PaperName");
    EXPECT_EQ(ps.paperName, paperName == "'-'" ? defaults.paperName
                                               : paperName.substr(1, paperName.size() - 2));
    EXPECT_EQ(ps.paperSize, number("PaperSize", defaults.paperSize));
    EXPECT_EQ(ps.paperWidth, number("mmPaperWidth", defaults.paperWidth));
    EXPECT_EQ(ps.paperHeight, number("mmPaperHeight", defaults.paperHeight));
    // Only landscape or not is compared; any other manifest value must read as not landscape.
    EXPECT_EQ(ps.orientation == Orientation::kLandscape,
              m.printerSetup.at("Orientation") == "poLandscape");
    std::vector<int> margins;
    std::istringstream lt(m.printerSetup.at("L/T/R/B"));
    // "-" turns into -1, which stands for an absent margin in the four comparisons below.
    for (std::string v; std::getline(lt, v, '/');) margins.push_back(v == "-" ? -1 : std::stoi(v));
    ASSERT_EQ(margins.size(), 4u);
    EXPECT_EQ(ps.marginLeft, margins[0] < 0 ? defaults.marginLeft : margins[0]);
    EXPECT_EQ(ps.marginTop, margins[1] < 0 ? defaults.marginTop : margins[1]);
    EXPECT_EQ(ps.marginRight, margins[2] < 0 ? defaults.marginRight : margins[2]);
    EXPECT_EQ(ps.marginBottom, margins[3] < 0 ? defaults.marginBottom : margins[3]);

    std::map<std::string, int> counts;
    CountClasses(t.report, counts);
    // More than three classes guards against a classes line that failed to match and would make
    // the loop check nothing.
    ASSERT_GT(m.classes.size(), 3u);
    for (const auto& [cls, n] : m.classes) {
      // Only classes that CountClasses counts are compared: components, groups and child reports.
      // Bands, the report itself, design layers, parameters and page styles are left out, and any
      // class without the Tpp prefix is skipped.
      const bool modelled = cls == "TppGroup" || cls == "TppChildReport" ||
                            (cls.rfind("Tpp", 0) == 0 && cls.find("Band") == std::string::npos &&
                             cls != "TppReport" && cls != "TppDesignLayers" &&
                             cls != "TppDesignLayer" && cls != "TppParameterList" &&
                             cls != "TppParameter" && cls != "TppPageStyle");
      if (modelled) {
        // counts[cls] yields 0 for a class the model never produced, so a missing component fails
        // here.
        EXPECT_EQ(counts[cls], n) << cls;
      }
    }
  }
}

// For each listed file, every picture must start with the given signature, at least one must be
// found, and no note may mention a picture, since such a note reports data that did not decode.
TEST(TemplateCorpus, PicturesDecodeToImageFiles) {
  if (CorpusFiles().empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  struct Case {
    const char* file;
    std::string signature;
  } cases[] = {
      {"03-bsklad-stfakt.txt", "BM"},          {"17-adjutor-boletos.txt", "BM"},
      {"19-wisdompcb-reportdata.txt", "BM"},   {"21-soorani-goodsrec.txt", "BM"},
      {"04-retaguarda-carne.txt", "GIF8"},     {"08-mas-cotizacion.txt", "\x89PNG"},
      {"12-azfinance-quote5.txt", "\xFF\xD8"}, {"14-cobranzas-apoanul.txt", "\xFF\xD8"},
      {"18-wastra-so.txt", "\xFF\xD8"},        {"22-prevision-ccueind.txt", "\xFF\xD8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Template t = LoadTemplateFile(CorpusDir() + "/" + c.file);
    int found = 0;
    // Declared as std::function so that the lambda can call itself; it walks children and the
    // bands of each subreport as well as the top-level components.
    std::function<void(const std::vector<Component>&)> visit = [&](const auto& cs) {
      for (const Component& comp : cs) {
        if (!comp.picture.empty()) {
          EXPECT_EQ(comp.picture.substr(0, c.signature.size()), c.signature);
          ++found;
        }
        visit(comp.children);
        if (comp.subReport)
          for (const Band& b : comp.subReport->bands) visit(b.components);
      }
    };
    for (const Band& b : t.report.bands) visit(b.components);
    EXPECT_GT(found, 0);
    for (const Note& n : t.notes) EXPECT_EQ(n.text.find("picture"), std::string::npos) << n.text;
  }
}

TEST(TemplateCorpus, RawBytesInTheFontsCharset) {
  if (CorpusFiles().empty()) GTEST_SKIP() << "no corpus at " << CorpusDir();
  // An old file: captions as raw Windows-1251 bytes, fonts RUSSIAN_CHARSET.
  const Template t = LoadTemplateFile(CorpusDir() + "/03-bsklad-stfakt.txt");
  // Relies on the file's layout: the first band's first component is a region whose second child
  // holds the caption.
  const Component& region = t.report.bands.at(0).components.at(0);
  ASSERT_EQ(region.kind, ComponentKind::kRegion);
  EXPECT_EQ(region.children.at(1).caption, "Дата/время :");
  EXPECT_EQ(region.children.at(1).font.charset, 204);
}

// --- the object tree --------------------------------------------------------

TEST(ObjectReader, ValueKinds) {
  struct Case {
    const char* name;
    std::string text;  // the value as written after "A = "
    std::function<void(const Value&)> check;
  } cases[] = {
      {"integer", "-12", [](const Value& v) {
         // An integer also fills number as a double.
         EXPECT_EQ(v.kind, ValueKind::kInteger);
         EXPECT_EQ(v.integer, -12);
         EXPECT_EQ(v.number, -12.0);
       }},
      {"hex integer", "$7FFF", [](const Value& v) { EXPECT_EQ(v.integer, 0x7FFF); }},
      {"float", "0.750000000000000000", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kFloat);
         EXPECT_EQ(v.number, 0.75);
       }},
      {"float with exponent", "1.5E-3", [](const Value& v) { EXPECT_EQ(v.number, 0.0015); }},
      {"identifier", "dmReports.ppPipeline1", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kIdent);
         EXPECT_EQ(v.text, "dmReports.ppPipeline1");
       }},
      {"quotes and codes", "'Relat'#243'rio '''#39#13#10'x'", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kString);
         EXPECT_EQ(v.text, "Relat\xC3\xB3rio ''\r\nx");
       }},
      {"bare codes", "#39#39", [](const Value& v) { EXPECT_EQ(v.text, "''"); }},
      {"empty string", "''", [](const Value& v) { EXPECT_EQ(v.text, ""); }},
      {"codes beyond Latin", "#1044#23435#1602", [](const Value& v) {
         EXPECT_EQ(v.text, "\xD0\x94\xE5\xAE\x8B\xD9\x82");
       }},
      {"surrogate pair split by '+'", "#55357 +\n    #56832", [](const Value& v) {
         EXPECT_EQ(v.text, "\xF0\x9F\x98\x80");
       }},
      {"lone surrogate", "#55357'a'", [](const Value& v) { EXPECT_EQ(v.text, "\xEF\xBF\xBD" "a"); }},
      {"joined over lines", "\n    'abc' +\n    'd'#233'f' +\r\n    'g'", [](const Value& v) {
         EXPECT_EQ(v.text, "abcd\xC3\xA9" "fg");
       }},
      {"raw bytes, no charset: Windows-1250", "'\xE8\xE1st'", [](const Value& v) {
         EXPECT_EQ(v.text, "\xC4\x8D\xC3\xA1st");  // "část"
         EXPECT_EQ(v.codePage, 1250);
       }},
      {"set", "[fsBold, fsItalic]", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kSet);
         EXPECT_EQ(v.set, (std::vector<std::string>{"fsBold", "fsItalic"}));
       }},
      {"empty set", "[]", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kSet);
         EXPECT_TRUE(v.set.empty());
       }},
      {"list", "(\n    'a'\n    #1044\n    ''\n    \n      'long' +\n      'er')", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kList);
         ASSERT_EQ(v.list.size(), 4u);
         EXPECT_EQ(v.list[0].text, "a");
         EXPECT_EQ(v.list[1].text, "\xD0\x94");
         EXPECT_EQ(v.list[2].text, "");
         EXPECT_EQ(v.list[3].text, "longer");
         EXPECT_EQ(v.list[3].line, 7);
       }},
      {"empty list", "()", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kList);
         EXPECT_TRUE(v.list.empty());
       }},
      {"binary", "{\n    0A1Bff\n    2C}", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kBinary);
         EXPECT_EQ(v.text, std::string("\x0A\x1B\xFF\x2C", 4));
       }},
      {"binary with a zero byte", "{00}", [](const Value& v) { EXPECT_EQ(v.text, std::string(1, '\0')); }},
      {"collection", "<\n    item\n      Name = 'x'\n      Size = 2\n    end\n    item\n    end>",
       [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kCollection);
         ASSERT_EQ(v.items.size(), 2u);
         ASSERT_EQ(v.items[0].size(), 2u);
         EXPECT_EQ(v.items[0][0].name, "Name");
         EXPECT_EQ(v.items[0][0].value.text, "x");
         EXPECT_EQ(v.items[0][1].value.integer, 2);
         EXPECT_TRUE(v.items[1].empty());
       }},
      {"empty collection", "<>", [](const Value& v) {
         EXPECT_EQ(v.kind, ValueKind::kCollection);
         EXPECT_TRUE(v.items.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Object o = Parse("object TppReport\n  A = " + c.text + "\nend\n");
    ASSERT_EQ(o.properties.size(), 1u);
    EXPECT_EQ(o.properties[0].name, "A");
    EXPECT_EQ(o.properties[0].line, 2);
    EXPECT_EQ(o.properties[0].column, 3);
    c.check(o.properties[0].value);
  }
}

// Covers the three header keywords, an optional name before ':', an order index in brackets (-1
// when absent), keywords in any case, and CRLF endings.
TEST(ObjectReader, HeaderForms) {
  struct Case {
    const char* text;
    ObjectKind kind;
    const char* name;
    const char* className;
    int orderIndex;
  } cases[] = {
      {"object TppReport\nend", ObjectKind::kObject, "", "TppReport", -1},
      {"  object ppReport1: TppReport\n  end\n", ObjectKind::kObject, "ppReport1", "TppReport", -1},
      {"inherited ppReport: TppReport\nend", ObjectKind::kInherited, "ppReport", "TppReport", -1},
      {"object ppGroup3: TppGroup [4]\nend", ObjectKind::kObject, "ppGroup3", "TppGroup", 4},
      {"inline Frame1: TFrame1\nend", ObjectKind::kInline, "Frame1", "TFrame1", -1},
      {"OBJECT TppReport\r\nEnd\r\n", ObjectKind::kObject, "", "TppReport", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Object o = Parse(c.text);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.name, c.name);
    EXPECT_EQ(o.className, c.className);
    EXPECT_EQ(o.orderIndex, c.orderIndex);
  }
}

// Places are 1-based. Traced for the value column: "      Font.Name = 'Arial'" has six spaces, a
// 9-character name ending at column 15, then " = ", so the quote opens at column 19.
TEST(ObjectReader, NestingDottedNamesAndPlaces) {
  const Object o = Parse(
      "object ppReport1: TppReport\r\n"
      "  PrinterSetup.mmMarginTop = 6350\r\n"
      "  object ppHeaderBand1: TppHeaderBand\r\n"
      "    mmHeight = 13229\r\n"
      "    object ppLabel1: TppLabel\r\n"
      "      Font.Name = 'Arial'\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object ppDetailBand1: TppDetailBand\r\n"
      "  end\r\n"
      "end\r\n");
  ASSERT_EQ(o.children.size(), 2u);
  const Object& header = o.children[0];
  EXPECT_EQ(header.line, 3);
  EXPECT_EQ(header.column, 3);
  ASSERT_EQ(header.children.size(), 1u);
  // Find matches a whole dotted name and ignores case.
  const Property* font = header.children[0].Find("font.name");  // any case
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->value.text, "Arial");
  EXPECT_EQ(font->line, 6);
  EXPECT_EQ(font->value.column, 19);
  EXPECT_EQ(o.Find("PrinterSetup.mmMarginTop")->value.integer, 6350);
  // Find gives nullptr for a property the object lacks.
  EXPECT_EQ(o.Find("Caption"), nullptr);
}

TEST(ObjectReader, RawBytesFollowTheCharsetOfTheObjectOrItsParents) {
  // The caption comes before Font.Charset, as old files write it.
  const Object o = Parse(
      "object TppReport\n"
      "  DocumentName = '\xE8'\n"
      "  Font.Charset = RUSSIAN_CHARSET\n"
      "  object L1: TppLabel\n"
      "    Caption = '\xC4\xE0'\n"
      "    Lines.Strings = (\n      '\xC4'\n      'x')\n"
      "  end\n"
      "  object L2: TppLabel\n"
      "    Caption = '\xC4\xE0'\n"
      "    Font.Charset = EASTEUROPE_CHARSET\n"
      "  end\n"
      "  object L3: TppLabel\n"
      "    Caption = '\xC0'\n"
      "    Font.Charset = 161\n"
      "  end\n"
      "end\n");
  // The report's DocumentName comes before its Font.Charset yet decodes with it, so the charset
  // applies to the whole object whatever the order of the lines.
  EXPECT_EQ(o.properties[0].value.text, "\xD0\xB8");  // и: the object's own charset
  EXPECT_EQ(o.properties[0].value.codePage, 1251);
  // L1 sets no charset of its own, so its caption and its list items use the parent's.
  EXPECT_EQ(o.children[0].properties[0].value.text, "\xD0\x94\xD0\xB0");  // Да, the parent's
  EXPECT_EQ(o.children[0].properties[1].value.list[0].text, "\xD0\x94");
  EXPECT_EQ(o.children[1].properties[0].value.text, "\xC3\x84\xC5\x95");  // Äŕ in 1250
  // A numeric Font.Charset is accepted as well as a named one.
  EXPECT_EQ(o.children[2].properties[0].value.text, "\xCE\x90");  // Greek 0xC0: ΐ
  // After a UTF-8 byte-order mark raw bytes are UTF-8 whatever the charset.
  const Object u = Parse("\xEF\xBB\xBFobject TppReport\n  Font.Charset = RUSSIAN_CHARSET\n"
                         "  Caption = '\xC4\x8D'\nend\n");
  // Font.Charset is properties[0], so the caption is properties[1]; it keeps its UTF-8 bytes
  // unchanged.
  EXPECT_EQ(u.properties[1].value.text, "\xC4\x8D");
  // A byte beyond 0xF4 begins no character: each byte reads as U+FFFD, and
  // the text stays well-formed.
  const Object bad = Parse("\xEF\xBB\xBFobject TppReport\n  Caption = '\xF5\x80\x80'\nend\n");
  // Each of the three bytes becomes its own replacement character, giving three of them.
  EXPECT_EQ(bad.properties[0].value.text, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// ANSI and DEFAULT fonts name their script in the font's name; a character
// set that names one wins over the name.
TEST(ObjectReader, RawBytesFollowTheScriptOfTheFontsName) {
  // Each case puts its font lines into a TppMemo ahead of the list, and the expected text is the
  // decoding of the same two raw bytes. A script-naming charset such as RUSSIAN_CHARSET wins over
  // "Arial CE", while an unrecognised name suffix falls back to the Windows-1250 default.
  struct Case {
    const char* font;
    const char* expected;  // raw 0xC4 0xE0 read in the font's code page
  } cases[] = {
      {"  Font.Charset = DEFAULT_CHARSET\n  Font.Name = 'Arial CYR'\n", "\xD0\x94\xD0\xB0"},  // Да
      {"  Font.Name = 'Courier New Cyr'\n  Font.Charset = ANSI_CHARSET\n", "\xD0\x94\xD0\xB0"},
      {"  Font.Name = 'Arial CYR'\n", "\xD0\x94\xD0\xB0"},  // no character set at all
      {"  Font.Charset = 0\n  Font.Name = 'Times New Roman Greek'\n", "\xCE\x94\xCE\xB0"},  // Δΰ
      {"  Font.Charset = DEFAULT_CHARSET\n  Font.Name = 'Arial TUR'\n", "\xC3\x84\xC3\xA0"},  // Äà
      {"  Font.Charset = DEFAULT_CHARSET\n  Font.Name = 'Arial Baltic'\n", "\xC3\x84\xC4\x85"},  // Äą
      {"  Font.Charset = DEFAULT_CHARSET\n  Font.Name = 'Arial CE'\n", "\xC3\x84\xC5\x95"},  // Äŕ
      {"  Font.Charset = DEFAULT_CHARSET\n  Font.Name = 'Arial'\n", "\xC3\x84\xC5\x95"},  // 1250
      {"  Font.Charset = RUSSIAN_CHARSET\n  Font.Name = 'Arial CE'\n", "\xD0\x94\xD0\xB0"},
      {"  Font.Name = 'Arial Cyrillic'\n", "\xC3\x84\xC5\x95"},  // not a suffix Windows writes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    // Font lines come with two spaces and list lines with four, so indentation does not matter to
    // the reader.
    const Object o = Parse(std::string("object TppReport\n  object M: TppMemo\n") + c.font +
                           "    Lines.Strings = (\n      '\xC4\xE0')\n  end\nend\n");
    EXPECT_EQ(o.children.at(0).Find("Lines.Strings")->value.list.at(0).text, c.expected);
  }
}

TEST(ObjectReader, Errors) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"unterminated string", "object TppReport\n  Caption = 'abc\nend\n",
       "t.rtm:2:13: unterminated string"},
      {"unterminated string at the end", "object TppReport\n  Caption = 'Relat'#243'rio",
       "t.rtm:2:24: unterminated string"},
      {"missing end", "object TppReport\n  object B: TppHeaderBand\n    mmHeight = 1\n  end\n",
       "t.rtm:5:1: unexpected end of the file: 'end' missing for the object TppReport begun on "
       "line 1"},
      {"missing end, inner", "object TppReport\n  object B: TppHeaderBand\n",
       "t.rtm:3:1: unexpected end of the file: 'end' missing for the object B begun on line 2"},
      {"stray token", "object TppReport\n  )\nend\n",
       "t.rtm:2:3: expected a property, an object or 'end', found ')'"},
      {"stray string", "object TppReport\n  Caption = 'a' 'b'\nend\n",
       "t.rtm:2:17: expected a property, an object or 'end', found a string"},
      {"truncated after '='", "object TppReport\n  Caption = ",
       "t.rtm:2:13: unexpected end of the file: expected a value"},
      {"truncated in a list", "object TppReport\n  Lines.Strings = (\n    'a'\n",
       "t.rtm:4:1: unexpected end of the file: ')' missing for the list begun on line 2"},
      {"truncated in a set", "object TppReport\n  Font.Style = [fsBold",
       "t.rtm:2:23: expected ',' or ']' in the set, found the end of the file"},
      {"missing '='", "object TppReport\n  Caption 'x'\nend\n",
       "t.rtm:2:11: expected '=' after the property name Caption, found a string"},
      {"no class name", "object ppReport1:\n",
       "t.rtm:2:1: expected a class name after 'ppReport1:', found the end of the file"},
      {"'+' without a string after it", "object TppReport\n  Caption = 'a' +\nend\n",
       "t.rtm:2:17: expected a string after '+'"},
      {"odd binary", "object TppReport\n  Picture.Data = {\n    0A1}\nend\n",
       "t.rtm:3:8: odd number of hex digits in binary data"},
      {"bad binary", "object TppReport\n  Picture.Data = {0G}\nend\n",
       "t.rtm:2:20: expected a hex digit in binary data, found 'G'"},
      {"unterminated binary", "object TppReport\n  Picture.Data = {0A\n",
       "t.rtm:2:18: unterminated binary data (no '}')"},
      {"code out of range", "object TppReport\n  Caption = #70000\nend\n",
       "t.rtm:2:13: character code #70000 is out of range"},
      {"number out of range", "object TppReport\n  Left = 99999999999999999999\nend\n",
       "t.rtm:2:10: number out of range: 99999999999999999999"},
      {"text after the root", "object TppReport\nend\nobject X\nend\n",
       "t.rtm:3:1: expected the end of the file after the root object's 'end', found 'object'"},
      {"control byte", "object TppReport\n  \x01\nend\n", "t.rtm:2:3: unexpected byte 0x01"},
      {"empty file", "", "t.rtm:1:1: expected 'object' at the start of the template, found the end "
                         "of the file"},
      {"not a report", "object Form1: TForm1\nend\n",
       "t.rtm:1:1: the template holds no report: its object is a TForm1, not a TppReport"},
      {"binary form", std::string("TPF0\x09TppReport\0\0", 15),
       "t.rtm: the template is saved in the binary form (it starts with TPF0), which is not read; "
       "open it in the report designer and save it again with the template format set to ASCII "
       "text (Template.Format = ftASCII)"},
      {"UTF-16", "\xFF\xFEo\0b\0",
       "t.rtm: the template is saved as UTF-16 text, which is not read; save it as ANSI or UTF-8 "
       "text"},
      {"deep lists", "object TppReport\n  A = " + std::string(5000, '(') + "\nend\n",
       "t.rtm:2:207: values nested deeper than 200 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.text), c.error);
  }
}

// The parts are also offered separately; what() joins them as in the Errors test.
TEST(ObjectReader, ErrorParts) {
  try {
    Parse("object TppReport\n  Caption = 'abc\nend\n");
    // Reached only when Parse returns, which is a failure.
    FAIL();
  } catch (const TemplateError& e) {
    EXPECT_EQ(e.file(), "t.rtm");
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.column(), 13);
    EXPECT_EQ(e.message(), "unterminated string");
  }
}

TEST(ObjectReader, DeepObjectsAreAnErrorNotACrash) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "object X\n";
  EXPECT_EQ(ErrorOf(text), "t.rtm:202:1: objects nested deeper than 200 levels");
}

// --- the report model -------------------------------------------------------

TEST(ReportModel, DefaultsOfAnEmptyReport) {
  // An empty report must produce no notes, and every setting must take its default; paper sizes
  // and margins are in micrometres, the unit that later notes name as "um".
  const Template t = LoadTemplateText("object TppReport\nend\n", "t.rtm");
  const Report& r = t.report;
  EXPECT_TRUE(t.notes.empty());
  EXPECT_EQ(r.className, "TppReport");
  EXPECT_EQ(r.printerSetup.paperName, "Letter");
  EXPECT_EQ(r.printerSetup.paperSize, 1);
  EXPECT_EQ(r.printerSetup.paperWidth, 215900);
  EXPECT_EQ(r.printerSetup.paperHeight, 279401);
  EXPECT_EQ(r.printerSetup.orientation, Orientation::kPortrait);
  EXPECT_EQ(r.printerSetup.marginLeft, 6350);
  EXPECT_EQ(r.printerSetup.marginBottom, 6350);
  EXPECT_EQ(r.printerSetup.documentName, "Report");
  EXPECT_EQ(r.printerSetup.printerName, "Default");
  EXPECT_EQ(r.printerSetup.copies, 1);
  EXPECT_EQ(r.units, Units::kInches);
  EXPECT_EQ(r.columns, 1);
  EXPECT_FALSE(r.twoPass);
  EXPECT_FALSE(r.outlineEnabled);
  EXPECT_TRUE(r.bands.empty());
  EXPECT_TRUE(r.groups.empty());
}

TEST(ReportModel, ReportProperties) {
  const Template t = LoadTemplateText(
      "object ppReport1: TppReport\n"
      "  DataPipeline = ppDBPipeline1\n"
      "  PassSetting = psTwoPass\n"
      "  OutlineSettings.Enabled = True\n"
      "  PrinterSetup.BinName = 'Tray 2'\n"
      "  PrinterSetup.DocumentName = 'Potvrzen'#237\n"
      "  PrinterSetup.Orientation = poLandscape\n"
      "  PrinterSetup.PaperName = 'A4'\n"
      "  PrinterSetup.PrinterName = 'Laser'\n"
      "  PrinterSetup.Copies = 2\n"
      "  PrinterSetup.Duplex = dpVertical\n"
      "  PrinterSetup.mmMarginBottom = 1270\n"
      "  PrinterSetup.mmMarginLeft = 3810\n"
      "  PrinterSetup.mmMarginRight = 5000\n"
      "  PrinterSetup.mmMarginTop = 8000\n"
      "  PrinterSetup.mmPaperHeight = 210000\n"
      "  PrinterSetup.mmPaperWidth = 297000\n"
      "  PrinterSetup.PaperSize = 9\n"
      "  Units = utMillimeters\n"
      "  Columns = 2\n"
      "  ColumnPositions.Strings = (\n    '6350'\n    '148562')\n"
      "  mmColumnWidth = 90000\n"
      "end\n",
      "t.rtm");
  const Report& r = t.report;
  // The streamed message is only evaluated when the expectation fails, so at(0) runs only when
  // there is a note to show.
  EXPECT_TRUE(t.notes.empty()) << NoteTexts(t).at(0);
  EXPECT_EQ(r.name, "ppReport1");
  EXPECT_EQ(r.dataPipelineName, "ppDBPipeline1");
  EXPECT_TRUE(r.twoPass);
  EXPECT_TRUE(r.outlineEnabled);
  const PrinterSetup& ps = r.printerSetup;
  EXPECT_EQ(ps.binName, "Tray 2");
  EXPECT_EQ(ps.documentName, "Potvrzení");
  EXPECT_EQ(ps.orientation, Orientation::kLandscape);
  EXPECT_EQ(ps.paperName, "A4");
  EXPECT_EQ(ps.printerName, "Laser");
  EXPECT_EQ(ps.copies, 2);
  EXPECT_EQ(ps.duplex, "dpVertical");
  EXPECT_EQ(ps.marginBottom, 1270);
  EXPECT_EQ(ps.marginLeft, 3810);
  EXPECT_EQ(ps.marginRight, 5000);
  EXPECT_EQ(ps.marginTop, 8000);
  EXPECT_EQ(ps.paperWidth, 297000);
  EXPECT_EQ(ps.paperHeight, 210000);
  EXPECT_EQ(ps.paperSize, 9);
  EXPECT_EQ(r.units, Units::kMillimeters);
  EXPECT_EQ(r.columns, 2);
  // The string list of column positions is read as integers.
  EXPECT_EQ(r.columnPositions, (std::vector<int32_t>{6350, 148562}));
  EXPECT_EQ(r.columnWidth, 90000);

  // The name of the pipeline wins over the reference; landscape without sizes turns the paper.
  const Report turned = LoadTemplateText(
      "object TppReport\n  DataPipeline = dm.Pipe\n  DataPipelineName = 'Pipe'\n"
      "  PrinterSetup.Orientation = poLandscape\nend\n", "t.rtm").report;
  EXPECT_EQ(turned.dataPipelineName, "Pipe");
  EXPECT_EQ(turned.printerSetup.paperWidth, 279401);
  EXPECT_EQ(turned.printerSetup.paperHeight, 215900);
}

// Bands are kept in the order they are written, and each group's header and footer bands follow
// after them. A group refers to its bands by index into r.bands, with -1 when it has none, and
// each group band refers back to its group by index.
TEST(ReportModel, BandsAndGroups) {
  const Template t = LoadTemplateText(
      "object TppReport\n"
      "  object ppTitleBand1: TppTitleBand\n"
      "    NewPage = True\n"
      "    mmHeight = 1000\n"
      "  end\n"
      "  object ppHeaderBand1: TppHeaderBand\n"
      "    PrintOnFirstPage = False\n"
      "    Background.Brush.Color = clSilver\n"
      "    mmHeight = 13229\n"
      "  end\n"
      "  object ppDetailBand1: TppDetailBand\n"
      "    PrintHeight = phDynamic\n"
      "    mmBottomOffset = 50\n"
      "    mmHeight = 4233\n"
      "  end\n"
      "  object ppFooterBand1: TppFooterBand\n"
      "    Visible = False\n"
      "  end\n"
      "  object ppSummaryBand1: TppSummaryBand\n"
      "  end\n"
      "  object ppColumnHeaderBand1: TppColumnHeaderBand\n"
      "  end\n"
      "  object ppColumnFooterBand1: TppColumnFooterBand\n"
      "  end\n"
      "  object ppGroup1: TppGroup\n"
      "    BreakName = 'Osoba'\n"
      "    KeepTogether = True\n"
      "    NewPage = True\n"
      "    ReprintOnSubsequentPage = False\n"
      "    ResetPageNo = True\n"
      "    mmNewPageThreshold = 20000\n"
      "    object ppGroupHeaderBand1: TppGroupHeaderBand\n"
      "      mmHeight = 500\n"
      "    end\n"
      "    object ppGroupFooterBand1: TppGroupFooterBand\n"
      "      mmHeight = 600\n"
      "    end\n"
      "  end\n"
      "  object ppGroup2: TppGroup\n"
      "    BreakName = 'ppVariable1'\n"
      "    BreakType = btCustomField\n"
      "    object ppGroupFooterBand2: TppGroupFooterBand\n"
      "    end\n"
      "  end\n"
      "end\n",
      "t.rtm");
  EXPECT_TRUE(t.notes.empty()) << NoteTexts(t).at(0);
  const Report& r = t.report;
  ASSERT_EQ(r.bands.size(), 10u);
  const BandKind kinds[] = {BandKind::kTitle,        BandKind::kHeader,      BandKind::kDetail,
                            BandKind::kFooter,       BandKind::kSummary,     BandKind::kColumnHeader,
                            BandKind::kColumnFooter, BandKind::kGroupHeader, BandKind::kGroupFooter,
                            BandKind::kGroupFooter};
  for (size_t i = 0; i < r.bands.size(); ++i) EXPECT_EQ(r.bands[i].kind, kinds[i]) << i;
  EXPECT_TRUE(r.bands[0].newPage);
  EXPECT_FALSE(r.bands[1].printOnFirstPage);
  // Not set in the template, so this is its default.
  EXPECT_TRUE(r.bands[1].printOnLastPage);
  EXPECT_EQ(r.bands[1].background.color, 0xC0C0C0u);
  EXPECT_EQ(r.bands[1].height, 13229);
  EXPECT_TRUE(r.bands[2].dynamicHeight);
  EXPECT_EQ(r.bands[2].bottomOffset, 50);
  EXPECT_FALSE(r.bands[1].dynamicHeight);
  EXPECT_FALSE(r.bands[3].visible);
  EXPECT_EQ(r.FindBand(BandKind::kDetail), &r.bands[2]);
  ASSERT_EQ(r.groups.size(), 2u);
  const Group& g = r.groups[0];
  EXPECT_EQ(g.name, "ppGroup1");
  EXPECT_EQ(g.breakName, "Osoba");
  EXPECT_FALSE(g.customField);
  EXPECT_TRUE(g.keepTogether);
  EXPECT_TRUE(g.newPage);
  EXPECT_FALSE(g.reprintOnSubsequentPage);
  EXPECT_TRUE(g.resetPageNo);
  EXPECT_EQ(g.newPageThreshold, 20000);
  EXPECT_EQ(g.headerBand, 7);
  EXPECT_EQ(g.footerBand, 8);
  EXPECT_EQ(r.bands[7].group, 0);
  EXPECT_EQ(r.bands[7].height, 500);
  const Group& g2 = r.groups[1];
  EXPECT_TRUE(g2.customField);
  EXPECT_TRUE(g2.reprintOnSubsequentPage);  // the default
  EXPECT_FALSE(g2.keepTogether);
  EXPECT_EQ(g2.headerBand, -1);
  EXPECT_EQ(g2.footerBand, 9);
  EXPECT_EQ(r.bands[9].group, 1);
}

// Every component gets the defaults of all the kind-specific fields, even ones its kind never
// uses; only autoSize varies, being true for labels, system variables and variables.
TEST(ReportModel, ComponentDefaultsByClass) {
  struct Case {
    const char* cls;
    ComponentKind kind;
    bool autoSize;
  } cases[] = {
      {"TppLabel", ComponentKind::kLabel, true},
      {"TppDBText", ComponentKind::kDBText, false},
      {"TppMemo", ComponentKind::kMemo, false},
      {"TppDBMemo", ComponentKind::kDBMemo, false},
      {"TppSystemVariable", ComponentKind::kSystemVariable, true},
      {"TppVariable", ComponentKind::kVariable, true},
      {"TppDBCalc", ComponentKind::kDBCalc, false},
      {"TppShape", ComponentKind::kShape, false},
      {"TppLine", ComponentKind::kLine, false},
      {"TppImage", ComponentKind::kImage, false},
      {"TppDBImage", ComponentKind::kDBImage, false},
      {"TppRichText", ComponentKind::kRichText, false},
      {"TppDBRichText", ComponentKind::kDBRichText, false},
      {"TppRegion", ComponentKind::kRegion, false},
      {"TppSubReport", ComponentKind::kSubReport, false},
      {"TppBarCode", ComponentKind::kBarCode, false},
      {"TppDBBarCode", ComponentKind::kDBBarCode, false},
      {"TppCheckBox", ComponentKind::kCheckBox, false},
      {"TppDBCheckBox", ComponentKind::kDBCheckBox, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    const Component comp = One(c.cls);
    EXPECT_EQ(comp.kind, c.kind);
    EXPECT_EQ(comp.className, c.cls);
    EXPECT_EQ(comp.name, "c1");
    EXPECT_EQ(comp.line, 3);
    EXPECT_EQ(comp.autoSize, c.autoSize);
    EXPECT_TRUE(comp.visible);
    EXPECT_EQ(comp.font.name, "Arial");
    EXPECT_EQ(comp.font.size, 10);
    EXPECT_EQ(comp.alignment, HAlign::kLeft);
    EXPECT_FALSE(comp.transparent);
    EXPECT_EQ(comp.color, kWhite);
    EXPECT_FALSE(comp.border.visible);
    EXPECT_EQ(comp.varType, SystemVarType::kDate);
    EXPECT_EQ(comp.calcType, CalcType::kSum);
    EXPECT_EQ(comp.shape, ShapeType::kRectangle);
    EXPECT_EQ(comp.position, LinePosition::kTop);
    EXPECT_EQ(comp.weight, 0.75);
    EXPECT_TRUE(comp.maintainAspectRatio);
    // A region too draws its frame unless the template clears it.
    EXPECT_EQ(comp.pen.style, PenStyle::kSolid);
    EXPECT_FALSE(comp.brush.clear);
  }
}

// Each props text goes through One, so it must describe exactly one component in the detail band.
TEST(ReportModel, ComponentProperties) {
  struct Case {
    const char* cls;
    std::string props;
    std::function<void(const Component&)> check;
  } cases[] = {
      {"TppLabel",
       "Caption = 'Jm'#233'no'\nFont.Charset = EASTEUROPE_CHARSET\nFont.Color = clNavy\n"
       "Font.Name = 'Times New Roman'\nFont.Size = 12\nFont.Style = [fsBold, fsItalic, fsUnderline, "
       "fsStrikeOut]\nTextAlignment = taRightJustified\nTransparent = True\nWordWrap = True\n"
       "CharWrap = True\nAutoSize = False\nVisible = False\nmmHeight = 4233\nmmLeft = 1000\n"
       "mmTop = 2000\nmmWidth = 30000\nBandType = 4\nUserName = 'Label1'",
       [](const Component& c) {
         EXPECT_EQ(c.caption, "Jméno");
         EXPECT_EQ(c.font.charset, 238);
         // Colours keep the Windows order with red in the low byte, so clNavy is 0x800000 and
         // 16744576 (0xFF8080) has red 0x80 and blue 0xFF.
         EXPECT_EQ(c.font.color, 0x800000u);
         EXPECT_EQ(c.font.name, "Times New Roman");
         EXPECT_EQ(c.font.size, 12);
         EXPECT_TRUE(c.font.bold && c.font.italic && c.font.underline && c.font.strikeOut);
         EXPECT_EQ(c.alignment, HAlign::kRight);
         EXPECT_TRUE(c.transparent);
         EXPECT_TRUE(c.wordWrap);
         EXPECT_TRUE(c.charWrap);
         EXPECT_FALSE(c.autoSize);
         EXPECT_FALSE(c.visible);
         EXPECT_EQ(c.height, 4233);
         EXPECT_EQ(c.left, 1000);
         EXPECT_EQ(c.top, 2000);
         EXPECT_EQ(c.width, 30000);
         EXPECT_EQ(c.userName, "Label1");
       }},
      {"TppLabel", "TextAlignment = taCentered", [](const Component& c) { EXPECT_EQ(c.alignment, HAlign::kCenter); }},
      {"TppLabel", "TextAlignment = taFullJustified", [](const Component& c) { EXPECT_EQ(c.alignment, HAlign::kJustify); }},
      {"TppLabel", "Alignment = taRightJustify", [](const Component& c) { EXPECT_EQ(c.alignment, HAlign::kRight); }},
      {"TppLabel", "Alignment = taCenter", [](const Component& c) { EXPECT_EQ(c.alignment, HAlign::kCenter); }},
      {"TppLabel", "Color = 16744576\nFont.Color = clBtnFace", [](const Component& c) {
         EXPECT_EQ(c.color, 16744576u);
         EXPECT_EQ(Red(c.color), 0x80);
         EXPECT_EQ(Blue(c.color), 0xFF);
         EXPECT_EQ(c.font.color, 0xF0F0F0u);
       }},
      {"TppLabel", "Font.Height = -16", [](const Component& c) { EXPECT_EQ(c.font.size, 12); }},
      {"TppLabel", "VerticalAlignment = avCenter", [](const Component& c) { EXPECT_EQ(c.verticalAlignment, VAlign::kCenter); }},
      {"TppLabel",
       "Border.BorderPositions = [bpLeft, bpBottom]\nBorder.Color = clRed\nBorder.Style = psDot\n"
       "Border.Visible = True\nBorder.Weight = 1.500000000000000000\nBorder.mmPadding = 300",
       [](const Component& c) {
         EXPECT_TRUE(c.border.visible);
         EXPECT_TRUE(c.border.left && c.border.bottom);
         EXPECT_FALSE(c.border.top || c.border.right);
         EXPECT_EQ(c.border.color, 0x0000FFu);
         EXPECT_EQ(c.border.style, PenStyle::kDot);
         EXPECT_EQ(c.border.weight, 1.5);
         EXPECT_EQ(c.border.padding, 300);
       }},
      {"TppDBText",
       "DataField = 'Hruba_mzda'\nDataPipeline = ppDBPipeline1\nDisplayFormat = '#,0.00'\n"
       "BlankWhenZero = True\nSuppressRepeatedValues = True",
       [](const Component& c) {
         EXPECT_EQ(c.dataField, "Hruba_mzda");
         EXPECT_EQ(c.dataPipeline, "ppDBPipeline1");
         EXPECT_EQ(c.displayFormat, "#,0.00");
         EXPECT_TRUE(c.blankWhenZero);
         EXPECT_TRUE(c.suppressRepeatedValues);
       }},
      {"TppDBMemo",
       "DataField = 'Poznamka'\nStretch = True\nRemoveEmptyLines = True\nmmLeading = 500\n"
       "Lines.Strings = (\n  'prvn'#237\n  ''\n  'druh'#225)",
       [](const Component& c) {
         EXPECT_TRUE(c.stretch);
         EXPECT_TRUE(c.removeEmptyLines);
         EXPECT_EQ(c.leading, 500);
         EXPECT_EQ(c.lines, (std::vector<std::string>{"první", "", "druhá"}));
       }},
      {"TppSystemVariable", "VarType = vtPageSetDesc\nDisplayFormat = 'dd.mm.yyyy'", [](const Component& c) {
         EXPECT_EQ(c.varType, SystemVarType::kPageSetDesc);
         EXPECT_EQ(c.displayFormat, "dd.mm.yyyy");
       }},
      {"TppDBCalc", "DBCalcType = dcCount\nResetGroup = ppGroup1", [](const Component& c) {
         EXPECT_EQ(c.calcType, CalcType::kCount);
         EXPECT_EQ(c.resetGroup, "ppGroup1");
       }},
      {"TppVariable", "DataType = dtDouble\nOnCalc = ppVariable1Calc", [](const Component& c) {
         EXPECT_EQ(c.dataType, "dtDouble");
         EXPECT_EQ(c.onCalc, "ppVariable1Calc");
       }},
      {"TppShape",
       "Shape = stRoundRect\nBrush.Color = clSilver\nPen.Color = clRed\nPen.Style = psDash\n"
       "Pen.Width = 2",
       [](const Component& c) {
         EXPECT_EQ(c.shape, ShapeType::kRoundRect);
         EXPECT_EQ(c.brush.color, 0xC0C0C0u);
         EXPECT_FALSE(c.brush.clear);
         EXPECT_EQ(c.pen.color, 0x0000FFu);
         EXPECT_EQ(c.pen.style, PenStyle::kDash);
         EXPECT_EQ(c.pen.width, 2);
       }},
      {"TppShape", "Shape = stEllipse\nBrush.Style = bsClear\nPen.Style = psClear", [](const Component& c) {
         EXPECT_EQ(c.shape, ShapeType::kEllipse);
         EXPECT_TRUE(c.brush.clear);
         EXPECT_EQ(c.pen.style, PenStyle::kClear);
       }},
      {"TppShape", "Shape = stCircle", [](const Component& c) { EXPECT_EQ(c.shape, ShapeType::kCircle); }},
      {"TppShape", "Shape = stSquare", [](const Component& c) { EXPECT_EQ(c.shape, ShapeType::kSquare); }},
      {"TppLine", "Position = lpLeft\nWeight = 1.500000000000000000\nStyle = lsDouble\nPen.Color = clNavy",
       [](const Component& c) {
         EXPECT_EQ(c.position, LinePosition::kLeft);
         EXPECT_EQ(c.weight, 1.5);
         EXPECT_TRUE(c.doubleLine);
         EXPECT_EQ(c.pen.color, 0x800000u);
       }},
      {"TppLine", "Position = lpBottom\nWeight = 2", [](const Component& c) {
         EXPECT_EQ(c.position, LinePosition::kBottom);
         EXPECT_EQ(c.weight, 2.0);
       }},
      {"TppImage",
       "Picture.Data = {\n  0954474946496D616765060000004749463839611A}\n"
       "MaintainAspectRatio = False\nStretch = True\nCenter = True\nAlignHorizontal = ahCenter",
       [](const Component& c) {
         EXPECT_EQ(c.picture, "GIF89a");
         EXPECT_FALSE(c.maintainAspectRatio);
         EXPECT_TRUE(c.stretchImage);
         EXPECT_FALSE(c.stretch);
         EXPECT_TRUE(c.center);
         EXPECT_EQ(c.alignment, HAlign::kCenter);
       }},
      {"TppLabel", "Angle = 450\nmmRotatedOriginLeft = 1000\nmmRotatedOriginTop = 2000",
       [](const Component& c) {
         EXPECT_EQ(c.angle, 90);
         EXPECT_TRUE(c.rotatedOrigin);
         EXPECT_EQ(c.rotatedOriginLeft, 1000);
         EXPECT_EQ(c.rotatedOriginTop, 2000);
       }},
      {"TppDBText", "Angle = -90", [](const Component& c) {
         EXPECT_EQ(c.angle, 270);
         EXPECT_FALSE(c.rotatedOrigin);
       }},
      {"TppRichText", "RichText = '{\\rtf1 Hello}'\nMailMerge = True", [](const Component& c) {
         EXPECT_EQ(c.richText, "{\\rtf1 Hello}");
         EXPECT_TRUE(c.mailMerge);
       }},
      {"TppDBBarCode",
       "BarCodeType = bcCode128\nBarColor = clWindowText\nmmBarWidth = 203\nmmWideBarRatio = 25400\n"
       "PrintHumanReadable = False",
       [](const Component& c) {
         EXPECT_EQ(c.barCodeType, "bcCode128");
         EXPECT_EQ(c.barColor, kBlack);
         EXPECT_EQ(c.barWidth, 203);
         EXPECT_EQ(c.wideBarRatio, 25400);
         EXPECT_FALSE(c.printHumanReadable);
       }},
      {"TppShape", "ShiftWithParent = True\nStretchWithParent = True\nParentWidth = True\nParentHeight = True",
       [](const Component& c) {
         EXPECT_TRUE(c.shiftWithParent && c.stretchWithParent && c.parentWidth && c.parentHeight);
       }},
      {"TppRegion",
       "Brush.Color = clGray\nStretch = True\nobject r1: TppLabel\n  Caption = 'in'\nend\n"
       "object r2: TppRegion\n  object r3: TppLine\n  end\nend",
       [](const Component& c) {
         EXPECT_EQ(c.brush.color, 0x808080u);
         EXPECT_TRUE(c.stretch);
         ASSERT_EQ(c.children.size(), 2u);
         EXPECT_EQ(c.children[0].caption, "in");
         ASSERT_EQ(c.children[1].children.size(), 1u);
         EXPECT_EQ(c.children[1].children[0].kind, ComponentKind::kLine);
       }},
      {"TppSubReport",
       "ParentPrinterSetup = False\nNewPrintJob = True\nTraverseAllData = True\n"
       "ShiftRelativeTo = ppRegion1\nobject ppChildReport1: TppChildReport\n"
       "  PrinterSetup.PaperName = 'A5'\n  DataPipelineName = 'Child'\n"
       "  object ppDetailBand2: TppDetailBand\n    mmHeight = 4000\n"
       "    object x: TppDBText\n      DataField = 'F'\n    end\n  end\nend",
       [](const Component& c) {
         EXPECT_FALSE(c.parentPrinterSetup);
         EXPECT_TRUE(c.newPrintJob);
         EXPECT_TRUE(c.traverseAllData);
         EXPECT_EQ(c.shiftRelativeTo, "ppRegion1");
         ASSERT_TRUE(c.subReport);
         EXPECT_EQ(c.subReport->className, "TppChildReport");
         EXPECT_EQ(c.subReport->printerSetup.paperName, "A5");
         EXPECT_EQ(c.subReport->dataPipelineName, "Child");
         ASSERT_EQ(c.subReport->bands.size(), 1u);
         EXPECT_EQ(c.subReport->bands[0].height, 4000);
         EXPECT_EQ(c.subReport->bands[0].components.at(0).dataField, "F");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + ": " + c.props.substr(0, 40));
    c.check(One(c.cls, c.props));
  }
}

// Notes come in line order, each naming the class and the object. The unknown class TmyDBCheckBox
// is dropped together with its properties, which leaves two components; the image with undecodable
// data is kept but noted. A handler's parse error gives its line inside the handler (3) and is
// noted at the line of the code module object (21). LayerName and the design layers raise no note.
TEST(ReportModel, NotesForWhatIsNotUsed) {
  const Template t = LoadTemplateText(
      "inherited ppReport: TppReport\n"
      "  OnPreviewFormCreate = ppReportPreviewFormCreate\n"
      "  Frobnicate = 3\n"
      "  object ppDetailBand1: TppDetailBand\n"
      "    object c1: TmyDBCheckBox\n"
      "      Caption = 'x'\n"
      "    end\n"
      "    object c2: TppLabel\n"
      "      Shimmer = True\n"
      "      Transparent = 3\n"
      "      TextAlignment = taSideways\n"
      "      Font.Color = clPlaid\n"
      "      BandType = 0\n"
      "      OnGetText = c2GetText\n"
      "      LayerName = Foreground\n"
      "    end\n"
      "    object c3: TppImage\n"
      "      Picture.Data = {0854506963747572650000}\n"
      "    end\n"
      "  end\n"
      "  object raCodeModule1: TraCodeModule\n"
      "    object raProgramInfo1: TraProgramInfo\n"
      "      raClassName = 'TraEventHandler'\n"
      "      raProgram.ProgramName = 'c2OnPrint'\n"
      "      raProgram.Source = 'procedure c2OnPrint;'#13#10'begin'#13#10'  if then'#13#10'end;'\n"
      "      raProgram.ComponentName = 'c2'\n"
      "      raProgram.EventName = 'OnPrint'\n"
      "    end\n"
      "  end\n"
      "  object ppDesignLayers1: TppDesignLayers\n"
      "  end\n"
      "end\n",
      "t.rtm");
  EXPECT_EQ(NoteTexts(t),
            (std::vector<std::string>{
                "1: the report inherits from a form that is not in the file; what that form sets "
                "is taken at the engine's defaults",
                "2: TppReport ppReport: event handler OnPreviewFormCreate = "
                "ppReportPreviewFormCreate is not run",
                "3: TppReport ppReport: property Frobnicate is not used",
                "5: unknown class TmyDBCheckBox c1 is skipped",
                "9: TppLabel c2: property Shimmer is not used",
                "10: TppLabel c2: Transparent is not True or False; the default stays",
                "11: TppLabel c2: TextAlignment = taSideways is not known; the default stays",
                "12: TppLabel c2: Font.Color is not a colour; the default stays",
                "13: TppLabel c2: BandType 0 does not name the band it sits in",
                "14: TppLabel c2: event handler OnGetText = c2GetText is not run",
                "18: TppImage c3: TPicture data in a format that is not a bitmap, JPEG, GIF or PNG; "
                "no picture is drawn",
                "21: TraCodeModule raCodeModule1: handler c2OnPrint, line 3: expected a value, "
                "found 'then'; not run",
            }));
  ASSERT_EQ(t.report.bands.at(0).components.size(), 2u);
}

// 37795 is 10 m counted at 96 per inch (10000 / 25.4 × 96) and 28346 is the same length at 72 per
// inch, which is also the size a font 37795 pixels high gets. mmWidth = 10000000 is exactly at the
// limit, so it raises no note, while -10000001 is one past it.
TEST(ReportModel, SizesNoSheetHoldsAreBoundedAndNoted) {
  // Lengths beyond ±10 m, fonts and pens larger than a sheet: taken at the
  // limit (so that the layout's sums cannot overflow) and noted.
  const Template t = LoadTemplateText(
      "object TppReport\n"
      "  PrinterSetup.mmMarginTop = -2147483648\n"
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = 2147483647\n"
      "    object c1: TppShape\n"
      "      mmLeft = -10000001\n"
      "      mmWidth = 10000000\n"
      "      Font.Height = -2147483648\n"
      "      Pen.Width = 99999999\n"
      "      Weight = 1e300\n"
      "    end\n"
      "  end\n"
      "end\n",
      "t.rtm");
  EXPECT_EQ(NoteTexts(t),
            (std::vector<std::string>{
                "2: TppReport: PrinterSetup.mmMarginTop = -2147483648 is more than any sheet "
                "holds; taken as -10000000",
                "4: TppDetailBand ppDetailBand1: mmHeight = 2147483647 is more than any sheet "
                "holds; taken as 10000000",
                "6: TppShape c1: mmLeft = -10000001 is more than any sheet holds; taken as "
                "-10000000",
                "8: TppShape c1: Font.Height = -2147483648 is more than any sheet holds; taken "
                "as -37795",
                "9: TppShape c1: Pen.Width = 99999999 is more than any sheet holds; taken as "
                "37795",
                "10: TppShape c1: Weight = 1e+300 is more than any sheet holds; taken as 28346",
            }));
  EXPECT_EQ(t.report.printerSetup.marginTop, -10000000);
  const Band& band = t.report.bands.at(0);
  EXPECT_EQ(band.height, 10000000);
  const Component& c = band.components.at(0);
  EXPECT_EQ(c.left, -10000000);
  EXPECT_EQ(c.width, 10000000);
  EXPECT_EQ(c.font.size, 28346);
  EXPECT_EQ(c.pen.width, 37795);
  EXPECT_EQ(c.weight, 28346);
}

// An empty note text means that no note is expected.
TEST(ReportModel, PaperThatIsNoSheetAndColumnsThatDoNotFit) {
  struct Case {
    const char* props;
    int32_t width, height;
    int columns;
    const char* note;  // empty: none
  };
  const Case cases[] = {
      {"  PrinterSetup.mmPaperWidth = 0\n", 215900, 279401, 1,
       "1: TppReport: paper 0 x 279401 um is not a sheet; printed on Letter"},
      {"  PrinterSetup.mmPaperWidth = 210000\n  PrinterSetup.mmPaperHeight = -297000\n", 215900,
       279401, 1, "1: TppReport: paper 210000 x -297000 um is not a sheet; printed on Letter"},
      // The default paper still turns with the orientation.
      {"  PrinterSetup.Orientation = poLandscape\n  PrinterSetup.mmPaperWidth = 1\n"
       "  PrinterSetup.mmPaperHeight = 1\n",
       279401, 215900, 1, "1: TppReport: paper 1 x 1 um is not a sheet; printed on Letter"},
      {"  PrinterSetup.mmPaperWidth = 10000\n  PrinterSetup.mmPaperHeight = 10000\n"
       "  PrinterSetup.mmMarginLeft = 0\n  PrinterSetup.mmMarginRight = 0\n",
       10000, 10000, 1, ""},
      // A4 less 6.35 mm each side: 197.3 mm holds 39 columns of 5 mm.
      {"  PrinterSetup.mmPaperWidth = 210000\n  PrinterSetup.mmPaperHeight = 297000\n"
       "  Columns = 100000\n",
       210000, 297000, 39,
       "1: TppReport: Columns = 100000: 39 columns fit the printable width; 39 are printed"},
      {"  Columns = 4\n", 215900, 279401, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.props);
    const Template t = LoadTemplateText(std::string("object TppReport\n") + c.props + "end\n", "t.rtm");
    const PrinterSetup& ps = t.report.printerSetup;
    EXPECT_EQ(ps.paperWidth, c.width);
    EXPECT_EQ(ps.paperHeight, c.height);
    EXPECT_EQ(t.report.columns, c.columns);
    // `*c.note` is false only for the empty text, which stands for no notes.
    EXPECT_EQ(NoteTexts(t), *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
    // Only paper fallbacks are checked for the Letter name; the columns case keeps its own paper.
    if (*c.note && c.columns == 1) {
      EXPECT_EQ(ps.paperName, "Letter");
    }
  }
}

// A format is applied once per record: a huge one is cut, on a character's
// boundary, and said so.
TEST(ReportModel, HugeDisplayFormatIsCut) {
  const Template t = WithComponent(
      "TppDBText", "      DisplayFormat = '" + std::string(kMaxDisplayFormatLength - 1, '0') +
                       "'#269'" + std::string(1'000'000, '0') + "'");
  const Component& c = t.report.bands.at(0).components.at(0);
  EXPECT_EQ(c.displayFormat, std::string(kMaxDisplayFormatLength - 1, '0'));
  EXPECT_EQ(NoteTexts(t), std::vector<std::string>{"4: TppDBText c1: DisplayFormat is longer than "
                                                   "1024 bytes; the rest is ignored"});
}

// Only the report inside the form is read; the form's own properties are skipped, and the note
// sits on the report's header line.
TEST(ReportModel, AReportInsideAForm) {
  const Template t = LoadTemplateText(
      "object Form1: TForm1\n  Caption = 'x'\n  object ppReport1: TppReport\n"
      "    PrinterSetup.PaperName = 'A4'\n  end\nend\n", "t.rtm");
  EXPECT_EQ(t.report.name, "ppReport1");
  EXPECT_EQ(t.report.printerSetup.paperName, "A4");
  EXPECT_EQ(NoteTexts(t), (std::vector<std::string>{
                              "3: the report TppReport ppReport1 inside TForm1 Form1 is read; the "
                              "rest is skipped"}));
}

// --- pictures, colours, files ---------------------------------------------------

TEST(PictureData, Classes) {
  // The data begins with a length-prefixed class name. For a bitmap and a JPEG a 4-byte size
  // follows, and exactly that many bytes are taken, so the trailing "tail" is dropped; the PNG
  // case has no size and takes everything left. A size larger than the data remaining is reported
  // with both numbers.
  const std::string bmp("BM\x0A\0\0\0\0\0\0\0", 10);
  struct Case {
    const char* name;
    std::string data;
    std::string format, bytes, problem;
  } cases[] = {
      {"bitmap behind its size", std::string("\x07TBitmap\x0A\0\0\0", 12) + bmp + "tail", "bmp", bmp, ""},
      {"PNG without a size", "\x0BTdxPNGImage\x89PNG\r\n\x1A\nrest", "png", "\x89PNG\r\n\x1A\nrest", ""},
      {"JPEG", std::string("\x0ATJPEGImage\x04\0\0\0\xFF\xD8\xFF\xE0", 19), "jpeg", "\xFF\xD8\xFF\xE0", ""},
      {"cut short", std::string("\x07TBitmap\xFF\0\0\0", 12) + bmp, "", "",
       "TBitmap picture data is cut short (10 of 255 bytes)"},
      {"metafile", std::string("\x09TMetafile\x04\0\0\0\x01\0\0\0", 18), "", "",
       "TMetafile data in a format that is not a bitmap, JPEG, GIF or PNG"},
      {"empty", "", "", "", "picture data without a class name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture p = DecodePictureData(c.data);
    EXPECT_EQ(p.format, c.format);
    EXPECT_EQ(p.bytes, c.bytes);
    EXPECT_EQ(p.problem, c.problem);
  }
}

// Names match in any case, and clNone gives no colour at all. A negative number is a system
// colour, looked up as in the name table; a number whose high byte marks it palette-relative keeps
// only its low three bytes.
TEST(Colors, NamesAndNumbers) {
  EXPECT_EQ(ColorFromName("clBlack"), 0x000000u);
  EXPECT_EQ(ColorFromName("clwhite"), 0xFFFFFFu);
  EXPECT_EQ(ColorFromName("clNavy"), 0x800000u);
  EXPECT_EQ(ColorFromName("clRed"), 0x0000FFu);
  EXPECT_EQ(ColorFromName("clSilver"), 0xC0C0C0u);
  EXPECT_EQ(ColorFromName("clWindowText"), 0x000000u);
  EXPECT_EQ(ColorFromName("clBtnFace"), 0xF0F0F0u);
  EXPECT_EQ(ColorFromName("clNone"), std::nullopt);
  EXPECT_EQ(ColorFromNumber(16744576), 0xFF8080u);
  EXPECT_EQ(ColorFromNumber(-16777201), 0xF0F0F0u);  // $FF00000F: clBtnFace
  EXPECT_EQ(ColorFromNumber(0x02123456), 0x123456u);  // a palette-relative colour
}

TEST(TemplateFile, ReadsAndRefuses) {
  testutil::TempDir dir;
  testutil::WriteFile(dir / "ok.rtm", "object TppReport\r\n  Units = utMillimeters\r\nend\r\n");
  EXPECT_EQ(LoadTemplateFile(dir / "ok.rtm").report.units, Units::kMillimeters);
  testutil::WriteFile(dir / "bin.rtm", std::string("TPF0\x09TppReport\0", 14));
  try {
    // The second argument replaces the path in every error; the binary form is refused before any
    // line is read, so the line is 0.
    LoadTemplateFile(dir / "bin.rtm", "RB\\X113.RTM");
    FAIL();
  } catch (const TemplateError& e) {
    EXPECT_EQ(e.file(), "RB\\X113.RTM");
    EXPECT_EQ(e.line(), 0);
    EXPECT_EQ(std::string(e.what()).rfind("RB\\X113.RTM: the template is saved in the binary form", 0), 0u);
  }
  try {
    LoadTemplateFile(dir / "none.rtm");
    FAIL();
  } catch (const TemplateError& e) {
    // The message ends with the system's text for the failed open.
    EXPECT_EQ(std::string(e.what()), dir / "none.rtm" + ": cannot open: No such file or directory");
  }
  try {
    // A folder is refused with a message of its own.
    LoadTemplateFile(dir.path());
    FAIL();
  } catch (const TemplateError& e) {
    EXPECT_EQ(std::string(e.what()), dir.path() + ": is a folder, not a template file");
  }
  // A FIFO is refused as not a regular file; reading one would wait for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe.rtm").c_str(), 0600), 0);
  try {
    LoadTemplateFile(dir / "pipe.rtm");
    FAIL();
  } catch (const TemplateError& e) {
    EXPECT_EQ(std::string(e.what()), dir / "pipe.rtm" + ": is not a regular file");
  }
}
