/*
 * Turns the `--data` and `--link` option text into record sources and pipeline bindings for a
 * render run. ParseDataOption and ParseLinkOption split each value. RenderData then loads each
 * data file into a source and ties each link's master and field pair to the detail pipeline it
 * names. The pipelines hold pointers into the sources, so the sources sit in a deque, whose
 * push_back leaves earlier elements where they are.
 */
#include "tools/render_data.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace rtm {
namespace {

// Empty text fails, and each character must be a letter, a digit, '_' or '.', so "orders.v2"
// passes and "my-set" does not.
bool IsPipelineName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
  return true;
}

// "pipeline.field": the last dot parts them; both must be there.
bool SplitField(const std::string& s, std::string& pipeline, std::string& field) {
  // Splitting at the last dot makes "a.b.c" pipeline "a.b" and field "c"; a dot at either end, or
  // no dot, fails.
  const size_t dot = s.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
  pipeline = s.substr(0, dot);
  field = s.substr(dot + 1);
  return IsPipelineName(pipeline) && IsPipelineName(field);
}

}  // namespace

DataOption ParseDataOption(const std::string& value) {
  const size_t eq = value.find('=');
  std::error_code ec;
  // An existing file wins over the split: "a=b.json" stays one path when a file of that name
  // exists. An error from exists counts as no file.
  if (eq == std::string::npos || !IsPipelineName(value.substr(0, eq)) ||
      std::filesystem::exists(value, ec))
    return {std::string(), value};
  return {value.substr(0, eq), value.substr(eq + 1)};
}

bool ParseLinkOption(const std::string& value, LinkOption& link, std::string& error) {
  const size_t eq = value.find('=');
  if (eq == std::string::npos ||
      !SplitField(value.substr(0, eq), link.detail, link.detailField) ||
      !SplitField(value.substr(eq + 1), link.master, link.masterField)) {
    error = "--link takes DETAIL.FIELD=MASTER.FIELD, not '" + value + "'";
    return false;
  }
  return true;
}

RenderData::RenderData(const std::vector<DataOption>& data, const std::vector<LinkOption>& links) {
  for (const DataOption& d : data) {
    sources_.push_back(engine::JsonRecordSource::FromFile(d.path));
    pipelines_.push_back({d.pipeline, &sources_.back(), {}});
  }
  for (const LinkOption& l : links) {
    engine::PipelineData* detail = nullptr;
    for (engine::PipelineData& p : pipelines_)
      if (!p.pipeline.empty() && engine::SamePipeline(p.pipeline, l.detail)) detail = &p;
    if (!detail)
      throw std::invalid_argument("--link " + l.detail + "." + l.detailField +
                                  ": no --data=" + l.detail + "=FILE names that set");
    // Several links to one detail each add a field pair, but they must all name the same master.
    if (!detail->link.master.empty() && !engine::SamePipeline(detail->link.master, l.master))
      throw std::invalid_argument("--link " + l.detail + ": two masters, " + detail->link.master +
                                  " and " + l.master);
    detail->link.master = l.master;
    detail->link.fields.emplace_back(l.masterField, l.detailField);
  }
}

}  // namespace rtm
