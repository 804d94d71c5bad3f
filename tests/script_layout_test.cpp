// The template's own handlers at their events, shown by what the
// components print: a small template per construct.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/layout/layout.h"
#include "engine/model/object_tree.h"
#include "engine/model/template_reader.h"
#include "layout_fixture.h"
#include "platform/regional.h"
#include "test_util.h"

namespace {

using namespace engine;
using namespace layout_test;

// One event handler as the template's code module stores it; the tests below expect the handler's
// procedure to be named component + event (for example SizeOnCalc) so that it matches the
// ProgramName that Infos writes.
struct Handler {
  std::string component, event, source;  // the source's lines joined by \n
};

// A Pascal text as the template writes it: pieces joined by #13#10, and
// characters beyond ASCII as #codes.
std::string Quoted(const std::string& source) {
  // The text opens with a quote, and each newline closes the current piece and reopens it, so a
  // two-line source becomes 'a'#13#10'b'.
  std::string out = "'";
  for (size_t i = 0; i < source.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    if (c == '\n') {
      out += "'#13#10'";
    } else if (c == '\'') {
      // A quote inside the text is doubled. For example, ' Kč]' in the OnGetText case below keeps
      // its quotes balanced.
      out += "''";
    } else if (c >= 0xC0 && c < 0xE0 && i + 1 < source.size()) {
      // A two-byte UTF-8 sequence becomes its code point, and ++i consumes the continuation byte.
      // For example, č is C4 8D, giving (4 << 6) | 13 = 269 and so '#269'. Only lead bytes C0–DF
      // are combined this way, and only when a continuation byte follows.
      const int code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(source[++i]) & 0x3F);
      out += "'#" + std::to_string(code) + "'";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

// Builds one TraProgramInfo object per handler, numbered raProgramInfo1, raProgramInfo2 and so on.
// ProgramName is component + event, so {"Size","OnCalc"} yields 'SizeOnCalc'. An empty list yields
// an empty string, which leaves the code module with no programs.
std::string Infos(const std::vector<Handler>& handlers) {
  std::string out;
  int k = 0;
  for (const Handler& h : handlers) {
    const std::string name = h.component + h.event;
    out += "    object raProgramInfo" + std::to_string(++k) + ": TraProgramInfo\n"
           "      raClassName = 'TraEventHandler'\n"
           "      raProgram.ProgramName = '" + name + "'\n"
           "      raProgram.Source = " + Quoted(h.source) + "\n"
           "      raProgram.ComponentName = '" + h.component + "'\n"
           "      raProgram.EventName = '" + h.event + "'\n"
           "    end\n";
  }
  return out;
}

// One component of a detail band 5 mm high: its class, UserName and properties.
std::string Item(const std::string& cls, const std::string& userName, const std::string& props = "",
                 int left = 0) {
  // The sizes are in thousandths of a millimetre, so each component is 40 mm wide and 4 mm high
  // inside the 5 mm band. A second component is placed at left 50000 so that it sits beside the
  // first one, and the expected texts list the left one first.
  return "    object pp" + userName + ": " + cls + "\n      UserName = '" + userName +
         "'\n      mmLeft = " + std::to_string(left) +
         "\n      mmTop = 0\n      mmWidth = 40000\n      mmHeight = 4000\n      AutoSize = False\n" +
         props + "    end\n";
}

std::string Report(const std::string& detail, const std::vector<Handler>& handlers,
                   const std::string& more = "") {
  // The report runs on the ppOrders pipeline. `more` is placed after the detail band, where the
  // group test inserts its group and footer, and the code module always comes last.
  return "object ppReport1: TppReport\n  Units = utMillimeters\n  DataPipelineName = 'ppOrders'\n"
         "  object ppDetailBand1: TppDetailBand\n    mmHeight = 5000\n" + detail + "  end\n" + more +
         "  object raCodeModule1: TraCodeModule\n" + Infos(handlers) + "  end\nend\n";
}

TableSource Orders() {
  // There are three records, A/10/group 1, B/20/group 1 and C/30/group 2. Every expected text
  // below is traced from these values.
  return TableSource({{"NAME", FieldKind::kText}, {"AMOUNT", FieldKind::kFloat}, {"GRP", FieldKind::kInteger}},
                     {{std::string("A"), 10.0, int64_t{1}},
                      {std::string("B"), 20.0, int64_t{1}},
                      {std::string("C"), 30.0, int64_t{2}}});
}

struct Printed {
  std::vector<std::string> texts;  // every page's runs in order
  // Notes from reading the template come first, then notes from laying it out, so a test can tell
  // the two kinds apart by their prefix.
  std::vector<std::string> notes;  // the template's and the layout's
  Document doc;
};

Printed Print(const std::string& text) {
  // Default regional settings are set so that formatted numbers do not depend on the machine
  // running the test.
  platform::SetRegional(platform::RegionalSettings{});
  Printed p;
  Template t = LoadTemplateText(text, "t.rtm");
  for (const Note& n : t.notes) p.notes.push_back(n.text);
  std::vector<Note> notes;
  LayoutOptions o;
  o.notes = &notes;
  // Uses a comma as the decimal separator, which is why amounts print as 10,00 and ratios as 1,0.
  o.separators = {',', "\xC2\xA0"};
  o.printDateTime = 46000.5;
  TableSource src = Orders();
  FixedMeasurer m;
  // A single table source serves the report's one pipeline, and notes raised during layout go into
  // the local `notes` vector through o.notes.
  p.doc = LayOutReport(t.report, &src, m, o);
  for (const Page& page : p.doc.pages)
    for (const std::string& s : Texts(page)) p.texts.push_back(s);
  for (const Note& n : notes) p.notes.push_back(n.text);
  return p;
}

// Each case prints the three Orders records through one small template and lists every run in page
// order. For example, the Stars case on record A computes Round(10/10) = 1 star and Copy('Axyz',
// 1, 2) = 'Ax', which is upper-cased to 'AX'. Its while loop raises i to 2 and its repeat loop
// lowers it back to 0, giving "AX*0".
TEST(Handlers, WhatEachConstructPrints) {
  const std::string dbName = Item("TppDBText", "NameText", "      DataField = 'NAME'\n");
  struct Case {
    const char* what;
    std::string detail;
    std::vector<Handler> handlers;
    std::vector<std::string> texts;
  };
  // Worked values for the cases. Total adds 0+10, then +20, then +30, giving 10,00/30,00/60,00.
  // Last skips C and so keeps B. Amount has CalcOrder 0 and runs before Twice, so Twice reads this
  // record's 10 and prints 20. NameText hides only B, and C prints again. For B, n = Length('B') +
  // 1 = 2, giving bee2. Tag's caption is back to 'design' by record C, and A's Tag stays hidden.
  const Case cases[] = {
      {"OnCalc: if/else on a field",
       Item("TppVariable", "Size"),
       {{"Size", "OnCalc",
         "procedure SizeOnCalc(var Value: Variant);\nbegin\n  if Orders['AMOUNT'] > 15 then\n"
         "    Value := 'big'\n  else\n    Value := 'small';\nend;"}},
       {"small", "big", "big"}},
      {"OnCalc: Value starts as the variable's value (a running total, formatted after)",
       Item("TppVariable", "Total", "      DataType = dtDouble\n      DisplayFormat = '#,0.00'\n"),
       {{"Total", "OnCalc", "procedure TotalOnCalc(var Value: Variant);\nbegin\n  Value := Value + Orders['AMOUNT'];\nend;"}},
       {"10,00", "30,00", "60,00"}},
      {"OnCalc: a branch that does not assign keeps the value",
       Item("TppVariable", "Last"),
       {{"Last", "OnCalc", "procedure LastOnCalc(var Value: Variant);\nbegin\n  if Orders['NAME'] <> 'C' then Value := Orders['NAME'];\nend;"}},
       {"A", "B", "B"}},
      {"OnCalc: another variable's value, in calc order",
       Item("TppVariable", "Twice", "      CalcOrder = 1\n      DataType = dtInteger\n") +
           Item("TppVariable", "Amount", "      CalcOrder = 0\n      DataType = dtInteger\n", 50000),
       {{"Twice", "OnCalc", "procedure TwiceOnCalc(var Value: Variant);\nbegin\n  Value := Amount.Value * 2;\nend;"},
        {"Amount", "OnCalc", "procedure AmountOnCalc(var Value: Variant);\nbegin\n  Value := Orders['AMOUNT'];\nend;"}},
       {"20", "10", "40", "20", "60", "30"}},
      {"OnGetText: after the display format",
       Item("TppDBText", "Money", "      DataField = 'AMOUNT'\n      DisplayFormat = '0.00'\n"),
       {{"Money", "OnGetText", "procedure MoneyOnGetText(var Text: String);\nbegin\n  Text := '[' + Text + ' Kč]';\nend;"}},
       {"[10,00 Kč]", "[20,00 Kč]", "[30,00 Kč]"}},
      {"OnPrint: Visible holds for its record only",
       dbName,
       {{"NameText", "OnPrint", "procedure NameTextOnPrint;\nbegin\n  NameText.Visible := Orders['NAME'] <> 'B';\nend;"}},
       {"A", "C"}},
      {"OnPrint: one component hides another, and a label's caption",
       dbName + Item("TppLabel", "Tag", "      Caption = 'design'\n", 50000),
       {{"NameText", "OnPrint",
         "procedure NameTextOnPrint;\nvar n: Integer;\nbegin\n  n := Length(Orders['NAME']) + 1;\n"
         "  case Orders['NAME'] of\n    'A': Tag.Visible := False;\n    'B': Tag.Caption := 'bee' + IntToStr(n);\n  end;\nend;"}},
       {"A", "B", "bee2", "C", "design"}},
      {"loops and functions",
       Item("TppVariable", "Stars"),
       {{"Stars", "OnCalc",
         "procedure StarsOnCalc(var Value: Variant);\nvar i: Integer; s: String;\nbegin\n"
         "  for i := 1 to Round(Orders['AMOUNT'] / 10) do s := s + '*';\n"
         "  i := 0;\n  while i < 2 do Inc(i);\n  repeat Dec(i) until i = 0;\n"
         "  Value := UpperCase(Copy(Orders['NAME'] + 'xyz', 1, 2)) + s + IntToStr(i);\nend;"}},
       {"AX*0", "BX**0", "CX***0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Printed p = Print(Report(c.detail, c.handlers));
    EXPECT_EQ(p.texts, c.texts);
    // Every construct here must run without any note from reading or from layout.
    EXPECT_EQ(p.notes, std::vector<std::string>{});
  }
}

// Each handler faults on one or more records. The component then prints what it would have printed
// without the handler, and the fault is reported in a single note.
TEST(Handlers, FaultsAreNotedAndTheComponentPrintsAsWithout) {
  struct Case {
    const char* what;
    std::string detail;
    Handler handler;
    std::vector<std::string> texts;
    std::string note;
  };
  const std::string money = Item("TppDBText", "Money", "      DataField = 'AMOUNT'\n");
  const Case cases[] = {
      {"division by zero on one record",
       Item("TppVariable", "Ratio", "      DataType = dtDouble\n      DisplayFormat = '0.0'\n"),
       {"Ratio", "OnCalc",
        "procedure RatioOnCalc(var Value: Variant);\nbegin\n  Value := 1;\n  if Orders['NAME'] = 'B' then\n"
        "    Value := 1 / 0;\nend;"},
       {"1,0", "1,0", "1,0"},
       "ppRatio (TppVariable): handler RatioOnCalc, line 5: division by zero; printed as if it had not run"},
      {"a type mismatch in a text",
       money,
       {"Money", "OnGetText", "procedure MoneyOnGetText(var Text: String);\nbegin\n  Text := 'x' + Orders['AMOUNT'];\nend;"},
       {"10", "20", "30"},
       "ppMoney (TppDBText): handler MoneyOnGetText, line 3: type mismatch: 'x' is not a number; printed as "
       "if it had not run"},
      {"a loop that does not end",
       money,
       {"Money", "OnPrint", "procedure MoneyOnPrint;\nbegin\n  Money.Visible := False;\n  while True do ;\nend;"},
       {"10", "20", "30"},
       "ppMoney (TppDBText): handler MoneyOnPrint, line 4: stopped after 100000 steps: a loop that does "
       "not end?; not run again in this job"},
      {"an unknown pipeline",
       money,
       {"Money", "OnGetText", "procedure MoneyOnGetText(var Text: String);\nbegin\n  Text := Customers['NAME'];\nend;"},
       {"10", "20", "30"},
       "ppMoney (TppDBText): handler MoneyOnGetText, line 3: unknown identifier Customers; printed as if it "
       "had not run"},
      {"a field the data does not have",
       money,
       {"Money", "OnGetText", "procedure MoneyOnGetText(var Text: String);\nbegin\n  Text := orders['PRICE'];\nend;"},
       {"10", "20", "30"},
       "ppMoney (TppDBText): handler MoneyOnGetText, line 3: the data has no field PRICE; printed as if it "
       "had not run"},
      {"a property handlers cannot set",
       money,
       {"Money", "OnPrint", "procedure MoneyOnPrint;\nbegin\n  Money.Visible := False;\n  Money.Font.Size := 20;\nend;"},
       {"10", "20", "30"},
       "ppMoney (TppDBText): handler MoneyOnPrint, line 4: Money.Font.Size cannot be set by a handler; "
       "printed as if it had not run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Printed p = Print(Report(c.detail, {c.handler}));
    EXPECT_EQ(p.texts, c.texts);
    // Exactly one note is expected even where the fault recurs on every record, as in the type
    // mismatch case, so a repeated fault is noted once per job.
    EXPECT_EQ(p.notes, std::vector<std::string>{c.note});
  }
}

// These handlers are rejected while the template is read, so their notes carry the code module's
// name rather than a component's. The empty procedure Empty raises no note at all, and the amounts
// print untouched.
TEST(Handlers, WhatCannotRunIsNotedWhenTheTemplateIsRead) {
  const Printed p = Print(Report(
      Item("TppDBText", "Money", "      DataField = 'AMOUNT'\n"),
      {{"Money", "OnCalc", "procedure MoneyOnCalc(var Value: Variant);\nbegin\n  Value := 1;\nend;"},
       {"Nobody", "OnPrint", "procedure NobodyOnPrint;\nbegin\n  Nobody.Visible := False;\nend;"},
       {"Money", "OnPrint", "procedure MoneyOnPrint;\nbegin\n  if Money.Visible\n    Money.Visible := False;\nend;"},
       {"Money", "OnPrint", "procedure Empty;\nbegin\nend;"}}));
  EXPECT_EQ(p.texts, (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(p.notes,
            (std::vector<std::string>{
                "TraCodeModule raCodeModule1: handler MoneyOnCalc: OnCalc of TppDBText Money is not an "
                "event the engine raises; not run",
                "TraCodeModule raCodeModule1: handler NobodyOnPrint: the report has no component Nobody; not run",
                "TraCodeModule raCodeModule1: handler MoneyOnPrint, line 4: expected 'then', found 'Money'; not run",
            }));
}

// Top and Left set by a handler are in millimetres. Top := 1.5 moves B down by 1500 on top of its
// 5000 band step, and Left + 20 moves it right by 20000.
TEST(Handlers, TopAndLeftAreInTheReportsUnits) {
  const Printed p = Print(Report(
      Item("TppDBText", "NameText", "      DataField = 'NAME'\n"),
      {{"NameText", "OnPrint",
        "procedure NameTextOnPrint;\nbegin\n  if Orders['NAME'] = 'B' then\n  begin\n"
        "    NameText.Top := 1.5;\n    NameText.Left := NameText.Left + 20;\n  end;\nend;"}}));
  const Found a = Find(p.doc, "A"), b = Find(p.doc, "B"), c = Find(p.doc, "C");
  EXPECT_EQ(b.x - a.x, 20000);
  EXPECT_EQ(b.baseline - a.baseline, 5000 + 1500);
  // C returns to A's position and lies two full bands below A, so B's move affects only its own
  // record and does not push later records down.
  EXPECT_EQ(c.x, a.x);
  EXPECT_EQ(c.baseline - a.baseline, 10000);
}

// GroupSum resets at the end of each GRP group. Group 1 gives 10 + 20 = 30, and group 2 starts
// again from zero, so C's footer shows 30 rather than 60.
TEST(Handlers, VariablesStartAgainAtTheirGroupsEnd) {
  const std::string group =
      "  object ppGroup1: TppGroup\n    BreakName = 'GRP'\n"
      "    object ppGroupFooterBand1: TppGroupFooterBand\n      mmHeight = 5000\n" +
      Item("TppVariable", "GroupSum",
           "      DataType = dtInteger\n      ResetComponent = ppGroup1\n      ResetType = veGroupEnd\n") +
      "    end\n  end\n";
  const Printed p = Print(Report(
      Item("TppDBText", "NameText", "      DataField = 'NAME'\n"),
      {{"GroupSum", "OnCalc", "procedure GroupSumOnCalc(var Value: Variant);\nbegin\n  Value := Value + Orders['AMOUNT'];\nend;"}},
      group));
  EXPECT_EQ(p.texts, (std::vector<std::string>{"A", "B", "30", "C", "30"}));
}

// With a record set per pipeline, a handler reads the set its pipeline names.
TEST(Handlers, PipelinesByNameWithoutTheirPrefix) {
  platform::SetRegional(platform::RegionalSettings{});
  // 'orders' and 'FIRM' are matched to ppOrders and ppFirm, regardless of case and without the pp
  // prefix.
  const Template t = LoadTemplateText(
      Report(Item("TppLabel", "Who", "      Caption = 'design'\n"),
             {{"Who", "OnPrint",
               "procedure WhoOnPrint;\nbegin\n  Who.Caption := orders['NAME'] + ' @ ' + FIRM['NAME'];\nend;"}}),
      "t.rtm");
  TableSource orders = Orders();
  TableSource firm({{"NAME", FieldKind::kText}}, {{std::string("ACME")}});
  std::vector<Note> notes;
  LayoutOptions o;
  o.notes = &notes;
  FixedMeasurer m;
  // Each pipeline is given by its name and its own table source. The single firm record is read
  // alongside every Orders record.
  const Document doc = LayOutReport(t.report, {{"ppOrders", &orders, {}}, {"ppFirm", &firm, {}}}, m, o);
  std::vector<std::string> texts;
  for (const Page& page : doc.pages)
    for (const std::string& s : Texts(page)) texts.push_back(s);
  EXPECT_EQ(texts, (std::vector<std::string>{"A @ ACME", "B @ ACME", "C @ ACME"}));
  EXPECT_TRUE(notes.empty());
}

// The binary stream of newer templates, as the corpus writes it.
TEST(Handlers, TheProgramStreamOfNewerTemplates) {
  // Prefixes a one-byte length, so any name or value written this way must be shorter than 256
  // bytes.
  auto shortText = [](const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; };
  const std::string source = "procedure NameTextOnGetText(var Text: String);\r\nbegin\r\n  Text := Text + '!';\r\nend;\r\n";
  std::string b = "\x01\x06" + shortText("TraEventHandler");
  b += shortText("ProgramName") + "\x06" + shortText("NameTextOnGetText");
  // The source's length is written as four bytes with the low byte first. Only one byte carries
  // the value, so the source, with its CRLF line ends, must stay below 256 bytes.
  b += shortText("Source") + "\x14" + std::string(1, static_cast<char>(source.size())) +
       std::string(3, '\0') + source;
  b += shortText("ComponentName") + "\x06" + shortText("NameText");
  b += shortText("EventName") + "\x06" + shortText("OnGetText");
  b += shortText("EventID") + "\x02\x35" + std::string(2, '\0');
  std::string hex;
  // Each byte becomes two upper-case hex digits, which is the form the text template uses for a
  // binary property between braces.
  for (unsigned char c : b) {
    static const char* const kDigits = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  // The code module is written with no TraProgramInfo entries, so the only handler the report can
  // get comes from the ProgramStream spliced in next.
  std::string text = Report(Item("TppDBText", "NameText", "      DataField = 'NAME'\n"), {});
  text.replace(text.find("  object raCodeModule1: TraCodeModule\n") + 39, 0, "    ProgramStream = {" + hex + "}\n");
  const Printed p = Print(text);
  // The handler from the stream runs as OnGetText on each record, appending '!' to the field's
  // text.
  EXPECT_EQ(p.texts, (std::vector<std::string>{"A!", "B!", "C!"}));
  EXPECT_EQ(p.notes, std::vector<std::string>{});
}

// Every handler in the corpus runs or is noted; none is dropped unsaid.
int CountHandlers(const std::vector<Component>& list) {
  int n = 0;
  for (const Component& c : list) {
    n += (c.handlers.onCalc != nullptr) + (c.handlers.onGetText != nullptr) + (c.handlers.onPrint != nullptr);
    n += CountHandlers(c.children);
    if (c.subReport)
      for (const Band& b : c.subReport->bands) n += CountHandlers(b.components);
  }
  return n;
}

// Runs only when the corpus directory exists, and reads only its .txt templates. Handlers attached
// to components are counted, as are notes from reading whose text begins with TraCodeModule.
TEST(Handlers, EveryCorpusHandlerRunsOrIsNoted) {
  const std::string dir = TEMPLATE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int attached = 0, noted = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".txt") continue;
    SCOPED_TRACE(e.path().filename().string());
    const Template t = LoadTemplateFile(e.path().string());
    for (const Band& b : t.report.bands) attached += CountHandlers(b.components);
    for (const Note& n : t.notes)
      if (n.text.find("TraCodeModule") == 0) ++noted;
    std::vector<Note> notes;
    LayoutOptions o;
    o.notes = &notes;
    FixedMeasurer m;
    // Lays out without any data source. No layout note may come from a handler, since any handler
    // fault note contains ": handler ".
    LayOutReport(t.report, nullptr, m, o);
    for (const Note& n : notes) EXPECT_EQ(n.text.find(": handler "), std::string::npos) << n.text;
  }
  // 16 handlers with statements; one more is empty and has nothing to run.
  EXPECT_EQ(attached + noted, 16);
  // With nothing noted at read time, all 16 handlers are attached, and the loop above has shown
  // that none of them faulted during layout.
  EXPECT_EQ(noted, 0);
}

}  // namespace
