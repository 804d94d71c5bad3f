// The record sources: a JSON export read back, and the run's memory dataset.
#include "engine/layout/json_record_source.h"
#include "engine/layout/record_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "forms/memdata.h"
#include "platform/regional.h"
#include "report/data_export.h"
#include "report/mem_record_source.h"

namespace {

using namespace engine;

// Holds the header keys, a field list with name, type, size and calculated flag, and records keyed
// by field name. The second record is null everywhere except Mzda (0) and Platce (false), to tell
// null apart from zero and false.
const char kExport[] = R"({"code":"C1W","dataset":"M_C1","template":"RB\\C1W.RTM",
 "fields":[{"name":"Jmeno","type":"text","size":30,"calculated":false},
           {"name":"Hodin","type":"int32","size":0,"calculated":false},
           {"name":"Mzda","type":"currency","size":0,"calculated":false},
           {"name":"Narozen","type":"date","size":0,"calculated":false},
           {"name":"Kdy","type":"datetime","size":0,"calculated":false},
           {"name":"Platce","type":"boolean","size":0,"calculated":true}],
 "records":[{"Jmeno":"Dvořák","Hodin":160,"Mzda":25000.5,"Narozen":"1980-02-01",
             "Kdy":"2024-03-05T14:07:09.025","Platce":true},
            {"Jmeno":null,"Hodin":null,"Mzda":0,"Narozen":null,"Kdy":null,"Platce":false}]})";

// The message of the error that reading gives; "no error" when it reads.
template <class Read>
std::string ErrorOf(Read read) {
  // Only DataFileError is caught, so any other exception escapes and fails the test.
  try {
    read();
    return "no error";
  } catch (const DataFileError& e) {
    return e.what();
  }
}

std::string ErrorOfText(const std::string& text) {
  return ErrorOf([&] { JsonRecordSource::FromText(text, "d.json"); });
}

// Checks the header, field kinds and the typed value of each field, for a full record and a mostly
// null one.
TEST(JsonRecordSource, ReadsTheExportFormat) {
  JsonRecordSource src = JsonRecordSource::FromText(kExport, "c1w.json");
  EXPECT_EQ(src.Code(), "C1W");
  EXPECT_EQ(src.Dataset(), "M_C1");
  EXPECT_EQ(src.TemplatePath(), "RB\\C1W.RTM");
  ASSERT_EQ(src.Fields().size(), 6u);
  EXPECT_EQ(src.Fields()[2].kind, FieldKind::kCurrency);
  // FieldIndex ignores case and returns -1 for an unknown name.
  EXPECT_EQ(src.FieldIndex("narozen"), 3);
  EXPECT_EQ(src.FieldIndex("Nic"), -1);
  EXPECT_EQ(src.RecordCount(), 2);
  ASSERT_TRUE(src.First());
  EXPECT_EQ(src.Value(0), FieldValue(std::string("Dvořák")));
  EXPECT_EQ(src.Value(1), FieldValue(int64_t{160}));
  // A currency value is read as a double, not as a scaled integer.
  EXPECT_EQ(src.Value(2), FieldValue(25000.5));
  EXPECT_EQ(src.Value(3), FieldValue(DateTime{*platform::EncodeDate(1980, 2, 1)}));
  const double when = *platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 7, 9, 25);
  // The .025 in the text is 25 milliseconds; the result is compared within 1e-9, since day
  // fractions are not exact in binary.
  EXPECT_NEAR(std::get<DateTime>(src.Value(4)).value, when, 1e-9);
  EXPECT_EQ(src.Value(5), FieldValue(true));
  ASSERT_TRUE(src.Next());
  // JSON null reads as the empty FieldValue, while the 0 in Mzda stays 0.0.
  EXPECT_EQ(src.Value(0), FieldValue{});
  EXPECT_EQ(src.Value(2), FieldValue(0.0));
  EXPECT_FALSE(src.Next());
  EXPECT_TRUE(src.Eof());
  EXPECT_EQ(src.Value(0), FieldValue{});  // past the end
}

// Each message starts with the source name and then a path to the offending value, such as
// records[1].A. Syntax errors give a byte position. Integers beyond their field's range are
// refused, never wrapped, and a list where a number is expected reads as not a whole number.
TEST(JsonRecordSource, Errors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"{", "d.json: not valid JSON (at byte 2)"},
      {"[]", "d.json: expected an object with \"fields\" and \"records\""},
      {R"({"records":[]})", "d.json: \"fields\" is missing or not a list"},
      {R"({"fields":[{"name":"A"}],"records":[]})",
       "d.json: fields[0]: expected {\"name\": text, \"type\": text}"},
      {R"({"fields":[{"name":"A","type":"money"}],"records":[]})",
       "d.json: fields[0]: unknown field type \"money\""},
      {R"({"fields":[],"records":{}})", "d.json: \"records\" is missing or not a list"},
      {R"({"fields":[],"records":[1]})", "d.json: records[0]: expected an object"},
      {R"({"fields":[{"name":"A","type":"int32"}],"records":[{"A":"x"}]})",
       "d.json: records[0].A: expected a whole number"},
      {R"({"fields":[{"name":"A","type":"date"}],"records":[{},{"A":"2024-02-30"}]})",
       "d.json: records[1].A: expected a date \"YYYY-MM-DD\" or \"YYYY-MM-DDTHH:MM:SS\""},
      {R"({"fields":[{"name":"A","type":"boolean"}],"records":[{"A":1}]})",
       "d.json: records[0].A: expected true or false"},
      // Numbers their integer field cannot hold, never a wrapped value.
      {R"({"fields":[{"name":"A","type":"int32"}],"records":[{"A":1},{"A":9223372036854775808}]})",
       "d.json: records[1].A: 9223372036854775808 is too large for an int32 field"},
      {R"({"fields":[{"name":"A","type":"int32"}],"records":[{"A":-1e300}]})",
       "d.json: records[0].A: -1e+300 is too large for an int32 field"},
      {R"({"fields":[{"name":"A","type":"int32"}],"records":[{"A":2147483648}]})",
       "d.json: records[0].A: 2147483648 is too large for an int32 field"},
      {R"({"fields":[{"name":"A","type":"int16"}],"records":[{"A":-32769}]})",
       "d.json: records[0].A: -32769 is too large for an int16 field"},
      // Records before the fields: checked all the same once the fields are read.
      {R"({"records":[{"S":32768}],"fields":[{"name":"S","type":"int16"}]})",
       "d.json: records[0].S: 32768 is too large for an int16 field"},
      {R"({"fields":[],"records":[],"fields":[]})", "d.json: \"fields\" is given twice"},
      {R"({"fields":[]})", "d.json: \"records\" is missing or not a list"},
      {R"({"fields":[{"name":"A","type":"int32"}],"records":[{"A":[1]}]})",
       "d.json: records[0].A: expected a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOfText(c.text), c.message);
  }
  // A text field's value nested 100,000 deep: refused before it is read.
  const std::string deep = R"({"fields":[{"name":"A","type":"text"}],"records":[{"A":)" +
                           std::string(100000, '[') + std::string(100000, ']') + "}]}";
  // The depth limit is 64. The 100,000 levels are refused while scanning, with no attempt to read
  // them first.
  EXPECT_EQ(ErrorOfText(deep), "d.json: values nested deeper than 64 levels (at byte 116)");
  EXPECT_EQ(ErrorOf([] { JsonRecordSource::FromFile("/nonexistent/d.json"); }),
            "/nonexistent/d.json: cannot open the file");
}

TEST(JsonRecordSource, ValuesAtTheirLimits) {
  // The extremes of each integer field, a fraction cut off, brackets inside
  // strings and nesting just within the bound.
  const std::string nested = std::string(61, '[') + std::string(61, ']');
  const std::string text =
      R"({"fields":[{"name":"S","type":"int16"},{"name":"L","type":"int32"},)"
      R"({"name":"T","type":"text"}],"records":[)"
      R"({"S":-32768,"L":2147483647,"T":")" + std::string(100, '[') + R"("},)"
      R"({"S":32767.9,"L":-2147483648,"T":)" + nested + "}]}";
  JsonRecordSource src = JsonRecordSource::FromText(text, "d.json");
  ASSERT_TRUE(src.First());
  EXPECT_EQ(src.Value(0), FieldValue(int64_t{-32768}));
  EXPECT_EQ(src.Value(1), FieldValue(int64_t{2147483647}));
  EXPECT_EQ(src.Value(2), FieldValue(std::string(100, '[')));
  ASSERT_TRUE(src.Next());
  // 32767.9 is cut to 32767, not rounded to 32768, which would overflow int16.
  EXPECT_EQ(src.Value(0), FieldValue(int64_t{32767}));
  EXPECT_EQ(src.Value(1), FieldValue(int64_t{-2147483648LL}));
  EXPECT_EQ(src.Value(2), FieldValue(nested));
}

TEST(JsonRecordSource, ReadsInAnyOrderAndKeepsValuesAsWritten) {
  // Records before the fields (read on a second pass, the int16 bound still
  // known), keys in any order, fields the data does not declare, a key given
  // twice (the last counts) and a text field holding a list or an object,
  // which reads as the JSON it is.
  const std::string text =
      R"({"records":[{"T":{"b":[1,2.5,null],"a":"x\"y"},"N":7,"Z":{"deep":[1]},"S":5,"S":-6},)"
      R"({"S":32767,"T":[true,{"k":null}],"N":null}],)"
      R"("other":[{"x":[[[]]]}],"fields":[{"name":"S","type":"int16"},{"name":"T","type":"text"},)"
      R"({"name":"N","type":"int32","size":0}],"code":"C"})";
  JsonRecordSource src = JsonRecordSource::FromText(text, "d.json");
  EXPECT_EQ(src.Code(), "C");
  ASSERT_EQ(src.RecordCount(), 2);
  ASSERT_TRUE(src.First());
  // S is given twice in the first record; the later value, -6, wins.
  EXPECT_EQ(src.Value(0), FieldValue(int64_t{-6}));
  // A text field holding an object reads back as compact JSON with its keys in order a then b, not
  // as written. The undeclared Z and the top-level "other" are ignored.
  EXPECT_EQ(src.Value(1), FieldValue(std::string(R"({"a":"x\"y","b":[1,2.5,null]})")));
  EXPECT_EQ(src.Value(2), FieldValue(int64_t{7}));
  ASSERT_TRUE(src.Next());
  EXPECT_EQ(src.Value(0), FieldValue(int64_t{32767}));
  EXPECT_EQ(src.Value(1), FieldValue(std::string(R"([true,{"k":null}])")));
  EXPECT_EQ(src.Value(2), FieldValue{});

}

// RecordTable stores only the values a record supplies. An index outside the field count (9) is
// dropped, and a repeated index (2) keeps its last value, 3.5.
TEST(RecordTable, KeepsOnlyWhatIsThere) {
  RecordTable table(5);
  std::vector<std::pair<size_t, FieldValue>> values = {
      {4, DateTime{45000.5}}, {0, std::string("Dvořák")}, {2, 2.5}, {1, int64_t{-7}},
      {3, true},           {9, 1.0},                     {2, 3.5}};  // 9: no such field; 2 twice
  table.Add(values);
  values.clear();
  // An empty record still counts as a row and reads as all empty values.
  table.Add(values);  // an empty record
  values = {{3, false}, {0, std::string()}};
  table.Add(values);
  ASSERT_EQ(table.size(), 3u);
  const std::vector<FieldValue> first = {std::string("Dvořák"), int64_t{-7}, 3.5, true,
                                         DateTime{45000.5}};
  std::vector<FieldValue> row;
  std::vector<size_t> set;
  table.Read(0, row, set);
  EXPECT_EQ(row, first);
  for (size_t f = 0; f < 5; ++f) EXPECT_EQ(table.Value(0, f), first[f]);
  table.Read(1, row, set);
  EXPECT_EQ(row, std::vector<FieldValue>(5));
  table.Read(2, row, set);
  EXPECT_EQ(row, (std::vector<FieldValue>{std::string(), {}, {}, false, {}}));
  EXPECT_EQ(table.Value(2, 1), FieldValue{});
  // Reading a record that does not exist gives an empty value rather than an error.
  EXPECT_EQ(table.Value(7, 0), FieldValue{});  // no such record
}

TEST(JsonRecordSource, ReadsWhatTheJsonDeviceWrites) {
  // Default settings parse 12,5 as 12.5, so they use a comma separator.
  platform::SetRegional(platform::RegionalSettings{});
  forms::MemDataset ds("M_T", {{"Jm\xE9no", forms::FieldType::kText, 20},
                               {"Castka", forms::FieldType::kCurrency},
                               {"Den", forms::FieldType::kDate},
                               {"Dvakrat", forms::FieldType::kFloat, 0, true}});
  // Runs on each record to fill the calculated field: 12.5 × 2 = 25.
  ds.OnCalcFields = [](forms::MemDataset& d) {
    d.FieldByName("Dvakrat").SetAsFloat(d.FieldByName("Castka").AsFloat() * 2);
  };
  ds.Open();
  ds.Insert();
  ds.Field(0).SetAsString("\x8Alehta");  // Šlehta in Windows-1250
  ds.Field(1).SetAsString("12,5");
  ds.Field(2).SetAsString("1.2.1980");
  ds.Post();

  const std::string path = testing::TempDir() + "layout_export.json";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // ExportJson returns false on failure; the file is closed before it is read back.
  ASSERT_TRUE(report::ExportJson(ds, "X", "t.rtm", f));
  std::fclose(f);
  JsonRecordSource fromFile = JsonRecordSource::FromFile(path);
  std::remove(path.c_str());

  report::MemRecordSource fromMemory(ds);
  // The exported file and a live view of the same dataset must agree. Names and text come out as
  // UTF-8, a currency as a double, and the calculated value is included.
  for (RecordSource* src : {static_cast<RecordSource*>(&fromFile), static_cast<RecordSource*>(&fromMemory)}) {
    SCOPED_TRACE(src == &fromFile ? "json" : "memory");
    ASSERT_EQ(src->Fields().size(), 4u);
    EXPECT_EQ(src->Fields()[0].name, "Jméno");
    EXPECT_EQ(src->Fields()[0].kind, FieldKind::kText);
    EXPECT_EQ(src->Fields()[1].kind, FieldKind::kCurrency);
    EXPECT_EQ(src->Fields()[2].kind, FieldKind::kDate);
    EXPECT_EQ(src->RecordCount(), 1);
    ASSERT_TRUE(src->First());
    EXPECT_EQ(src->Value(0), FieldValue(std::string("Šlehta")));
    EXPECT_EQ(src->Value(1), FieldValue(12.5));
    EXPECT_EQ(src->Value(2), FieldValue(DateTime{*platform::EncodeDate(1980, 2, 1)}));
    EXPECT_EQ(src->Value(3), FieldValue(25.0));  // the calculated field
    EXPECT_FALSE(src->Next());
    EXPECT_TRUE(src->Eof());
  }
}

}  // namespace
