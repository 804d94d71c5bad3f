// The report model as JSON, for tools and tests: every field of the model
// under its model name; pictures by their size, not their bytes.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/model/report_model.h"

namespace rtm {

nlohmann::ordered_json ReportToJson(const engine::Report& report);
nlohmann::ordered_json NotesToJson(const std::vector<engine::Note>& notes);

const char* BandKindName(engine::BandKind kind);
const char* ComponentKindName(engine::ComponentKind kind);

}  // namespace rtm
