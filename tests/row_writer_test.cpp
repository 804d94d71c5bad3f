// The shared JSON/CSV row writer: its JSON is what the library writes for the
// same object (where the library's digits of a double are not the shortest,
// the shortest that read back as the same number).
#include "report/row_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <variant>

namespace {

using report::RowWriter;
using Json = nlohmann::ordered_json;
using Value = std::variant<std::nullptr_t, std::string, std::int64_t, double, bool>;

std::string Write(RowWriter::Format format, const std::vector<std::string>& names,
                  const std::vector<std::vector<Value>>& rows) {
  std::string out;
  RowWriter writer(format, names, [&out](std::string_view text) {
    out += text;
    return true;
  });
  for (const auto& row : rows) {
    writer.BeginRow();
    for (const Value& v : row) {
      if (std::holds_alternative<std::nullptr_t>(v)) writer.Null();
      if (auto* s = std::get_if<std::string>(&v)) writer.Text(*s);
      if (auto* i = std::get_if<std::int64_t>(&v)) writer.Integer(*i);
      if (auto* d = std::get_if<double>(&v)) writer.Number(*d);
      if (auto* b = std::get_if<bool>(&v)) writer.Boolean(*b);
    }
    writer.EndRow();
  }
  EXPECT_TRUE(writer.Finish());
  return out;
}

Json ToJson(const Value& v) {
  return std::visit([](const auto& x) { return Json(x); }, v);
}

// What the library itself writes for the rows as an array of objects.
std::string LibraryText(const std::vector<std::string>& keys,
                        const std::vector<std::vector<Value>>& rows) {
  Json array = Json::array();
  for (const auto& row : rows) {
    Json object = Json::object();
    for (std::size_t i = 0; i < row.size(); ++i) object[keys[i]] = ToJson(row[i]);
    array.push_back(std::move(object));
  }
  const std::string text = array.dump();
  return text.substr(1, text.size() - 2);
}

TEST(RowWriter, JsonIsWhatTheLibraryWrites) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Value> values = {
      nullptr, std::string(""), std::string("P\xC5\x99\xC3\xAD jm\xC3\xA9no"),
      std::string("a\"b\\c/d"), std::string("\x01\b\f\n\r\t\x1F\x7F"), std::string("\\\""),
      std::string("\\"), std::string(",]"), std::int64_t{0}, std::int64_t{-42},
      std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 0.0,
      -0.0, 1250.0, -1250.0, 30000.5, 0.1, 1e-7, 123456789012345.0, 999999999999999.0, 1e15,
      1e16, -1e300, 5e-324, std::nan(""), inf, -inf, true, false};
  std::vector<std::string> names;
  // Built by appending: "f" + text draws a false -Wrestrict from GCC 12 at -O3.
  for (std::size_t i = 0; i < values.size(); ++i)
    names.push_back(std::string(1, 'f').append(std::to_string(i)));
  // Enough rows to be written out in several pieces.
  std::vector<std::vector<Value>> rows(3000, values);
  EXPECT_EQ(Write(RowWriter::Format::kJson, names, rows), LibraryText(names, rows));
}

// Beyond the chosen values: the amounts a payroll prints (hundredths up to
// ten billion) exactly as the library writes them; doubles of every
// magnitude (random bit patterns) in digits that read back as the same
// number and are never longer than the library's (whose digits are not
// always the shortest); texts of every character below 0x80 mixed with
// Czech letters exactly as the library writes them.
TEST(RowWriter, NumbersAndTextsOfEveryKind) {
  std::mt19937_64 random(20261213);
  auto number = [](double v) {
    std::string ours;
    report::AppendJsonNumber(ours, v);
    return ours;
  };
  int failures = 0;
  for (int i = 0; i < 300000 && failures < 10; ++i) {
    const double amount =
        static_cast<double>(static_cast<std::int64_t>(random() % 2000000000000) - 1000000000000) / 100;
    if (number(amount) != Json(amount).dump()) {
      ADD_FAILURE() << Json(amount).dump() << " written as " << number(amount);
      ++failures;
    }
    const std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (!std::isfinite(any)) continue;
    const std::string ours = number(any), library = Json(any).dump();
    if (Json::parse(ours).get<double>() != any || ours.size() > library.size()) {
      ADD_FAILURE() << library << " written as " << ours;
      ++failures;
    }
  }
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int j = 0; j < length; ++j) {
      const auto c = static_cast<char>(random() % 0x81);
      if (c == static_cast<char>(0x80))
        text += "\xC5\xBE";  // ž
      else
        text += c;
    }
    std::string ours;
    report::AppendJsonString(ours, text);
    ASSERT_EQ(ours, Json(text).dump());
  }
}

TEST(RowWriter, KeysAreUniqueAndRowsKeepTheirShape) {
  const std::vector<std::string> names = {"Jmeno", "Jm\xC3\xA9no \"x\"", "Jmeno", "Jmeno"};
  RowWriter probe(RowWriter::Format::kJson, names, [](std::string_view) { return true; });
  EXPECT_EQ(probe.Keys(), (std::vector<std::string>{"Jmeno", "Jm\xC3\xA9no \"x\"", "Jmeno#2", "Jmeno#3"}));
  // A name that looks like a made key keeps it; the repeat takes the next.
  RowWriter taken(RowWriter::Format::kJson, {"A", "A", "A#2"}, [](std::string_view) { return true; });
  EXPECT_EQ(taken.Keys(), (std::vector<std::string>{"A", "A#3", "A#2"}));

  const std::vector<std::vector<Value>> rows = {{std::string("a"), 1.5, nullptr, true}};
  EXPECT_EQ(Write(RowWriter::Format::kJson, names, rows), LibraryText(probe.Keys(), rows));
  EXPECT_EQ(Write(RowWriter::Format::kCsv, names, rows),
            "Jmeno,\"Jm\xC3\xA9no \"\"x\"\"\",Jmeno#2,Jmeno#3\r\na,1.5,,true\r\n");

  // A row without values, and values beyond the names, which are dropped.
  EXPECT_EQ(Write(RowWriter::Format::kJson, {"a"}, {{}, {std::int64_t{1}, std::int64_t{2}}}),
            "{},{\"a\":1}");
  EXPECT_EQ(Write(RowWriter::Format::kJson, {}, {{}, {std::string("x")}}), "{},{}");
  EXPECT_EQ(Write(RowWriter::Format::kCsv, {"a"}, {{std::int64_t{1}, std::int64_t{2}}}),
            "a\r\n1\r\n");
  EXPECT_EQ(Write(RowWriter::Format::kJson, {"a"}, {}), "");
}

TEST(RowWriter, CsvCells) {
  const std::vector<std::vector<Value>> rows = {
      {std::string("a,b"), std::string("line\r\nbreak"), std::string("\"q\""), 30000.5, 1250.0,
       std::int64_t{-7}, false, nullptr}};
  EXPECT_EQ(Write(RowWriter::Format::kCsv, {"t1", "t2", "t3", "n1", "n2", "i", "b", "z"}, rows),
            "t1,t2,t3,n1,n2,i,b,z\r\n"
            "\"a,b\",\"line\r\nbreak\",\"\"\"q\"\"\",30000.5,1250,-7,false,\r\n");
}

TEST(RowWriter, AFailedWriteIsReportedAndNotRetried) {
  int calls = 0;
  RowWriter writer(RowWriter::Format::kCsv, {"a"}, [&calls](std::string_view) {
    ++calls;
    return false;
  });
  for (int i = 0; i < 300000; ++i) {
    writer.BeginRow();
    writer.Text(std::string(10, 'x'));
    writer.EndRow();
  }
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(calls, 1);
}

}  // namespace
