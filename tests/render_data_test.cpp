/*
 * Checks the render tool's option parsing and data setup. rtm::ParseDataOption splits a --data
 * value into an optional set name and a file path. rtm::ParseLinkOption reads
 * DETAIL.FIELD=MASTER.FIELD into a LinkOption or an error text. The rtm::RenderData constructor
 * opens each named file and attaches the links to the pipelines, throwing a std::exception whose
 * what() is the message the user sees.
 */
#include "tools/render_data.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

using rtm::DataOption;
using rtm::LinkOption;

// In these cases the first '=' splits only when the text before it is a non-empty name without a
// slash: "dm.plOrders=/tmp/x=y.json" gives set "dm.plOrders" and keeps "/tmp/x=y.json" whole,
// while "=orders.json" stays a path.
TEST(RenderData, DataOptions) {
  testutil::TempDir dir;
  // A file that exists and has '=' in its name; its full path is expected back as a path with no
  // set name.
  const std::string odd = dir / "a=b.json";  // a file whose name holds '='
  testutil::WriteFile(odd, "{}");
  struct Case {
    std::string value, pipeline, path;
  } cases[] = {
      {"orders.json", "", "orders.json"},
      {"plOrders=orders.json", "plOrders", "orders.json"},
      {"dm.plOrders=/tmp/x=y.json", "dm.plOrders", "/tmp/x=y.json"},
      {"../data/a=b.json", "", "../data/a=b.json"},
      {odd, "", odd},
      {"=orders.json", "", "=orders.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const DataOption d = rtm::ParseDataOption(c.value);
    EXPECT_EQ(d.pipeline, c.pipeline);
    EXPECT_EQ(d.path, c.path);
  }
}

// The detail set may hold dots; its field is the part after the last dot before '=', so
// "dm.plLines.OrderId" gives "dm.plLines" and "OrderId". Each bad form (no field, no '=', an empty
// part, a blank in a name) gives the same error text.
TEST(RenderData, LinkOptions) {
  LinkOption link;
  std::string error;
  ASSERT_TRUE(rtm::ParseLinkOption("dm.plLines.OrderId=plOrders.Id", link, error));
  EXPECT_EQ(link.detail, "dm.plLines");
  EXPECT_EQ(link.detailField, "OrderId");
  EXPECT_EQ(link.master, "plOrders");
  EXPECT_EQ(link.masterField, "Id");
  for (const char* bad : {"plLines=plOrders", "plLines.OrderId", "plLines.=plOrders.Id",
                          ".OrderId=plOrders.Id", "plLines.Order Id=plOrders.Id"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(rtm::ParseLinkOption(bad, link, error));
    EXPECT_EQ(error, std::string("--link takes DETAIL.FIELD=MASTER.FIELD, not '") + bad + "'");
  }
}

TEST(RenderData, FilesAndLinks) {
  testutil::TempDir dir;
  const std::string orders = dir / "orders.json", lines = dir / "lines.json";
  testutil::WriteFile(orders, R"({"fields":[{"name":"Id","type":"int32"}],"records":[{"Id":1}]})");
  testutil::WriteFile(lines, R"({"fields":[{"name":"OrderId","type":"int32"},{"name":"Nr","type":"int32"}],
                                  "records":[{"OrderId":1,"Nr":1}]})");
  // Both links name the second set, once as "PLLINES", so set names are expected to match whatever
  // their case; the two links to one master are kept as one link with two field pairs.
  const rtm::RenderData data({{"plOrders", orders}, {"plLines", lines}},
                             {{"PLLINES", "OrderId", "plOrders", "Id"}, {"plLines", "Nr", "plOrders", "Id"}});
  ASSERT_EQ(data.Pipelines().size(), 2u);
  EXPECT_EQ(data.Pipelines()[1].link.master, "plOrders");
  EXPECT_EQ(data.Pipelines()[1].link.fields.size(), 2u);
  EXPECT_EQ(data.Pipelines()[0].source->RecordCount(), 1);

  struct Case {
    const char* what;
    std::vector<DataOption> data;
    std::vector<LinkOption> links;
    std::string error;
  } cases[] = {
      {"a link to a set not named", {{"", orders}}, {{"plLines", "OrderId", "plOrders", "Id"}},
       "--link plLines.OrderId: no --data=plLines=FILE names that set"},
      {"two masters", {{"plOrders", orders}, {"plLines", lines}},
       {{"plLines", "OrderId", "plOrders", "Id"}, {"plLines", "Nr", "plOther", "Id"}},
       "--link plLines: two masters, plOrders and plOther"},
      {"a missing file", {{"plOrders", dir / "none.json"}}, {},
       dir / "none.json" + std::string(": cannot open the file")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must throw from the constructor; reaching ADD_FAILURE means no error was raised.
    try {
      const rtm::RenderData bad(c.data, c.links);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), c.error);
    }
  }
}

}  // namespace
