// The records `rtm render` lays a template out with: `--data=FILE.json` (one
// record set that every pipeline reads) or `--data=PIPELINE=FILE.json` for
// each pipeline, and `--link=DETAIL.FIELD=MASTER.FIELD` for each pair of
// fields that ties a detail set to its master's current record.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/layout/json_record_source.h"
#include "engine/layout/record_sets.h"

namespace rtm {

struct DataOption {
  std::string pipeline;  // empty: every pipeline reads it
  std::string path;
};

// A `--data` value: PIPELINE=FILE when the text before the first '=' names a
// pipeline (letters, digits, '_' and '.') and the whole value is no file.
DataOption ParseDataOption(const std::string& value);

struct LinkOption {
  std::string detail, detailField, master, masterField;
};

// A `--link` value DETAIL.FIELD=MASTER.FIELD (the last dot of each side
// parts pipeline and field). False, with `error`, when it is not of that form.
bool ParseLinkOption(const std::string& value, LinkOption& link, std::string& error);

class RenderData {
 public:
  // Reads the files (throws engine::DataFileError) and ties the links to
  // their sets (throws std::invalid_argument for a link to a detail set that
  // --data did not name).
  RenderData(const std::vector<DataOption>& data, const std::vector<LinkOption>& links);
  RenderData(const RenderData&) = delete;  // the pipelines point into the sources
  RenderData& operator=(const RenderData&) = delete;

  const std::vector<engine::PipelineData>& Pipelines() const { return pipelines_; }

 private:
  std::deque<engine::JsonRecordSource> sources_;
  std::vector<engine::PipelineData> pipelines_;
};

}  // namespace rtm
