// The layout's side of the template's event handlers: OnCalc of every
// variable when a record is reached (its value kept from record to record
// until its reset), OnPrint of a band's components before they print,
// OnGetText of a text after its value is formatted. Handlers see their
// report's components by UserName and its pipelines by name (without the
// "pp" prefix, ignoring case). Their property writes hold for the record
// they ran for. A handler that fails is noted once with its name and line,
// and the component prints as if it had not run; one that spends its step
// budget is not run again in the job.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/layout/band_renderer.h"
#include "engine/layout/record_sets.h"
#include "engine/layout/script_interpreter.h"

namespace engine {

// What handlers changed of a component for the record being printed.
struct ComponentOverride {
  std::optional<bool> visible;
  std::optional<int32_t> left, top, width, height;  // µm
  std::optional<std::string> caption;
};

struct HandlerState {
  std::unordered_map<const Component*, script::Value> variables;
  std::unordered_map<const Component*, ComponentOverride> overrides;

  const ComponentOverride* OverrideOf(const Component& c) const {
    const auto it = overrides.find(&c);
    return it == overrides.end() ? nullptr : &it->second;
  }
};

class EventRunner {
 public:
  EventRunner(const Report& root, const RecordSets& sets, const LayoutOptions& options,
              NoteSink& notes);
  ~EventRunner();
  EventRunner(const EventRunner&) = delete;
  EventRunner& operator=(const EventRunner&) = delete;

  // Whether any component of the job has a handler.
  bool Active() const { return active_; }

  // A walk of `report` starts: its variables take their initial values.
  void StartReport(const Report& report);
  // A record is reached: OnCalc of the report's variables, band by band in calc order.
  void CalcRecord(const Report& report, const DataContext& data);
  // A group of the report breaks: variables reset at its end (or start) start again.
  void ResetGroup(const Report& report, const std::string& groupName, bool atEnd);

  const HandlerState& Current() const { return state_; }
  // The values and changes the page bands print with, shared while nothing changes.
  std::shared_ptr<const HandlerState> PageSnapshot();

  // OnPrint of the components (and those inside regions), over what
  // `data.handlers` holds: the changes to print this band with.
  HandlerState BeforePrint(const std::vector<const Component*>& components, const DataContext& data);
  // OnGetText: `text` in and out.
  void GetText(const Component& c, const DataContext& data, std::string& text);
  // A variable's printed value; nullopt when no handler computes it.
  std::optional<std::string> VariableText(const Component& c, const HandlerState& state) const;

 private:
  struct ReportInfo;
  class Host;

  void Index(const Report& r);
  void IndexComponents(const std::vector<Component>& list, ReportInfo& info, const Report& r, bool pageBand);
  // Runs the handler; true when it ran through (its writes applied to `state`).
  bool Run(const Component& c, const EventHandler& h, script::Value& parameter,
           const DataContext& data, HandlerState& state);
  script::Value Initial(const Component& variable) const;
  // A value as the variable's DataType holds it; throws ScriptError.
  script::Value Typed(const Component& variable, const script::Value& value, int line) const;
  void Fail(const Component& c, const EventHandler& h, const script::ScriptError& e, const char* outcome);

  const RecordSets& sets_;
  const LayoutOptions& options_;
  NoteSink& notes_;
  script::RunContext context_;
  bool active_ = false;
  std::unordered_map<const Report*, std::unique_ptr<ReportInfo>> reports_;
  std::unordered_map<const Component*, const Report*> reportOf_;
  std::vector<const Component*> pageComponents_;  // of the main report's page bands
  HandlerState state_;
  uint64_t version_ = 0, snapshotVersion_ = UINT64_MAX;
  std::shared_ptr<const HandlerState> snapshot_;
  std::set<std::string> pipelines_;  // as handlers name them, lower case
  std::set<const EventHandler*> noted_, stopped_;
};

}  // namespace engine
