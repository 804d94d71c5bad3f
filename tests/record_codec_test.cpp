/*
 * Tests three pieces: the record codec, which packs field values into a byte string according to
 * each field's coding and unpacks them; the record store, which keeps such strings by numeric id;
 * and a memory dataset that stores its rows through them. Values are compared bit for bit, so NaN,
 * negative zero and denormals must come back exactly. Decoding writes into a vector that already
 * holds other values, so the decoder has to set every field, including to null when the record
 * holds nothing for it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "forms/memdata.h"
#include "forms/record_codec.h"
#include "forms/record_store.h"

using namespace forms;

namespace {

// Builders for non-null values; each sets only the member its coding uses and leaves the others
// zero, which the comparison also checks.
RecordValue Int(int64_t i) { return {false, i, 0, {}}; }
RecordValue Dbl(double d) { return {false, 0, d, {}}; }
RecordValue Bytes(std::string s) { return {false, 0, 0, std::move(s)}; }
// A value-initialised RecordValue, used as the null that absent and not-stored fields must decode
// to.
RecordValue Null() { return {}; }

// Compares the raw bytes of two doubles, since EXPECT_EQ would fail on NaN and would treat -0 and
// +0 as equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks all four members, so a decoded value must also match in the members its coding does not
// use.
void ExpectSame(const RecordValue& want, const RecordValue& got) {
  EXPECT_EQ(want.null, got.null);
  EXPECT_EQ(want.i, got.i);
  EXPECT_TRUE(SameBits(want.d, got.d)) << want.d << " became " << got.d;
  EXPECT_EQ(want.s, got.s);
}

std::vector<RecordValue> RoundTrip(const std::vector<FieldCoding>& codings,
                                   const std::vector<RecordValue>& values) {
  std::string record;
  EncodeRecord(codings, values, record);
  // The buffer held another record: whatever the new one lacks becomes null.
  std::vector<RecordValue> decoded(values.size(), Bytes("stale"));
  // Filling the numeric members as well as the text means a null must come back with i and d
  // reset, not just with its flag set.
  for (auto& v : decoded) v.i = 7, v.d = 7;
  DecodeRecord(codings, record, decoded);
  return decoded;
}

TEST(RecordCodec, EveryValueOfEveryCodingComesBack) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Extremes for each coding: integers span the int16, int32 and int64 limits and also carry
  // currency and Boolean values; doubles include infinity, NaN, -0 and the smallest denormal;
  // texts include embedded zero bytes and lengths on either side of 128.
  const struct {
    const char* name;
    FieldCoding coding;
    RecordValue value;
  } cases[] = {
      {"zero", FieldCoding::kInteger, Int(0)},
      {"minus one", FieldCoding::kInteger, Int(-1)},
      {"int16 min", FieldCoding::kInteger, Int(-32768)},
      {"int32 min", FieldCoding::kInteger, Int(std::numeric_limits<int32_t>::min())},
      {"int64 min", FieldCoding::kInteger, Int(std::numeric_limits<int64_t>::min())},
      {"int64 max", FieldCoding::kInteger, Int(std::numeric_limits<int64_t>::max())},
      {"currency -12.3456", FieldCoding::kInteger, Int(-123456)},
      {"Boolean true", FieldCoding::kInteger, Int(1)},
      {"float -1.5e300", FieldCoding::kDouble, Dbl(-1.5e300)},
      {"float 0.1", FieldCoding::kDouble, Dbl(0.1)},
      {"float -0", FieldCoding::kDouble, Dbl(-0.0)},
      {"float denormal", FieldCoding::kDouble, Dbl(std::numeric_limits<double>::denorm_min())},
      {"float infinity", FieldCoding::kDouble, Dbl(-std::numeric_limits<double>::infinity())},
      {"float NaN", FieldCoding::kDouble, Dbl(kNaN)},
      {"date 1.1.2024", FieldCoding::kDouble, Dbl(45292)},
      {"date before 1899", FieldCoding::kDouble, Dbl(-700.25)},
      {"date-time", FieldCoding::kDouble, Dbl(45292.5 + 1.0 / 86400)},
      {"empty text", FieldCoding::kBytes, Bytes("")},
      {"Windows-1250 text", FieldCoding::kBytes, Bytes("P\xF8\xEDjmen\xED")},
      {"blob with zeros", FieldCoding::kBytes, Bytes(std::string("\0\xFF\x80\0", 4))},
      {"text of 127 bytes", FieldCoding::kBytes, Bytes(std::string(127, 'a'))},
      {"text of 128 bytes", FieldCoding::kBytes, Bytes(std::string(128, 'b'))},
      {"long text", FieldCoding::kBytes, Bytes(std::string(100000, 'x') + "end")},
      {"null integer", FieldCoding::kInteger, Null()},
      {"null float", FieldCoding::kDouble, Null()},
      {"null text", FieldCoding::kBytes, Null()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Alone, and between two other fields so that its length is seen to end
    // where the next field starts.
    const auto alone = RoundTrip({c.coding}, {c.value});
    ExpectSame(c.value, alone[0]);
    const auto between = RoundTrip({FieldCoding::kInteger, c.coding, FieldCoding::kBytes},
                                   {Int(-5), c.value, Bytes("after")});
    ExpectSame(Int(-5), between[0]);
    ExpectSame(c.value, between[1]);
    ExpectSame(Bytes("after"), between[2]);
  }
}

// Nulls and kNotStored fields add nothing to a record, so a record holding only those encodes to
// an empty string, and a kNotStored field decodes as null whatever value was given.
TEST(RecordCodec, NullAndCalculatedFieldsTakeNoBytes) {
  std::string record;
  EncodeRecord(std::vector{FieldCoding::kInteger, FieldCoding::kNotStored, FieldCoding::kBytes},
               std::vector{Null(), Int(99), Null()}, record);
  EXPECT_TRUE(record.empty());
  const auto back = RoundTrip({FieldCoding::kNotStored, FieldCoding::kDouble},
                              {Bytes("computed"), Dbl(2.5)});
  ExpectSame(Null(), back[0]);
  ExpectSame(Dbl(2.5), back[1]);
}

TEST(RecordCodec, FieldIndexesBeyondOneByte) {
  // With 300 fields the indexes go past 255; only four values are set, and the unset neighbours
  // checked (1, 126, 129, 298) must come back null.
  std::vector<FieldCoding> codings(300, FieldCoding::kInteger);
  std::vector<RecordValue> values(300);
  values[0] = Int(1);
  values[127] = Int(-127);
  values[128] = Int(128);
  values[299] = Int(-299);
  const auto back = RoundTrip(codings, values);
  for (int i : {0, 1, 126, 127, 128, 129, 298, 299}) {
    SCOPED_TRACE(i);
    ExpectSame(values[i], back[i]);
  }
}

// Adds 3003 records: 3000 whose lengths cycle from 0 to 699, an empty one, one of 3 MiB and one
// after it. It then reads each back by its id.
TEST(RecordStore, RecordsComeBackByIdAcrossChunks) {
  RecordStore store;
  std::vector<std::string> records;
  for (int i = 0; i < 3000; ++i) records.push_back(std::string(i % 700, static_cast<char>('a' + i % 26)));
  records.push_back("");
  records.push_back(std::string(3 << 20, 'L'));  // larger than a chunk
  records.push_back("after the large one");
  // Add returns the new record's id, which must equal its insertion position, starting at 0.
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(i, store.Add(records[i]));
  ASSERT_EQ(records.size(), store.Count());
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i], store.Get(static_cast<uint32_t>(i)));
  }
  EXPECT_GE(store.Bytes(), (3u << 20) + 3000u * 350);
  // Clear drops every record, after which both the count and the byte total read zero.
  store.Clear();
  EXPECT_EQ(0u, store.Count());
  EXPECT_EQ(0u, store.Bytes());
}

// The dataset stores through the codec: every field type read back after
// the records were posted, sorted and fetched again.
TEST(RecordCodec, DatasetRoundTripOfEveryType) {
  // One field for each FieldType; Key is the sort field, so records come back in key order rather
  // than insertion order.
  MemDataset ds("M_ALL", {{"Key", FieldType::kText, 10},
                          {"Text", FieldType::kText, 1000},
                          {"I16", FieldType::kInt16},
                          {"I32", FieldType::kInt32},
                          {"Cur", FieldType::kCurrency},
                          {"Flt", FieldType::kFloat},
                          {"Dat", FieldType::kDate},
                          {"DT", FieldType::kDateTime},
                          {"Bool", FieldType::kBoolean},
                          {"Blob", FieldType::kBlob}});
  ds.SetSortedField("Key");
  ds.Open();
  const std::string longText(1000, 'z');
  const std::string blob("\0\x01\xFE", 3);
  ds.Insert();
  ds.FieldByName("Key").SetAsString("b");
  ds.FieldByName("Text").SetAsString(longText);
  ds.FieldByName("I16").SetAsInteger(-32768);
  ds.FieldByName("I32").SetAsInteger(std::numeric_limits<int32_t>::min());
  ds.FieldByName("Cur").SetAsCurrency(-9876543210);
  ds.FieldByName("Flt").SetAsFloat(-0.001);
  ds.FieldByName("Dat").SetAsDateTime(-3);
  ds.FieldByName("DT").SetAsDateTime(45292.75);
  ds.FieldByName("Bool").SetAsBoolean(true);
  ds.FieldByName("Blob").SetAsString(blob);
  ds.Post();
  ds.Insert();  // every field null but the key
  ds.FieldByName("Key").SetAsString("a");
  ds.Post();

  // "a" was posted second but sorts first; none of its fields after the key at index 0 were set,
  // so each must read as null.
  ds.First();
  EXPECT_EQ("a", ds.FieldByName("Key").AsString());
  for (int i = 1; i < ds.FieldCount(); ++i) {
    SCOPED_TRACE(ds.Field(i).FieldName());
    EXPECT_TRUE(ds.Field(i).IsNull());
  }
  ds.Next();
  EXPECT_EQ("b", ds.FieldByName("Key").AsString());
  EXPECT_EQ(longText, ds.FieldByName("Text").AsString());
  EXPECT_EQ(-32768, ds.FieldByName("I16").AsInteger());
  EXPECT_EQ(std::numeric_limits<int32_t>::min(), ds.FieldByName("I32").AsInteger());
  // A currency value beyond the int32 range must come back as the same integer.
  EXPECT_EQ(-9876543210, ds.FieldByName("Cur").AsCurrency());
  EXPECT_EQ(-0.001, ds.FieldByName("Flt").AsFloat());
  EXPECT_EQ(-3, ds.FieldByName("Dat").AsDateTime());
  EXPECT_EQ(45292.75, ds.FieldByName("DT").AsDateTime());
  EXPECT_TRUE(ds.FieldByName("Bool").AsBoolean());
  // TextView must return all three blob bytes, including the leading zero byte.
  EXPECT_EQ(blob, ds.FieldByName("Blob").TextView());
}

}  // namespace
