/*
 * Unit tests for TKordTable, which reads a data file of fixed-length records behind a header
 * holding the record count and record length, plus an optional memo file of linked text pieces.
 * The TableTest fixture writes bytes into a temporary folder, sets up a table and opens it, and
 * records the before- and after-scroll events in events_ so tests can check which moves fire them.
 * The tests cover moving over dead records in indexed tables, the cases where Open refuses, file
 * naming, locking, field conversions and memo chains that loop. Message boxes are caught by
 * swapping in a MessageCapture sink, which each test puts back at its end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "kord/format.h"
#include "kord/memory_source.h"
#include "kord/table.h"
#include "kord_fixture.h"
#include "platform/messages.h"
#include "platform/regional.h"
#include "platform/win1250.h"

using namespace kord;
using kordtest::Bytes;
using kordtest::DataFile;
using platform::Utf8ToWin1250;
using testutil::WriteFile;

namespace {

// Records of an indexed table "Flag + Cislo:F,4.0;" (3 bytes); value = record number.
std::string Rec(int flag, int number) {
  return Bytes({flag, number >> 8, number & 0xFF});
}

// The message boxes shown, one after the other.
struct MessageCapture : platform::MessageSink {
  // Texts are appended with no separator, so two identical messages read as that text twice over;
  // count tells how many boxes were shown.
  std::string text;
  int count = 0;
  void Show(const std::string& t, const std::string&, platform::MessageKind) override {
    text += t;
    ++count;
  }
};

class TableTest : public ::testing::Test {
 protected:
  // Resets the regional settings to their defaults before each test, so number and date texts in
  // expectations do not depend on earlier tests.
  void SetUp() override { platform::SetRegional(platform::RegionalSettings{}); }

  // Opens `bytes` as TEST.DAT in a fresh folder with the given definitions.
  TKordTable& OpenTable(const std::string& bytes, std::vector<std::string> lines, bool indexed,
                        const std::string& memo = {}) {
    // Memo bytes are written only when some are given, so a test can open a table whose memo file
    // is absent.
    WriteFile(dir_ / "TEST.DAT", bytes);
    if (!memo.empty()) WriteFile(dir_ / "TEST.TAT", memo);
    // Replacing table_ destroys the table from any earlier call, so one test can open several
    // files in turn.
    table_ = std::make_unique<TKordTable>("F_TEST");
    table_->SetFieldsDefinition(lines);
    table_->SetIndexed(indexed);
    table_->SetEncodeMode(TCodingType::emKamenicky);
    // Each scroll event appends "b" or "a" to events_. A move that fires both shows as "ba", and a
    // move that fires nothing leaves events_ unchanged.
    table_->OnBeforeScroll = [this](TKordTable&) { events_ += "b"; };
    table_->OnAfterScroll = [this](TKordTable&) { events_ += "a"; };
    // The folder is set before the name because setting a folder forgets the table name, as
    // NamesFoldersAndMemoNames checks.
    table_->SetTableFolder(dir_.path());
    table_->SetTableName("TEST.DAT");
    table_->Open();
    return *table_;
  }

  // Reads the current record's Cislo field; when no record is current yet, the field reads zero
  // bytes.
  double Current() { return table_->FieldByName("Cislo")->AsFloat(); }

  // Runs f and turns a thrown platform::Exception into "ClassName: message", or returns "no
  // error". Exceptions of other types are not caught here.
  std::string Error(const std::function<void()>& f) {
    try {
      f();
    } catch (const platform::Exception& e) {
      return std::string(e.ClassName()) + ": " + e.what();
    }
    return "no error";
  }

  testutil::TempDir dir_;
  std::unique_ptr<TKordTable> table_;
  std::string events_;
};

// One two-byte number field. Together with the flag byte of an indexed table, it matches the
// three-byte records built by Rec.
const std::vector<std::string> kNumber = {"Cislo:F,4.0;"};

}  // namespace

TEST_F(TableTest, IndexedNavigationSkipsDeadRecords) {
  // The flags are 0, 1, 0, so the middle record is dead: only 10 and 12 count, and Next from 10
  // lands on 12.
  TKordTable& t = OpenTable(DataFile(3, {Rec(0, 10), Rec(1, 11), Rec(0, 12)}), kNumber, true);
  EXPECT_EQ(t.RecordCount(), 2);
  t.First();
  EXPECT_EQ(Current(), 10);
  t.Next();
  EXPECT_EQ(Current(), 12);
  events_.clear();
  t.Next();  // at the end: nothing, no events
  EXPECT_EQ(events_, "");
  t.Last();
  EXPECT_EQ(Current(), 12);
  t.Prior();
  EXPECT_EQ(Current(), 10);
  events_.clear();
  t.Prior();  // the first live record is the file's first record
  EXPECT_EQ(events_, "");
  EXPECT_EQ(Current(), 10);
}

TEST_F(TableTest, WalksBothWaysAndAtTheEnds) {
  // Dead records at both ends: one more step calls the events but keeps the record.
  TKordTable& t = OpenTable(DataFile(3, {Rec(1, 1), Rec(0, 2), Rec(0, 3), Rec(0, 4), Rec(9, 5)}),
                            kNumber, true);
  // Only the three records with flag 0 count, holding 2, 3 and 4 between the dead records 1 and 5.
  ASSERT_EQ(t.RecordCount(), 3);
  std::vector<double> seen;
  t.Last();
  seen.push_back(Current());
  for (int i = 1; i < t.RecordCount(); ++i) {
    t.Prior();
    seen.push_back(Current());
  }
  EXPECT_EQ(seen, (std::vector<double>{4, 3, 2}));
  events_.clear();
  // Unlike IndexedNavigationSkipsDeadRecords, a dead record lies before the first live one here,
  // and Prior is expected to fire both events yet stay on 2.
  t.Prior();
  EXPECT_EQ(events_, "ba");
  EXPECT_EQ(Current(), 2);
  seen.clear();
  t.First();
  seen.push_back(Current());
  for (int i = 1; i < t.RecordCount(); ++i) {
    t.Next();
    seen.push_back(Current());
  }
  EXPECT_EQ(seen, (std::vector<double>{2, 3, 4}));
  events_.clear();
  t.Next();
  EXPECT_EQ(events_, "ba");
  EXPECT_EQ(Current(), 4);
}

TEST_F(TableTest, StraightAfterOpen) {
  TKordTable& t =
      OpenTable(DataFile(2, {Bytes({0, 1}), Bytes({0, 2}), Bytes({0, 3})}), kNumber, false);
  EXPECT_EQ(Current(), 0);  // no record current yet: zero bytes
  // Next straight after open fires no events, and Prior then lands on the second of three records.
  t.Next();
  EXPECT_EQ(events_, "");
  t.Prior();  // the one before the file's last record
  EXPECT_EQ(Current(), 2);
}

TEST_F(TableTest, EmptyAndAllDeadTables) {
  // A header promising zero records of length 3, with no record bytes after it.
  TKordTable& t = OpenTable(kordtest::Header(0, 3), kNumber, true);
  EXPECT_EQ(t.RecordCount(), 0);
  t.First();
  t.Last();
  // First and Last each fire both events even with nothing to move to, while Next and Prior below
  // fire none.
  EXPECT_EQ(events_, "baba");
  events_.clear();
  t.Next();
  t.Prior();
  EXPECT_EQ(events_, "");
  // Both flags are nonzero, so every record is dead and First leaves no record current.
  TKordTable& dead = OpenTable(DataFile(3, {Rec(1, 5), Rec(2, 6)}), kNumber, true);
  EXPECT_EQ(dead.RecordCount(), 0);
  dead.First();
  EXPECT_EQ(Current(), 0);
}

TEST_F(TableTest, NegativeCountAndNonIndexedFlagBytes) {
  std::string file = DataFile(3, {Rec(7, 1), Rec(8, 2), Rec(9, 3)});
  // The count in the first four bytes is overwritten with -3, and RecordCount is expected to
  // report three records for it.
  file.replace(0, 4, kordtest::Le32(static_cast<uint32_t>(-3)));
  // In a non-indexed table the first byte is not a flag. Lead reads it at offset 0, and the values
  // 7, 8 and 9 play no part in navigation.
  TKordTable& t = OpenTable(file, {"Lead:A,1;", "Cislo:F,4.0;"}, false);
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(t.Fields().Fields(0)->Offset(), 0);
  t.Last();
  EXPECT_EQ(Current(), 3);
}

TEST_F(TableTest, OpenRefusals) {
  const std::string good = DataFile(3, {Rec(0, 1), Rec(0, 2)});
  std::string longer = good + "x", shorter = good;
  kordtest::Truncate(shorter, good.size() - 1);
  const std::string corrupt = "EFileError: " + Utf8ToWin1250("Datový soubor je porušen") + "\n";
  // The header promises two records of three bytes. One byte more, one byte less, and a file of
  // only two bytes are each refused with the corrupt-file message followed by the path.
  for (const std::string& bytes : {longer, shorter, std::string("\x01\x00", 2)}) {
    EXPECT_EQ(Error([&] { OpenTable(bytes, kNumber, true); }),
              corrupt + Utf8ToWin1250(dir_ / "TEST.DAT"));
    // A failed open leaves the table closed with RecordCount at -1, and Close is still allowed on
    // it.
    EXPECT_FALSE(table_->Active());
    EXPECT_EQ(table_->RecordCount(), -1);
    table_->Close();
  }
  // A count whose 32-bit product with the length wraps to the real size.
  std::string wrap = kordtest::Header(0x40000001, 4) + "abcd";
  EXPECT_NE(Error([&] { OpenTable(wrap, {"X:A,4;"}, false); }).find("EFileError"),
            std::string::npos);

  EXPECT_EQ(Error([&] {
              // Adding a one-byte B field makes the records four bytes long against the header's
              // three, and this is refused as a definition error.
              OpenTable(good, {"Cislo:F,4.0;", "X:B;"}, true);
            }),
            "EKordTableError: F_TEST" + Utf8ToWin1250(": chyba v definici položek nebo indexu"));
  EXPECT_EQ(table_->RecordCount(), -1);

  // With no field definitions, Open complains about those first; once a field is added, it
  // complains about the missing table.
  TKordTable t("F_X");
  EXPECT_EQ(Error([&] { t.Open(); }),
            "EKordTableError: F_X" + Utf8ToWin1250(": nejsou nadefinovány položky"));
  t.FieldsDefinition().Add("A:B;");
  EXPECT_EQ(Error([&] { t.Open(); }),
            "EKordTableError: F_X" + Utf8ToWin1250(": není nadefinována tabulka"));
  EXPECT_EQ(Error([&] { t.First(); }),
            "EKordTableError: F_X" + Utf8ToWin1250(": tabulka není otevřena"));
  EXPECT_EQ(Error([&] { t.SetTableFolder(dir_ / "none"); }),
            "EKordTableError: F_X" + Utf8ToWin1250(": uvedený adresář neexistuje"));
  // A refused folder leaves TableFolder empty.
  EXPECT_EQ(t.TableFolder(), "");
  EXPECT_EQ(Error([&] { t.SetTableName(dir_ / "none.dat"); }),
            "EKordTableError: F_X" + Utf8ToWin1250(": uvedená tabulka neexistuje"));
}

TEST_F(TableTest, MemoFileOpensOnlyForMemoFields) {
  const std::string data = DataFile(4, {kordtest::Le32(0)});
  // No memo file on disk: a table without memo fields opens.
  EXPECT_EQ(Error([&] { OpenTable(data, {"X:A,4;"}, false); }), "no error");
  // Makes sure no TEST.TAT exists, so the T field below finds none.
  std::filesystem::remove(dir_ / "TEST.TAT");
  // A T field needs the memo file beside the data file; without it, Open fails with EFOpenError
  // naming TEST.TAT.
  EXPECT_EQ(Error([&] { OpenTable(data, {"Poznamka:T;"}, false); }),
            "EFOpenError: Cannot open file " + Utf8ToWin1250(dir_ / "TEST.TAT"));
  EXPECT_FALSE(table_->Active());
}

TEST_F(TableTest, NamesFoldersAndMemoNames) {
  WriteFile(dir_ / "BSIDENTP.000", kordtest::Header(0, 1));
  WriteFile(dir_ / "NOEXT", kordtest::Header(0, 1));
  TKordTable t("BS");
  t.FieldsDefinition().Add("A:B;");
  t.SetTableFolder(dir_.path());
  // The folder is kept with a backslash appended.
  EXPECT_EQ(t.TableFolder(), dir_.path() + "\\");
  t.SetTableName("bsidentp.000");  // found without regard to case
  EXPECT_EQ(t.TableName(), "bsidentp.000");
  // The memo name puts T in place of the extension's first character, so .000 becomes .T00 and a
  // name with no extension gets .T.
  EXPECT_EQ(t.MemoFileName(), dir_.path() + "\\bsidentp.T00");
  // A name given with its path replaces the folder, which then ends in a forward slash.
  t.SetTableName(dir_ / "NOEXT");
  EXPECT_EQ(t.MemoFileName(), dir_ / "NOEXT.T");
  EXPECT_EQ(t.TableFolder(), dir_.path() + "/");
  t.SetTableFolder(dir_.path());  // forgets the table
  EXPECT_EQ(t.TableName(), "");
  // Without a folder, the current directory.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  // This table has no folder, so the name is looked up in the current directory. DataFileName
  // keeps the canonical path even after the directory is changed back.
  TKordTable u;
  u.SetTableName("NOEXT");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(u.DataFileName(),
            Utf8ToWin1250(std::filesystem::canonical(dir_.path()).string()) + "\\NOEXT");
}

TEST_F(TableTest, PropertiesWhileOpen) {
  TKordTable& t = OpenTable(DataFile(3, {Rec(0, 1)}), kNumber, true);
  // Setting Exclusive to its current value is allowed while open; only a change throws.
  t.SetExclusive(false);  // unchanged: fine
  EXPECT_EQ(Error([&] { t.SetExclusive(true); }),
            "EKordTableError: F_TEST" + Utf8ToWin1250(": nelze přepnout, tabulka je otevřena"));
  t.SetIndexed(false);  // ignored while open
  EXPECT_TRUE(t.Indexed());
  // While the table is open, ReadOnly reads true even after SetReadOnly(false).
  t.SetReadOnly(false);
  EXPECT_TRUE(t.ReadOnly());
  int opens = 0;
  t.OnBeforeOpen = [&](TKordTable&) { ++opens; };
  // Open on a table that is already open returns without firing OnBeforeOpen.
  t.Open();
  EXPECT_EQ(opens, 0);
  std::vector<std::string> names{"old"};
  // GetFieldNames replaces the vector's contents rather than appending to them.
  t.GetFieldNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"Cislo"});
  // Field lookup ignores case and gives nullptr for an unknown name.
  EXPECT_EQ(t.FieldByName("CISLO"), t.Fields().Fields(0));
  EXPECT_EQ(t.FieldByName("nic"), nullptr);
  t.Close();
  // A second Close is allowed.
  t.Close();
  EXPECT_EQ(t.RecordCount(), -1);
}

TEST_F(TableTest, SharingModes) {
  OpenTable(DataFile(3, {Rec(0, 1)}), kNumber, true);
  // A second descriptor on the data file probes the flock lock held by the open table.
  const int fd = ::open((dir_ / "TEST.DAT").c_str(), O_RDONLY);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);  // a writer is kept out
  EXPECT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);  // readers are welcome
  TKordTable other("F_OTHER");
  other.FieldsDefinition().Add("X:A,3;");
  // An exclusive open of a file that another table holds shared fails with EFOpenError.
  other.SetExclusive(true);
  other.SetTableName(dir_ / "TEST.DAT");
  EXPECT_EQ(Error([&] { other.Open(); }), "EFOpenError: Cannot open file " + dir_ / "TEST.DAT");
  ::close(fd);
}

TEST_F(TableTest, FieldValues) {
  uint8_t real[6];
  // The date field stores 693594 more than the value AsFloat reports, so 37622.5 comes back as
  // date 37622 with time 0.5.
  EncodeReal48(693594 + 37622.5, real);
  std::string rec =
      Bytes({'A', 'b', ' ', ' '}) + std::string(reinterpret_cast<char*>(real), 6) +
      Bytes({0xFF, 0x12, 0x34, 0x50, 0x87 ^ kScrambleMask, kScrambleMask, 0x41 ^ kScrambleMask});
  TKordTable& t = OpenTable(
      DataFile(static_cast<uint16_t>(rec.size()), {rec}),
      {"Text:A,4;", "Kdy:D,'DD.MM.YYYY';", "Flag:B;", "Cislo:N,5;", "Tajne:A,3!;"}, false);
  t.First();
  std::string fired;
  // The handler receives the text before trailing spaces are cut: fired still holds "Ab  " after
  // SetCutTrailSPC.
  t.FieldByName("Text")->OnGetText = [&](TKordField&, const std::string& s) { fired = s; };
  EXPECT_EQ(t.FieldByName("Text")->AsString(), "Ab  ");
  t.SetCutTrailSPC(true);
  EXPECT_EQ(t.FieldByName("Text")->AsString(), "Ab");
  EXPECT_EQ(fired, "Ab  ");
  TKordField* d = t.FieldByName("Kdy");
  EXPECT_EQ(d->AsFloat(), 37622.5);
  EXPECT_EQ(d->AsDate(), 37622);
  EXPECT_EQ(d->AsTime(), 0.5);
  EXPECT_EQ(d->AsString(), "1.1.2003 12:00:00");
  EXPECT_EQ(d->AsVariant(), platform::Variant(37622.5));
  TKordField* b = t.FieldByName("Flag");
  EXPECT_EQ(b->AsString(), "True");
  EXPECT_EQ(b->AsFloat(), 255);
  EXPECT_EQ(b->AsVariant(), platform::Variant(true));
  // N fields give a string variant; the bytes 12 34 50 read as the five digits 12345, two digits
  // per byte.
  EXPECT_EQ(t.FieldByName("Cislo")->AsVariant(), platform::Variant("12345"));
  EXPECT_EQ(t.FieldByName("Cislo")->AsFloat(), 12345);
  // Scrambled: 0x87 is Kamenický č; a stored mask byte ends the text.
  EXPECT_EQ(t.FieldByName("Tajne")->AsString(), "\xE8");
  // AsBoolean on A and D fields and AsDate on an N field are not provided, and each throws
  // EAbstractError.
  EXPECT_EQ(Error([&] { t.FieldByName("Text")->AsBoolean(); }), "EAbstractError: Abstract Error");
  EXPECT_EQ(Error([&] { t.FieldByName("Kdy")->AsBoolean(); }), "EAbstractError: Abstract Error");
  EXPECT_EQ(Error([&] { t.FieldByName("Cislo")->AsDate(); }), "EAbstractError: Abstract Error");
  t.Close();
  // After Close, a field read throws the not-open error.
  EXPECT_EQ(Error([&] { t.FieldByName("Text")->AsString(); }),
            "EKordTableError: " + Utf8ToWin1250(": tabulka není otevřena"));
}

TEST_F(TableTest, RealFieldTexts) {
  uint8_t real[6];
  // -2/3 has no exact six-byte form, so the stored value differs from it after 14 digits, as the
  // 15-digit text shows.
  EncodeReal48(-2.0 / 3.0, real);
  TKordTable& t =
      OpenTable(DataFile(6, {std::string(reinterpret_cast<char*>(real), 6)}), {"Podil:R;"}, false);
  t.First();
  std::string fired;
  t.FieldByName("Podil")->OnGetText = [&](TKordField&, const std::string& s) { fired = s; };
  EXPECT_EQ(t.FieldByName("Podil")->AsString(), "-0,66666666667");  // 11 digits
  EXPECT_EQ(fired, "-0,66666666666697");                            // 15 digits of the 6-byte real
  EXPECT_NEAR(t.FieldByName("Podil")->AsVariant().AsDouble(), -2.0 / 3.0, 1e-11);
  EXPECT_EQ(t.FieldByName("Podil")->Alignment(), TAlignment::taRightJustify);
}

TEST_F(TableTest, NFieldThatIsNoNumberShowsTheMessage) {
  auto capture = std::make_shared<MessageCapture>();
  auto previous = platform::SetMessageSink(capture);
  // Velke holds eleven digits in six bytes, two per byte, and Nic holds none; together they fill
  // the record length of 6.
  TKordTable& t = OpenTable(DataFile(6, {Bytes({0x99, 0x99, 0x99, 0x99, 0x99, 0x00})}),
                            {"Velke:N,11;", "Nic:N,0;"}, false);
  t.First();
  EXPECT_EQ(t.FieldByName("Velke")->AsFloat(), 0);  // 99999999990 is above 32 bits
  EXPECT_EQ(t.FieldByName("Nic")->AsFloat(), 0);
  // Each failed conversion shows one message, so the same text appears twice.
  EXPECT_EQ(capture->text, Utf8ToWin1250("Chyba při převodu položky N na číslo.") +
                               Utf8ToWin1250("Chyba při převodu položky N na číslo."));
  platform::SetMessageSink(previous);
}

TEST_F(TableTest, MemoTexts) {
  auto capture = std::make_shared<MessageCapture>();
  auto previous = platform::SetMessageSink(capture);
  // A continuation's lowest byte is its 0 byte, so texts go on at multiples of 256.
  std::string memo(1300, '\0');
  auto put = [&memo](size_t at, const std::string& bytes) {
    memo.replace(at, bytes.size(), bytes);
  };
  // Length 5, then "AB\r\nC": AsString stops at the line break, while AsVariant returns all five
  // characters.
  put(10, Bytes({5, 0}) + "AB\r\nC");
  // Length 6: "XY" here and the four characters at 256 make the six.
  put(30, Bytes({6, 0}) + "XY" + kordtest::Le32(256));   // continues at 256
  put(256, Bytes({0xA0, 'Z', 0xFE, 'W'}));               // Kamenický á, Z, _, W
  // A length of 0xFFFF with a link straight back to 512, so the read has to stop at the loop
  // rather than run on for the full length.
  put(512, Bytes({0xFF, 0xFF}) + kordtest::Le32(512));   // a link back onto itself
  put(700, Bytes({9, 0}) + "A" + kordtest::Le32(1024));  // then links that carry no text
  put(1024, kordtest::Le32(1024));
  std::string rec;
  // Positions for M1 to M6. M4 at 0 reads as empty, and 5000 lies beyond the 1300-byte memo file.
  for (uint32_t at : {10u, 30u, 512u, 0u, 5000u, 700u}) rec += kordtest::Le32(at);
  TKordTable& t = OpenTable(DataFile(24, {rec}),
                            {"M1:T;", "M2:T;", "M3:T;", "M4:T;", "M5:T;", "M6:T;"}, false, memo);
  t.First();
  EXPECT_EQ(t.FieldByName("M1")->AsString(), "AB");
  EXPECT_EQ(t.FieldByName("M1")->AsVariant(), platform::Variant("AB\r\nC"));
  EXPECT_EQ(t.FieldByName("M2")->AsString(), "XY\xE1Z_W");
  // With SetEncode(false) the bytes come back as stored, without the Kamenický conversion.
  t.SetEncode(false);
  EXPECT_EQ(t.FieldByName("M2")->AsString(), "XY\xA0Z\xFEW");
  EXPECT_LE(t.FieldByName("M3")->AsString().size(), memo.size());  // the loop ends
  EXPECT_EQ(t.FieldByName("M4")->AsString(), "");
  EXPECT_EQ(t.FieldByName("M5")->AsString(), "");  // outside the file
  // A position beyond the file is still reported by MemoPosition.
  EXPECT_EQ(static_cast<TKordFieldT*>(t.FieldByName("M5"))->MemoPosition(), 5000);
  EXPECT_EQ(t.FieldByName("M6")->AsString(), "A");  // a link onto itself again
  EXPECT_EQ(capture->count, 2);                        // the loops of M3 and M6
  platform::SetMessageSink(previous);
}

TEST_F(TableTest, ScrambledMemoLineBreaks) {
  // Two padding bytes, then at offset 2 the length 4 and the text bytes; the record points at 2.
  std::string memo = std::string("\x00\x00", 2) + std::string("\x04\x00", 2);
  memo += static_cast<char>('A' ^ kScrambleMask);
  memo += static_cast<char>('\r' ^ kScrambleMask);  // a scrambled break is text
  memo += static_cast<char>('B' ^ kScrambleMask);
  memo += '\n';  // a stored break ends the line
  // As with Tajne, the ! in the definition makes the table undo the xor with kScrambleMask on each
  // text byte.
  TKordTable& t = OpenTable(DataFile(4, {kordtest::Le32(2)}), {"M:T!;"}, false, memo);
  t.First();
  // Only three characters come back though the length says four, because the unscrambled '\n' ends
  // the text.
  EXPECT_EQ(t.FieldByName("M")->AsString(), "A\rB");
}

TEST_F(TableTest, MemoLinksCostNoMoreThanTheFileHolds) {
  // Links that bounce between two far places, one character at each: every
  // jump used to refill the whole read window, and a text of 2000 characters
  // took 2000 reads of the same two places.
  auto capture = std::make_shared<MessageCapture>();
  auto previous = platform::SetMessageSink(capture);
  std::string memo(600000, '\0');
  auto put = [&memo](size_t at, const std::string& bytes) {
    memo.replace(at, bytes.size(), bytes);
  };
  // The two places are 0x7CF00 bytes apart, so refilling the read window on every jump would show
  // in bytesRead.
  const uint32_t near = 0x100, far = 0x7D000;
  put(near, "a" + kordtest::Le32(far));
  put(far, "b" + kordtest::Le32(near));
  // 0x07D0 is 2000 characters promised, but the chain a, b, a loops after two.
  put(0x200, Bytes({0xD0, 0x07}) + kordtest::Le32(near));  // 2000 characters, then the bounce
  // An honest text in twelve pieces, each continuing in the next block.
  std::string honest;
  // 0x0BB8 is 3000 characters, twelve pieces of 250.
  put(0x1000, Bytes({0xB8, 0x0B}));  // 3000 characters
  for (int i = 0; i < 12; ++i) {
    const std::string piece(250, static_cast<char>('A' + i));
    // The first piece starts after the two length bytes, at 0x1002. Every other piece i sits at
    // 0x1000 * (i + 1), and each links to the next at 0x1000 * (i + 2).
    const size_t at = 0x1000 + (i == 0 ? 2 : 0) + static_cast<size_t>(i) * 0x1000;
    put(at, piece + kordtest::Le32(0x1000 * static_cast<uint32_t>(i + 2)));
    honest += piece;
  }
  TKordTable& t = OpenTable(DataFile(8, {kordtest::Le32(0x200) + kordtest::Le32(0x1000)}),
                            {"Bounce:T;", "Honest:T;"}, false, memo);
  t.First();
  // MemoFile gives the memo ByteSource, whose bytesRead counts what the table has read from it.
  ByteSource& file = *t.MemoFile();
  uint64_t before = file.bytesRead();
  // The second visit of "a" is a loop: the text stops there, said once.
  EXPECT_EQ(t.FieldByName("Bounce")->AsString(), "ab");
  // Reading the field again must stay within the same limit: both reads together take at most 1024
  // bytes.
  EXPECT_EQ(t.FieldByName("Bounce")->AsString(), "ab");
  EXPECT_LE(file.bytesRead() - before, 1024u);
  // Only one message for two reads of the looping field, and it names the field.
  EXPECT_EQ(capture->count, 1);
  EXPECT_NE(capture->text.find("Bounce"), std::string::npos);
  before = file.bytesRead();
  EXPECT_EQ(t.FieldByName("Honest")->AsString(), honest);
  // The honest chain reads at most twice the memo file's size and shows no message.
  EXPECT_LE(file.bytesRead() - before, 2 * memo.size());
  EXPECT_EQ(capture->count, 1);
  platform::SetMessageSink(previous);
}

TEST_F(TableTest, MemoPiecesThatRunIntoEachOtherAreLoops) {
  auto capture = std::make_shared<MessageCapture>();
  auto previous = platform::SetMessageSink(capture);
  std::string memo(1800, '\0');
  auto put = [&memo](size_t at, const std::string& bytes) {
    memo.replace(at, bytes.size(), bytes);
  };
  // 600 characters from 0x100 on: "abc", then "DEF" at 0x300, then at 0 a
  // piece that runs on into the first one, which would only repeat.
  put(0x100, Bytes({0x58, 0x02}) + "abc" + kordtest::Le32(0x300));
  put(0x300, "DEF" + kordtest::Le32(0x000));
  put(0x000, std::string(256, 'x'));
  // Pieces that go on, each in a place of its own, are one honest text.
  put(0x400, Bytes({6, 0}) + "12" + kordtest::Le32(0x600));
  put(0x600, "34" + kordtest::Le32(0x500));
  put(0x500, "56");
  TKordTable& t = OpenTable(DataFile(8, {kordtest::Le32(0x100) + kordtest::Le32(0x400)}),
                            {"Kolem:T;", "Rovne:T;"}, false, memo);
  // Encoding is off, so letters and digits come back as written.
  t.SetEncode(false);
  t.First();
  EXPECT_EQ(t.FieldByName("Kolem")->AsString(), "abcDEF" + std::string(256, 'x'));
  EXPECT_EQ(capture->count, 1);
  EXPECT_EQ(t.FieldByName("Rovne")->AsString(), "123456");
  EXPECT_EQ(capture->count, 1);
  platform::SetMessageSink(previous);
}

TEST_F(TableTest, OpensFromBytesInMemoryAsFromFiles) {
  std::string memo(600, '\0');
  memo.replace(10, 5, Bytes({3, 0}) + "abc");
  memo.replace(40, 8, Bytes({4, 0}) + "XY" + kordtest::Le32(256));
  memo.replace(256, 2, "zw");
  const std::vector<std::string> lines = {"Cislo:F,4.0;", "Poznamka:T;"};
  // Each record is seven bytes: the flag, two number bytes and a four-byte memo position.
  auto rec = [](int flag, int number, uint32_t memoAt) {
    return Rec(flag, number) + kordtest::Le32(memoAt);
  };
  const std::string data =
      DataFile(7, {rec(0, 10, 10), rec(1, 11, 40), rec(0, 12, 40), rec(0, 13, 0)});
  auto readAll = [](TKordTable& t) {
    std::vector<std::string> seen;
    t.First();
    // The loop also calls Next after the last record, which does nothing at the end.
    for (int i = 0; i < t.RecordCount(); ++i, t.Next())
      seen.push_back(t.FieldByName("Cislo")->AsString() + "|" +
                     t.FieldByName("Poznamka")->AsString());
    return seen;
  };
  const std::vector<std::string> fromFiles = readAll(OpenTable(data, lines, true, memo));
  EXPECT_EQ(fromFiles, (std::vector<std::string>{"10|abc", "12|XYzw", "13|"}));

  TKordTable t("F_MEM");
  t.SetFieldsDefinition(lines);
  t.SetIndexed(true);
  t.SetEncodeMode(TCodingType::emKamenicky);
  // The same data and memo bytes, given as MemoryByteSource objects in place of files; no folder
  // or name is set.
  t.SetByteSources(std::make_shared<MemoryByteSource>(data),
                   std::make_shared<MemoryByteSource>(memo));
  t.Open();
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(readAll(t), fromFiles);
  // SetByteSources throws while the table is open.
  EXPECT_NE(Error([&] { t.SetByteSources(nullptr, nullptr); }), "no error");  // only while closed
  t.Close();
  t.Open();  // the bytes stay for a second open
  EXPECT_EQ(readAll(t), fromFiles);
  t.Close();

  // The same checks as for files: the size rule, and a memo source when a field needs one.
  std::string shorter = data;
  kordtest::Truncate(shorter, data.size() - 1);
  t.SetByteSources(std::make_shared<MemoryByteSource>(shorter),
                   std::make_shared<MemoryByteSource>(memo));
  EXPECT_NE(Error([&] { t.Open(); }).find("EFileError"), std::string::npos);
  // With no memo source, a T field fails with EFOpenError, as a missing memo file does.
  t.SetByteSources(std::make_shared<MemoryByteSource>(data), nullptr);
  EXPECT_NE(Error([&] { t.Open(); }).find("EFOpenError"), std::string::npos);
  EXPECT_FALSE(t.Active());
}

TEST_F(TableTest, OnlyRegularFilesOpen) {
  const std::string data = DataFile(4, {kordtest::Le32(0)});
  // Each case turns one of the two files into a FIFO: the data file, or the memo file of a table
  // with a T field.
  struct Case {
    const char* fifo;
    std::vector<std::string> lines;
  } cases[] = {{"TEST.DAT", {"X:A,4;"}}, {"TEST.TAT", {"Poznamka:T;"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fifo);
    std::filesystem::remove(dir_ / "TEST.DAT");
    std::filesystem::remove(dir_ / "TEST.TAT");
    WriteFile(dir_ / "TEST.DAT", data);
    WriteFile(dir_ / "TEST.TAT", "");
    // mkfifo fails on a name that already exists, so the file is removed first.
    std::filesystem::remove(dir_ / c.fifo);
    ASSERT_EQ(::mkfifo((dir_ / c.fifo).c_str(), 0600), 0);
    TKordTable t("F_TEST");
    t.SetFieldsDefinition(c.lines);
    t.SetTableName(Utf8ToWin1250(dir_ / "TEST.DAT"));
    // Refused at once, without waiting for a writer.
    EXPECT_EQ(Error([&] { t.Open(); }), "EFOpenError: Cannot open file " +
                                            Utf8ToWin1250(dir_ / c.fifo) +
                                            ": not a regular file");
    EXPECT_FALSE(t.Active());
  }
}
