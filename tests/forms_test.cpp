/*
 * Tests memory datasets built from named layouts: text conversion of each field type under the
 * regional decimal separator, where inserted records land, sorting, and the calculated fields of
 * several layouts, plus the PadLeft and PosOfOccurrence helpers. The fixture resets regional
 * settings around every test. Open builds and opens a dataset by layout name, Add inserts one
 * record from UTF-8 text and posts it, and Get reads a field back as UTF-8. The tests drive a
 * dataset through Insert, field assignment, Post or Cancel, and First/Next, then compare what
 * AsString returns.
 */
#include <gtest/gtest.h>

#include "forms/datasets.h"
#include "forms/layouts.h"
#include "platform/regional.h"
#include "platform/win1250.h"

using namespace forms;
using platform::Utf8ToWin1250;

namespace {

class FormsTest : public ::testing::Test {
 protected:
  // Both reset to default RegionalSettings, so a separator chosen by SetSeparator in one test
  // cannot carry over into the next.
  void SetUp() override { platform::SetRegional(platform::RegionalSettings{}); }
  void TearDown() override { platform::SetRegional(platform::RegionalSettings{}); }

  // Starts from default settings and changes only the decimal separator, so each call also drops
  // any other regional change made earlier.
  static void SetSeparator(char sep) {
    platform::RegionalSettings s;
    s.decimalSeparator = sep;
    platform::SetRegional(s);
  }

  // The result of FindDatasetLayout is dereferenced as it stands, so the name must be a known
  // layout; a trace, when given, is handed to the dataset.
  std::unique_ptr<MemDataset> Open(const char* name, TraceWriter* trace = nullptr) {
    auto ds = CreateDataset(*FindDatasetLayout(name), trace);
    ds->Open();
    return ds;
  }

  // Inserts one record from name/text pairs (UTF-8) and posts it.
  static void Add(MemDataset& ds, std::vector<std::pair<const char*, std::string>> values) {
    ds.Insert();
    // As the run copies: a value that does not convert leaves the field empty.
    for (const auto& [field, text] : values) try {
        // Fields hold Windows-1250 text, hence the conversion; only EConvertError is swallowed, so
        // any other error still fails the test.
        ds.FieldByName(field).SetAsString(Utf8ToWin1250(text));
      } catch (const platform::EConvertError&) {
      }
    // Post makes the new record current; it lands before the record that was current when Insert
    // was called.
    ds.Post();
  }

  static std::string Get(MemDataset& ds, const char* field) {
    // Converts back to UTF-8 so expectations can be UTF-8 literals; a null field reads as empty
    // text.
    return platform::Win1250ToUtf8(ds.FieldByName(field).AsString());
  }
};

}  // namespace

// Each layout's field count must match the map, and every field of its input table must have a
// memory field of the same name; the memory dataset may hold more fields than the table.
TEST_F(FormsTest, EveryInputFieldHasAMemoryFieldAndCountsHold) {
  const std::map<std::string, int> counts = {
      {"M_SOUBDANI", 50}, {"M_SU1", 49},     {"M_VP", 80},    {"M_A441", 31}, {"M_PRIJMYI", 79},
      {"M_ELDP", 148},    {"M_NDCSSZ", 109}, {"M_X113", 163}, {"M_CSSZ", 40}, {"M_ZP", 83}};
  ASSERT_EQ(DatasetLayouts().size(), 10u);
  for (const DatasetLayout& layout : DatasetLayouts()) {
    SCOPED_TRACE(layout.name);
    // counts.at throws on a layout name the map lacks, which also fails the test.
    EXPECT_EQ(static_cast<int>(layout.fields.size()), counts.at(layout.name));
    auto ds = CreateDataset(layout, nullptr);
    auto table = CreateTable(*FindTableLayout(layout.inputTable));
    std::vector<std::string> names;
    table->GetFieldNames(names);
    // FindField reports a missing name as nullptr, whereas FieldByName throws, as checked below.
    for (const std::string& name : names) EXPECT_NE(ds->FindField(name), nullptr) << name;
  }
  auto x113 = CreateDataset(*FindDatasetLayout("M_X113"), nullptr);
  EXPECT_EQ(x113->SortedField(), "C_Name_Sur");
  EXPECT_EQ(x113->FieldByName("AdrOSSZ2").Size(), 40);
  EXPECT_EQ(x113->FieldByName("MOdeslani").Size(), 30);
  EXPECT_EQ(
      CreateDataset(*FindDatasetLayout("M_ELDP"), nullptr)->FieldByName("obec").DisplayWidth(), 30);
  // FieldByName throws EDatabaseError naming the dataset and the quoted field; reaching
  // ADD_FAILURE means it returned instead.
  try {
    x113->FieldByName("Nic");
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "M_X113: Field 'Nic' not found");
  }
}

TEST_F(FormsTest, TextConversions) {
  // The third value is the text size: Txt keeps 2 characters, so Abcdefg gives Ab, and Dflt, with
  // size 0, keeps 20.
  MemDataset ds("M_T", {{"Txt", FieldType::kText, 2},
                        {"Dflt", FieldType::kText, 0},
                        {"I16", FieldType::kInt16},
                        {"I32", FieldType::kInt32},
                        {"Cur", FieldType::kCurrency},
                        {"Flt", FieldType::kFloat},
                        {"Dat", FieldType::kDate},
                        {"DT", FieldType::kDateTime},
                        {"Bool", FieldType::kBoolean},
                        {"Blob", FieldType::kBlob}});
  ds.Open();
  // Each case expects a text and whether SetAsString threw. Currency keeps four decimals and
  // rounds the fifth: 1234,56789 gives 1234,5679, and -0,00005 gives -0,0001. Only the current
  // separator is accepted, so 12.5 fails under ',' and 12,5 fails under '.'.
  struct Case {
    char sep;
    const char* field;
    const char* in;
    const char* out;
    bool converts;
  } cases[] = {
      {',', "Txt", "Abcdefg", "Ab", true},
      {',', "Dflt", "xxxxxxxxxxxxxxxxxxxxxxxxx", "", true},
      {',', "I16", "-32768", "-32768", true},
      {',', "I16", "32768", "", false},
      {',', "I32", "2147483647", "2147483647", true},
      {',', "I32", "12a", "", false},
      {',', "I32", "1,5", "", false},
      {',', "Cur", "12", "12", true},
      {',', "Cur", "12,5", "12,5", true},
      {',', "Cur", "1234,56789", "1234,5679", true},
      {',', "Cur", "-0,00005", "-0,0001", true},
      {',', "Cur", "12.5", "", false},
      {'.', "Cur", "12.5", "12.5", true},
      {'.', "Cur", "12,5", "", false},
      {',', "Flt", "0,1", "0,1", true},
      {'.', "Flt", "1e3", "1000", true},
      {',', "Flt", "x", "", false},
      {',', "Dat", "1.2.1980", "1.2.1980", true},
      {',', "Dat", "31.2.1980", "", false},
      {',', "DT", "1.1.2003 12:00", "1.1.2003 12:00:00", true},
      {',', "Bool", "True", "True", true},
      {',', "Bool", "f", "False", true},
      {',', "Bool", "ano", "", false},
      {',', "Blob", "a\r\nb", "a\r\nb", true},
      {',', "I32", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.in + " sep " + c.sep);
    // Set before Insert, so the conversion sees this case's separator.
    SetSeparator(c.sep);
    ds.Insert();
    MemField& f = ds.FieldByName(c.field);
    bool converted = true;
    try {
      // The handler catches the base platform::Exception, so a failure counts whatever its class.
      f.SetAsString(c.in);
    } catch (const platform::Exception&) {
      converted = false;
    }
    EXPECT_EQ(converted, c.converts);
    if (std::string(c.field) == "Dflt")
      EXPECT_EQ(f.AsString(), std::string(20, 'x'));
    else
      EXPECT_EQ(f.AsString(), c.out);
    // A failed or empty assignment leaves the field null. Dflt is never null, because its input
    // always converts.
    EXPECT_EQ(f.IsNull(), std::string(c.out).empty() && std::string(c.field) != "Dflt");
    // Cancel drops the inserted record, so the next case starts from an empty dataset again.
    ds.Cancel();
  }
  ds.Insert();
  ds.FieldByName("Cur").SetAsString("1234,56");
  // AsCurrency gives the value times 10,000: 1234,56 becomes 12345600.
  EXPECT_EQ(ds.FieldByName("Cur").AsCurrency(), 12345600);
  EXPECT_EQ(ds.FieldByName("I32").AsInteger(), 0);  // null reads as 0
  ds.Post();
  ds.First();
  // The lower-case name still finds Cur, so field lookup ignores case.
  EXPECT_EQ(ds.FieldByName("cur").AsString(), "1234,56");
}

TEST_F(FormsTest, InsertBeforeTheCurrentRecord) {
  auto ds = Open("M_SU1");
  // Each insert goes before the current record, and the posted record becomes current, so adding
  // C, B and A reads back as A, B, C.
  for (const char* name : {"C", "B", "A"}) Add(*ds, {{"Jmeno", name}});
  std::vector<std::string> seen;
  for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(Get(*ds, "Jmeno"));
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
  // RecNo counts from 0. Position 1 holds B, and the new record goes before it and takes its
  // number.
  ds->MoveTo(1);
  Add(*ds, {{"Jmeno", "AB"}});
  EXPECT_EQ(ds->RecNo(), 1);
  seen.clear();
  for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(Get(*ds, "Jmeno"));
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "AB", "B", "C"}));
}

// The expected order ignores the case of ASCII letters: novák, a prefix of Nováková, sorts first.
// Accented capitals and small letters are not folded. Names starting with Č or č follow every
// ASCII name, and Čech comes before čapek by their Windows-1250 bytes.
TEST_F(FormsTest, X113KeepsSurnameOrderByBytes) {
  auto ds = Open("M_X113");
  for (const char* name : {"novák", "Nováková", "Adam", "Čech", "Zeman", "čapek"})
    Add(*ds, {{"C_Name_Sur", name}});
  std::vector<std::string> seen;
  for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(Get(*ds, "C_Name_Sur"));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Adam", "novák", "Nováková", "Zeman", "Čech", "čapek"}));
}

TEST_F(FormsTest, MovingWhileInsertingPostsTheInsertFirst) {
  // Sorting the records must not run over the record being inserted.
  for (const char* move : {"Next", "Prior"}) {
    SCOPED_TRACE(move);
    auto ds = Open("M_X113");
    Add(*ds, {{"C_Name_Sur", "B"}});
    Add(*ds, {{"C_Name_Sur", "A"}});
    ds->Insert();
    ds->FieldByName("C_Name_Sur").SetAsString("C");
    // Moving while still inserting posts the record first, so the dataset is back in browse state
    // and C sorts after A and B.
    std::string(move) == "Next" ? ds->Next() : ds->Prior();
    EXPECT_EQ(ds->State(), DataSetState::kBrowse);
    std::vector<std::string> seen;
    for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(Get(*ds, "C_Name_Sur"));
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
  }
}

TEST_F(FormsTest, X113CalculatedFields) {
  // Only counts lines; Enabled returns true so that the dataset writes them.
  struct Trace : TraceWriter {
    int lines = 0;
    void WriteLog(const std::string&) override { ++lines; }
    bool Enabled() const override { return true; }
  } trace;
  auto ds = Open("M_X113", &trace);
  Add(*ds, {{"C_Name_Sur", " Novák "},
            {"C_Name_Fir", "Jan"},
            {"C_Name_Tit", "Ing."},
            {"Comp_Str", "Dlouhá"},
            {"Comp_Num", "12"},
            {"Comp_Pnu", "110 00"},
            {"Comp_Cit", "Praha"},
            {"CFro", "2005-03-01"},
            {"Sqnr", "19750"},
            {"Comp_VS", "XYZ"},
            {"C_Bno", "7501011234"},
            {"C_Birt_Nam", "Nováková"}});
  EXPECT_GT(trace.lines, 2 * 12);  // after every assignment, and again after the post
  EXPECT_EQ(trace.lines % 2, 0);
  // This record has no street and no CFro, and its Sqnr does not convert, so Add leaves that field
  // null.
  Add(*ds, {{"C_Name_Sur", "Nový"},
            {"C_Name_Fir", "Jan"},
            {"Comp_Pnu", "110 00"},
            {"Comp_Cit", "Praha"},
            {"Comp_Num", "12"},
            {"Sqnr", "abc"}});
  ds->First();
  EXPECT_EQ(Get(*ds, "PrijmeniJmenoZP"), "Novák JanIng.");
  // With a street, the address reads street, number, a comma, postal code and city. Without a
  // street, as in the next record, the number follows the city.
  EXPECT_EQ(Get(*ds, "SidloZamestnavatele"), "Dlouhá 12, 110 00 Praha");
  // CFro 2005-03-01 is split into two-digit day and month and a four-digit year.
  EXPECT_EQ(Get(*ds, "ZmDenZP") + "|" + Get(*ds, "ZmMesZP") + "|" + Get(*ds, "ZmRokZP"),
            "01|03|2005");
  EXPECT_EQ(Get(*ds, "RokNar"), "1975");
  EXPECT_EQ(Get(*ds, "Kod"), "X");
  EXPECT_EQ(Get(*ds, "CisloPoj"), "7501011234");
  EXPECT_EQ(Get(*ds, "JmenoVystavitele"), "Nováková");
  ds->Next();
  EXPECT_EQ(Get(*ds, "PrijmeniJmenoZP"), "Nový Jan");
  EXPECT_EQ(Get(*ds, "SidloZamestnavatele"), "110 00 Praha 12");
  EXPECT_EQ(Get(*ds, "ZmDenZP") + Get(*ds, "ZmMesZP") + Get(*ds, "ZmRokZP"), "");
  EXPECT_EQ(Get(*ds, "RokNar"), "");  // Sqnr did not convert
  EXPECT_EQ(Get(*ds, "SNavicSloupec"), "");
}

TEST_F(FormsTest, VpAndCsszCalculatedFields) {
  auto vp = Open("M_VP");
  // This record is added first but read second, because the later insert goes before it. OsobaCela
  // joins Osoba, a space and PoradiPP, so with no PoradiPP the first record reads "123 " with a
  // trailing space.
  Add(*vp, {{"Osoba", "123"}, {"PoradiPP", "2"}});
  Add(*vp, {{"Osoba", "123"}});
  vp->First();
  EXPECT_EQ(Get(*vp, "OsobaCela"), "123 ");
  vp->Next();
  EXPECT_EQ(Get(*vp, "OsobaCela"), "123 2");
  EXPECT_EQ(Get(*vp, "NazevVyplmista"), "");
  auto cssz = Open("M_CSSZ");
  Add(*cssz, {{"CSSZJmeno", "Eva"}, {"CSSZPrij", "Malá"}});
  cssz->First();
  EXPECT_EQ(Get(*cssz, "KontaktniPracovnik"), "Eva Malá");
  // Nothing was set for the day count, yet it reads 0 rather than empty.
  EXPECT_EQ(Get(*cssz, "VyrPocDny"), "0");
}

TEST_F(FormsTest, ZpBoxes) {
  // Joins the boxes base1 to baseN, writing _ for an empty box so that missing boxes show in the
  // compared text.
  auto boxes = [](MemDataset& ds, const std::string& base, int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) {
      const std::string v =
          platform::Win1250ToUtf8(ds.FieldByName(base + std::to_string(i)).AsString());
      s += v.empty() ? "_" : v;
    }
    return s;
  };
  auto phoneBoxes = [](MemDataset& ds) {
    std::string s;
    for (int i = 1; i <= 9; ++i) {
      const std::string v = ds.FieldByName("Telefon0" + std::to_string(i)).AsString();
      s += v.empty() ? "_" : v;
    }
    return s;
  };
  struct Street {
    const char* ulice;
    const char* bez;
    const char* cp;
    const char* boxes;
  } streets[] = {
      {"Nádražní 12", "NÁDRAŽNÍ", "12", "  12"},
      {"Nádražní 12a", "NÁDRAŽNÍ 12A", "     ", "    "},
      {"1234", "", "1234", "1234"},
      {"Dlouhá 1234/56  ", "DLOUHÁ", "1234/56", "1234"},
  };
  // A trailing number is split off into CP, and the rest of the street is upper-cased into
  // UliceBezCPV. CP is right-aligned in four boxes, so 12 gives two spaces and then 12. A number
  // carrying a letter (12a) is not split. A bare number leaves the street empty. Trailing spaces
  // are dropped, and 1234/56 puts only 1234 in the boxes.
  for (const auto& s : streets) {
    SCOPED_TRACE(s.ulice);
    auto ds = Open("M_ZP");
    Add(*ds, {{"Ulice", s.ulice},
              {"PocetZ", "12"},
              {"ICO", "12345678"},
              {"Telefon1", "+420 123 456 789"}});
    ds->First();
    EXPECT_EQ(Get(*ds, "UliceBezCPV"), s.bez);
    EXPECT_EQ(Get(*ds, "CP"), s.cp);
    EXPECT_EQ(Get(*ds, "CP1") + Get(*ds, "CP2") + Get(*ds, "CP3") + Get(*ds, "CP4"), s.boxes);
    // Zero-padded on the left: PocetZ 12 fills six boxes and ICO fills ten. The phone loses its
    // spaces and keeps its first nine characters.
    EXPECT_EQ(boxes(*ds, "PocetZ", 6), "000012");
    EXPECT_EQ(boxes(*ds, "ICO", 10), "0012345678");
    EXPECT_EQ(phoneBoxes(*ds), "+42012345");
  }
  auto empty = Open("M_ZP");
  // With no Ulice, PocetZ is still boxed, but ICO, Zaklad and the phone boxes all stay empty.
  Add(*empty, {{"PocetZ", "7"}, {"ICO", "1"}, {"Zaklad", "5"}, {"Telefon1", "602 11"}});
  empty->First();
  EXPECT_EQ(boxes(*empty, "PocetZ", 6), "000007");
  EXPECT_EQ(boxes(*empty, "ICO", 10) + boxes(*empty, "Zaklad", 12) + phoneBoxes(*empty),
            std::string(10 + 12 + 9, '_'));
  auto phone = Open("M_ZP");
  // With a street, a short phone fills from the left, and a missing ICO becomes ten zeros.
  Add(*phone, {{"Ulice", "A 1"}, {"Telefon1", "602 11"}});
  phone->First();
  EXPECT_EQ(phoneBoxes(*phone), "60211____");
  EXPECT_EQ(boxes(*phone, "ICO", 10), "0000000000");
}

// Each amount spreads over twelve boxes: nine integer digits, a separator and two decimals. A
// whole or empty amount gets a point even under ','. A fraction uses the current separator. Only
// the last nine integer digits are kept, so 1234567890 gives 234567890.00, and 0,125 keeps just 12
// as its decimals.
TEST_F(FormsTest, ZpAmountBoxesUnderBothSeparators) {
  struct Case {
    char sep;
    const char* amount;
    const char* boxes;
  } cases[] = {
      {',', "1234", "000001234.00"},    {',', "1234,5", "000001234,50"},
      {',', "1234,56", "000001234,56"}, {',', "0,125", "000000000,12"},
      {',', "", "000000000.00"},        {',', "1234567890", "234567890.00"},
      {'.', "1234.5", "000001234.50"},  {'.', "0.5", "000000000.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    // Set before Open and Add, so both the amount's conversion and its boxes see it.
    SetSeparator(c.sep);
    auto ds = Open("M_ZP");
    Add(*ds, {{"Ulice", "Krátká 1"}, {"Zaklad", c.amount}, {"Odvod", c.amount}});
    ds->First();
    std::string z, o;
    for (int i = 1; i <= 12; ++i) {
      z += ds->FieldByName("Zaklad" + std::to_string(i)).AsString();
      o += ds->FieldByName("Odvod" + std::to_string(i)).AsString();
    }
    EXPECT_EQ(z, c.boxes);
    EXPECT_EQ(o, c.boxes);
  }
}

// PadLeft fills on the left to the width. A longer text keeps its first characters unless the last
// argument is true, and a zero fill character leaves the text as it is. PosOfOccurrence returns
// the 1-based position of the nth match, or 0 when there is none. Matches may overlap, an n of 0
// gives the first match, an n past the last gives the last, and letters match regardless of case.
TEST(TextHelpers, PadLeftAndPosOfOccurrence) {
  EXPECT_EQ(PadLeft("7", 4, '0', false), "0007");
  EXPECT_EQ(PadLeft("12345", 4, '0', false), "1234");
  EXPECT_EQ(PadLeft("12345", 4, '0', true), "12345");
  EXPECT_EQ(PadLeft("7", 4, '\0', false), "7");
  EXPECT_EQ(PosOfOccurrence(" ", "Dlouha 12  ", 0), 7);
  EXPECT_EQ(PosOfOccurrence("aa", "aaa", 2), 2);
  EXPECT_EQ(PosOfOccurrence("-", "a-b-c", 2), 4);
  EXPECT_EQ(PosOfOccurrence("-", "a-b-c", 5), 4);
  EXPECT_EQ(PosOfOccurrence("-", "a-b-c", -1), 0);
  EXPECT_EQ(PosOfOccurrence("", "abc", 1), 0);
  EXPECT_EQ(PosOfOccurrence("B", "abc", 1), 2);
}
