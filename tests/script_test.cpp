/*
 * Checks the script engine end to end: a handler in a Pascal-like dialect is parsed by
 * ParseProcedure and run by RunProcedure against FakeHost, which serves fields of the "Orders"
 * pipeline and component properties and records every property write instead of applying it. The
 * Script fixture installs default RegionalSettings and a fixed clock before each test and restores
 * the previous settings after it, so number and date texts come out the same on every machine; the
 * expectations show a decimal comma and day.month.year dates. Errors are compared as "line:
 * message" texts. Later tests read binary code streams, check that damaged ones fail with their
 * byte offset, and check that every handler in an optional on-disk corpus parses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/model/code_stream.h"
#include "engine/model/object_tree.h"
#include "engine/layout/script_interpreter.h"
#include "engine/model/script_parser.h"
#include "platform/regional.h"
#include "test_util.h"

namespace engine::script {
namespace {

// Fields of one pipeline "Orders" and components with a few properties;
// writes are recorded.
class FakeHost : public Host {
 public:
  // Keyed by the field name that Field receives in field.text; EMPTY holds a default Value, so a
  // test can check that a null field compares equal to ''.
  std::map<std::string, Value> fields{{"NAME", Value::Text("Novák")},
                                      {"AMOUNT", Value::Real(1234.5)},
                                      {"COUNT", Value::Integer(3)},
                                      {"CODE", Value::Text("0")},
                                      {"EMPTY", Value()}};
  // Keyed by "Component.Property", the same joined form that Property builds for its lookup.
  std::map<std::string, Value> properties{{"Total.Value", Value::Real(99.5)},
                                          {"Label1.Visible", Value::Boolean(true)}};
  // Writes are only recorded, never stored back into properties, so a later read of the same
  // property still gives the original value.
  std::vector<std::string> writes;

  // Only the pipeline named "Orders" is known; every error carries the script line it receives,
  // which is what ErrorOf prints in front of the message.
  Value Field(const std::string& pipeline, const Value& field, int line) override {
    if (pipeline != "Orders") throw ScriptError(line, "unknown identifier " + pipeline);
    const auto it = fields.find(field.text);
    if (it == fields.end()) throw ScriptError(line, "no field " + field.text);
    return it->second;
  }
  // A missing component/property pair throws an error that names the component alone.
  Value Property(const std::string& component, const std::string& property, int line) override {
    const auto it = properties.find(component + "." + property);
    if (it == properties.end()) throw ScriptError(line, "unknown identifier " + component);
    return it->second;
  }
  // The line argument is ignored; the value is rendered with default TextRules, and the
  // expectations show a decimal comma in the result.
  void SetProperty(const std::string& component, const std::string& property, const Value& v,
                   int) override {
    writes.push_back(component + "." + property + " := " + ToText(v, TextRules{}));
  }
};

class Script : public ::testing::Test {
 protected:
  // The current settings are saved first so that TearDown can put them back; gtest runs TearDown
  // even when the test body fails.
  void SetUp() override {
    saved_ = platform::Regional();
    platform::RegionalSettings czech;
    platform::SetRegional(czech);
    // 5 March 2024, 14:30.
    ctx_.call.now = *platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 30, 0, 0);
  }
  void TearDown() override { platform::SetRegional(saved_); }

  // The text of Value after running `body` as an OnCalc handler.
  std::string Calc(const std::string& body, Value start = Value(), const std::string& vars = "") {
    // The body is wrapped into a procedure with one var parameter named Value; `vars` goes between
    // the header and `begin`, so a case can declare var or const sections there.
    const Procedure p = ParseProcedure("procedure XOnCalc(var Value: Variant);\r\n" + vars +
                                       "begin\r\n" + body + "\r\nend;\r\n");
    // `start` is the var parameter, so after the run it holds whatever the handler assigned, or
    // its starting value if nothing was assigned.
    RunProcedure(p, start, host_, ctx_);
    return ToText(start, ctx_.call.rules);
  }

  // "line: message" of the error that running or parsing `source` raises.
  std::string ErrorOf(const std::string& source) {
    // Parsing and running share one try, so both syntax errors and run-time errors come back as
    // "line: message"; an exception of any other type escapes and fails the test.
    try {
      const Procedure p = ParseProcedure(source);
      Value v;
      RunProcedure(p, v, host_, ctx_);
    } catch (const ScriptError& e) {
      return std::to_string(e.line()) + ": " + e.what();
    }
    return "(no error)";
  }

  platform::RegionalSettings saved_;
  FakeHost host_;
  RunContext ctx_;
};

// Among the cases: '/' always gives a real and `div` an integer; `mod` takes the sign of the
// dividend (-7 mod 3 is -1); an integer sum past the 64-bit maximum goes on as a real; `and` on
// two integers works bit by bit (6 and 3 is 2).
TEST_F(Script, ExpressionsFollowTheDialectsRules) {
  struct Case {
    const char* expr;
    const char* text;
  };
  const Case cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"7 / 2", "3,5"},
      {"7 div 2", "3"},
      {"-7 mod 3", "-1"},
      {"1.5 + 1", "2,5"},
      {"'a' + 'b'", "ab"},
      // A text meeting a number is read as one; two texts compare as texts.
      {"'5' + 3", "8"},
      {"'5' = 5", "True"},
      {"'10' < '9'", "True"},
      {"'abc' < 'abd'", "True"},
      {"not (1 > 2)", "True"},
      {"(1 < 2) and (3 < 2)", "False"},
      {"(1 < 2) or (3 < 2)", "True"},
      {"6 and 3", "2"},
      {"True", "True"},
      {"'x'#13#10'y'", "x\r\ny"},
      {"'It''s'", "It's"},
      {"$1F", "31"},
      {"9223372036854775807 + 1", "9,22337203685478E18"},
      {"IntToStr(42) + ' Kč'", "42 Kč"},
      {"IntToStr('12')", "12"},
      {"FloatToStr(2.5)", "2,5"},
      {"FormatFloat('#,0.00', 1234.5)", "1\u00A0234,50"},
      {"StrToInt(' 12') + 1", "13"},
      {"StrToFloat('1,5') * 2", "3"},
      {"Copy('Příliš', 2, 3)", "říl"},
      {"Copy('abc', 0, 100)", "abc"},
      {"Pos('š', 'Příliš')", "6"},
      {"Length('Příliš')", "6"},
      {"Trim('  x  ')", "x"},
      {"UpperCase('žluťoučký kůň')", "ŽLUŤOUČKÝ KŮŇ"},
      {"LowerCase('ÁBĚ')", "ábě"},
      {"DateToStr(Date)", "5.3.2024"},
      {"FormatDateTime('dd.mm.yyyy hh:nn', Now)", "05.03.2024 14:30"},
      {"Date + 1 > Now", "True"},
      {"Round(2.5) + Round(3.5)", "6"},
      {"Trunc(-2.7)", "-2"},
      {"Chr(382) + IntToStr(Ord('A'))", "ž65"},
  };
  for (const Case& c : cases) {
    // Names the expression in any failure, since every case runs inside one test.
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(Calc(std::string("Value := ") + c.expr + ";"), c.text);
  }
}

// Each body starts with Value holding the text "start", so an expected "start" means that no
// statement assigned Value.
TEST_F(Script, StatementsAndLocals) {
  struct Case {
    const char* vars;
    const char* body;
    const char* text;
  };
  // Traced: the while loop adds 7 to give 7, 14, 21 and breaks at 21; the Continue loop counts the
  // five odd values of i, and the expectation shows that an untouched Integer local starts at 0.
  const Case cases[] = {
      {"", "if Orders['COUNT'] > 2 then Value := 'many' else Value := 'few';", "many"},
      // An unassigned branch keeps the value the variable had.
      {"", "if Orders['COUNT'] > 5 then Value := 'many';", "start"},
      {"", "case Orders['COUNT'] of 1, 2: Value := 'a'; 3..5: Value := 'b' else Value := 'c' end;", "b"},
      {"", "case 'x' of 'y': Value := 1; else Value := 2; Value := Value + 1; end;", "3"},
      {"var i, s: Integer;\n", "s := 0; for i := 1 to 10 do s := s + i; Value := s;", "55"},
      {"var i: Integer; t: String;\n", "for i := 3 downto 1 do t := t + IntToStr(i); Value := t;", "321"},
      {"var i: Integer;\n", "i := 0; while i < 100 do begin Inc(i, 7); if i > 20 then Break end; Value := i;", "21"},
      {"var i: Integer;\n", "i := 0; repeat Inc(i) until i >= 4; Value := i;", "4"},
      {"var i, n: Integer;\n", "for i := 1 to 10 do begin if i mod 2 = 0 then Continue; Inc(n) end; Value := n;", "5"},
      {"", "Value := 'before'; Exit; Value := 'after';", "before"},
      // Typed locals convert what they are given.
      {"var s: String; n: Integer; r: Double;\n", "s := 12; n := '7'; r := 1; Value := s + IntToStr(n) + FloatToStr(r / 4);", "1270,25"},
      {"const Limit = 2; Prefix = 'n=';\n", "if Orders['COUNT'] > Limit then Value := Prefix + IntToStr(Orders['COUNT']);", "n=3"},
      // Pascal's precedence: the relations bind loosest.
      {"", "Value := 1 + 2 = 3;", "True"},
      {"", "Value := Value + '1';", "start1"},
      {"", "{ comment } (* another *) // and one more\nValue := 'c';", "c"},
      {"", "begin end;", "start"},
      {"", "Value := Orders['NAME'] + ', ' + IntToStr(Orders['CODE']) + FloatToStr(Orders['AMOUNT']);", "Novák, 01234,5"},
      {"", "if Orders['EMPTY'] = '' then Value := 'null is empty';", "null is empty"},
      {"", "Value := Total.Value * 2;", "199"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Each case passes its own declarations through the vars argument of Calc.
    EXPECT_EQ(Calc(c.body, Value::Text("start"), c.vars), c.text);
  }
}

TEST_F(Script, PropertyWritesGoToTheHost) {
  // Label1.Visible reads true from the host, so `not` writes False; the writes are expected in
  // statement order.
  Calc("Label1.Visible := not Label1.Visible; Label2.Top := 77.788; Label2.Font.Color := 255;");
  EXPECT_EQ(host_.writes, (std::vector<std::string>{"Label1.Visible := False", "Label2.Top := 77,788",
                                                    "Label2.Font.Color := 255"}));
}

// A var parameter declared String converts whatever is assigned to it into text, so assigning 5
// leaves the type kText and the text "5".
TEST_F(Script, TextParameterStaysAText) {
  const Procedure p = ParseProcedure("procedure T(var Text: String); begin Text := 5 end;");
  Value v = Value::Text("x");
  RunProcedure(p, v, host_, ctx_);
  EXPECT_EQ(v.type, Value::Type::kText);
  EXPECT_EQ(v.text, "5");
}

TEST_F(Script, ErrorsNameTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"procedure P(var Value: Variant);\nbegin\n  Value := Foo(1);\nend;", "3: unknown identifier Foo"},
      {"procedure P(var Value: Variant);\nbegin\n  Value := Bar;\nend;", "3: unknown identifier Bar"},
      {"procedure P(var Value: Variant);\nbegin\n  Value := 'abc' + 1;\nend;",
       "3: type mismatch: 'abc' is not a number"},
      {"procedure P(var Value: Variant);\nbegin\n  Value := 1 / 0;\nend;", "3: division by zero"},
      {"procedure P(var Value: Variant);\nbegin\n  Value := 1 mod 0;\nend;", "3: division by zero"},
      {"procedure P(var Value: Variant);\nbegin\n  while True do ;\nend;",
       "3: stopped after 100000 steps: a loop that does not end?"},
      {"procedure P(var Value: Variant);\nvar s: String;\nbegin\n  s := 'ab';\n  while True do s := s + s;\nend;",
       "5: text longer than 1048576 bytes"},
      {"procedure P(var Value: Variant);\nbegin\n  if Value = 1\n  Value := 2;\nend;",
       "4: expected 'then', found 'Value'"},
      {"procedure P(var Value: Variant);\nbegin\n  Value := 'open;\nend;", "3: text not closed on its line"},
      {"procedure P(var Value: Variant);\nbegin\n  Value := IntToStr(1, 2);\nend;",
       "3: IntToStr takes 1 argument"},
      {"procedure P(var Value: Variant);\nvar i: Integer;\nbegin\n  i := 'x';\nend;",
       "4: type mismatch: 'x' is not a number"},
      {"procedure P(var Value: Variant);\nbegin\n  Break;\nend;", "3: Break outside a loop"},
      {"procedure P(var Value: Variant);\nbegin\n  Orders['NAME'] := 1;\nend;",
       "3: a pipeline's field cannot be written"},
      {"procedure P(var Value: Variant);\nvar x: TStringList;\nbegin\nend;", "2: type TStringList is not supported"},
      {"procedure P(var Value: Variant);\nbegin\nend;\nprocedure Q;\nbegin\nend;",
       "4: text after the end of the procedure: 'procedure'"},
      {"procedure P(var Value: Variant);\nbegin\n  Value := Orders['NOPE'];\nend;", "3: no field NOPE"},
      {"procedure P(var Value: Variant);\nbegin { never closed\nend;", "2: comment not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // ErrorOf returns "(no error)" when nothing throws, so a source that wrongly runs fails here
    // with that text.
    EXPECT_EQ(ErrorOf(c.source), c.error);
  }
}

TEST_F(Script, DeepNestingIsRefusedNotACrash) {
  std::string deep = "procedure P(var Value: Variant); begin Value := ";
  for (int i = 0; i < 100000; ++i) deep += "(";
  EXPECT_EQ(ErrorOf(deep), "1: nested too deep");
  std::string longSum = "procedure P(var Value: Variant); begin Value := 1";
  for (int i = 0; i < 100000; ++i) longSum += "+1";
  EXPECT_EQ(ErrorOf(longSum + " end;"), "1: expression too long");
}

// --- the code stream -------------------------------------------------------

std::string Short(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// Builds two records by hand from name/tagged-value pairs; the reader's own messages show that a 1
// byte opens a record and a 0 byte ends a list.
TEST(CodeStream, RecordsOfTypedProperties) {
  std::string b = "\x01";
  b += "\x06" + Short("TraEventHandler");
  b += Short("ProgramName") + "\x06" + Short("L1OnGetText");
  b += Short("ProgramType") + "\x07" + Short("ttProcedure");
  b += Short("Source") + "\x14" + std::string("\x05\x00\x00\x00", 4) + "N\xC3\xA3o!";
  b += Short("Legacy") + "\x0C" + std::string("\x02\x00\x00\x00", 4) + "\xE8\x9A";  // Windows-1250
  b += Short("EventID") + "\x02" + "\x35";
  b += Short("Big") + "\x04" + std::string("\xFE\xFF\xFF\xFF", 4);
  b += Short("Wide") + "\x12" + std::string("\x01\x00\x00\x00\x0D\x01", 6);
  b += Short("On") + "\x09";
  b += Short("CaretPos") + "\x01" + std::string("\x02\x00", 2) + "\x03" + std::string("\x00\x01\x00", 3);
  // Ends the first record's properties, then opens a second record of the same class that has no
  // properties and closes the stream.
  b += std::string("\x00\x01", 2) + "\x06" + Short("TraEventHandler") + std::string("\x00\x00", 2);
  // 1250 is the code page for the 8-bit Legacy text; Source carries UTF-8 bytes and decodes to
  // "Não!" whatever the code page.
  const std::vector<StreamRecord> r = ReadCodeStream(b, 1250);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[1].properties.empty());
  EXPECT_EQ(r[0].className, "TraEventHandler");
  // Find ignores case, so "programname" finds ProgramName.
  EXPECT_EQ(r[0].Find("programname")->text, "L1OnGetText");
  EXPECT_EQ(r[0].Find("ProgramType")->kind, StreamValue::Kind::kIdent);
  EXPECT_EQ(r[0].Find("Source")->text, "Não!");
  EXPECT_EQ(r[0].Find("Legacy")->text, "čš");
  EXPECT_EQ(r[0].Find("EventID")->integer, 53);
  EXPECT_EQ(r[0].Find("Big")->integer, -2);
  EXPECT_EQ(r[0].Find("Wide")->text, "č");
  EXPECT_EQ(r[0].Find("On")->integer, 1);
  ASSERT_EQ(r[0].Find("CaretPos")->items.size(), 2u);
  EXPECT_EQ(r[0].Find("CaretPos")->items[1].integer, 256);

  // A lone end byte, or no bytes at all, gives no records rather than an error.
  EXPECT_TRUE(ReadCodeStream(std::string("\x00", 1), 1250).empty());
  EXPECT_TRUE(ReadCodeStream("", 1250).empty());
}

// Offsets count from 0. A length that runs past the data is reported at the stream's end, which is
// byte 13 in the third case; 200 bytes that each open a list are refused at byte 73, once the
// nesting limit is exceeded.
TEST(CodeStream, DamagedStreamsAreRefusedWithTheirPlace) {
  struct Case {
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"\x05", "byte 0: expected a record (1) or the end (0)"},
      {"\x01\x06\x03Tra", "byte 6: the stream ends early"},
      {"\x01\x06\x03Tra\x01X\x0C\xFF\xFF\xFF\x7F", "byte 13: the stream ends inside a value"},
      {"\x01\x06\x03Tra\x01X\x63", "byte 8: unknown value type 99"},
      {"\x01\x02\x05", "byte 1: a record does not start with its class name"},
      {"\x01\x06\x03Tra\x01X" + std::string(200, '\x01'), "byte 73: lists nested too deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      ReadCodeStream(c.bytes, 1250);
      // Reached only when ReadCodeStream returns normally, which is itself a failure here.
      ADD_FAILURE() << "read without error";
    } catch (const CodeStreamError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

// Every handler the corpus carries (the binary streams and the older text
// objects) reads and parses.
void CollectSources(const Object& o, std::vector<std::pair<std::string, std::string>>& out) {
  // Handlers come from two places: a binary ProgramStream property holding a code stream, read
  // with code page 1252, and raProgram.Source text properties. A record or object that has a
  // source is expected to carry its program name as well, since that Find result is dereferenced
  // unchecked. The walk recurses through every child.
  if (const Property* p = o.Find("ProgramStream"); p && p->value.kind == ValueKind::kBinary)
    for (const StreamRecord& r : ReadCodeStream(p->value.text, 1252))
      if (const StreamValue* s = r.Find("Source")) out.emplace_back(r.Find("ProgramName")->text, s->text);
  if (const Property* p = o.Find("raProgram.Source"))
    out.emplace_back(o.Find("raProgram.ProgramName")->value.text, p->value.text);
  for (const Object& c : o.children) CollectSources(c, out);
}

// Skips when the corpus folder is absent; the count of 17 pins the corpus, so a handler gained or
// lost by either reading path shows up as a failure.
TEST(CodeStream, EveryCorpusHandlerParses) {
  const std::string dir = TEMPLATE_CORPUS_DIR;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<std::pair<std::string, std::string>> sources;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".txt")
      CollectSources(ParseObjectText(testutil::ReadFile(e.path().string()), e.path().string()), sources);
  EXPECT_EQ(sources.size(), 17u);
  for (const auto& [name, source] : sources) {
    SCOPED_TRACE(name);
    // Only parsing is checked; the handlers are not run.
    EXPECT_NO_THROW(ParseProcedure(source));
  }
}

}  // namespace

}  // namespace engine::script
