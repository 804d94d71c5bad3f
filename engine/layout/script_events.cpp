/*
 * Runs a report's script event handlers during layout and keeps what they change. At construction
 * the runner indexes each report and subreport once: component names, pipelines, and variables in
 * calculation order. Layout then calls StartReport, CalcRecord and ResetGroup to maintain variable
 * values in state_, calls BeforePrint and GetText while printing, and calls PageSnapshot for
 * page-level bands. Every handler runs through Run with a Host that answers reads of fields and
 * properties and collects writes in its pending state. Those writes are merged into the target
 * state only when the procedure finishes without an error.
 */
#include "engine/layout/script_events.h"

#include <algorithm>
#include <cmath>

#include "engine/layout/display_format.h"
#include "platform/ascii.h"

namespace engine {
namespace {

using script::ScriptError;
using SValue = script::Value;

// µm in one of the report's units: handlers write Top and Left in them.
double UmPerUnit(Units u) {
  switch (u) {
    case Units::kInches: return 25400;
    case Units::kMillimeters: return 1000;
    case Units::kScreenPixels: return 25400.0 / 96;
    case Units::kPrinterPixels: return 25400.0 / 600;
    case Units::kMMThousandths: return 1;
  }
  return 1;
}

bool IsNumericType(const std::string& t) {
  static const char* const kNumeric[] = {"dtInteger", "dtLongint", "dtSingle", "dtDouble",
                                         "dtExtended", "dtCurrency"};
  for (const char* n : kNumeric)
    if (platform::SameAscii(t, n)) return true;
  return false;
}

bool IsWholeType(const std::string& t) { return platform::SameAscii(t, "dtInteger") || platform::SameAscii(t, "dtLongint"); }

bool IsDateType(const std::string& t) {
  return platform::SameAscii(t, "dtDate") || platform::SameAscii(t, "dtTime") || platform::SameAscii(t, "dtDateTime");
}

// The pipeline's name as handlers write it: no module prefix, no "pp".
std::string PipelineKey(std::string_view name) {
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
  if (platform::StartsWithAscii(name, "pp")) name = name.substr(2);
  return platform::LowerAscii(name);
}

}  // namespace

// byName holds both the lower-case UserName and the pipeline key of Name. emplace keeps the first
// component inserted for a duplicate key.
struct EventRunner::ReportInfo {
  std::unordered_map<std::string, const Component*> byName;  // lower-case UserName
  std::vector<const Component*> variables;                  // band by band, in calc order
  double umPerUnit = 1;
};

// Reads look in pending first, so a handler sees its own writes before they are merged by Run.
class EventRunner::Host : public script::Host {
 public:
  Host(EventRunner& runner, const ReportInfo& info, const DataContext& data, HandlerState& target,
       const HandlerState* fallback)
      : r_(runner), info_(info), data_(data), target_(target), fallback_(fallback) {}

  HandlerState pending;

  // The pipeline is looked up by name as written, and then with a "pp" prefix.
  SValue Field(const std::string& pipeline, const SValue& field, int line) override {
    const RecordSets& sets = r_.sets_;
    const bool named = r_.pipelines_.count(PipelineKey(pipeline)) > 0;
    int set = sets.Find(pipeline);
    if (set < 0) set = sets.Find("pp" + pipeline);
    // One set for every pipeline answers any name: the template's own names decide.
    if (set >= 0 && !sets.Named() && !named && !r_.pipelines_.empty()) set = -1;
    if (set < 0) {
      // A pipeline that the template names but that has no record set reads as empty.
      if (named) return SValue();  // the template's pipeline, with no records given
      throw ScriptError(line, "unknown identifier " + pipeline);
    }
    const RecordSet& records = sets[set];
    const std::string name = ToText(field, r_.context_.call.rules);
    const int index = FieldIndex(records.fields, name);
    if (index < 0) {
      // A set with no declared fields reads every field as empty instead of raising an error.
      if (records.fields.empty()) return SValue();
      throw ScriptError(line, "the data has no field " + name);
    }
    // With no current row for the set, the field reads as empty.
    const Row* row = data_.rows && static_cast<size_t>(set) < data_.rows->size()
                         ? (*data_.rows)[static_cast<size_t>(set)]
                         : nullptr;
    return row ? script::FromField((*row)[static_cast<size_t>(index)]) : SValue();
  }

  SValue Property(const std::string& component, const std::string& property, int line) override {
    const Component& c = Find(component, line);
    const ComponentOverride* o = Override(c);
    // Lengths come from an override if one exists, otherwise from the design, and are given in
    // report units. Example: a Top of 25400 µm in an inches report reads as 1.0.
    auto length = [&](const std::optional<int32_t> ComponentOverride::*field, int32_t design) {
      const int32_t um = o && (o->*field) ? *(o->*field) : design;
      return SValue::Real(um / info_.umPerUnit);
    };
    if (platform::SameAscii(property, "Visible")) return SValue::Boolean(o && o->visible ? *o->visible : c.visible);
    if (platform::SameAscii(property, "Left")) return length(&ComponentOverride::left, c.left);
    if (platform::SameAscii(property, "Top")) return length(&ComponentOverride::top, c.top);
    if (platform::SameAscii(property, "Width")) return length(&ComponentOverride::width, c.width);
    if (platform::SameAscii(property, "Height")) return length(&ComponentOverride::height, c.height);
    if (platform::SameAscii(property, "Caption") && c.kind == ComponentKind::kLabel)
      return SValue::Text(o && o->caption ? *o->caption : c.caption);
    if (platform::SameAscii(property, "Value")) {
      if (c.kind == ComponentKind::kVariable) return Variable(c);
      if (c.kind == ComponentKind::kDBCalc) {
        const std::optional<double> v = data_.calc ? data_.calc(c) : std::nullopt;
        return v ? SValue::Real(*v) : SValue();
      }
    }
    throw ScriptError(line, component + "." + property + " cannot be read by a handler");
  }

  void SetProperty(const std::string& component, const std::string& property, const SValue& v,
                   int line) override {
    const Component& c = Find(component, line);
    const script::TextRules& rules = r_.context_.call.rules;
    auto length = [&]() {
      // A result that is not a number fails the fabs test as well, so it raises the same error as
      // a length beyond ±10 m.
      const double um = std::round(script::ToReal(v, rules, line) * info_.umPerUnit);
      if (!(std::fabs(um) <= 10'000'000)) throw ScriptError(line, "a length beyond 10 m");
      return static_cast<int32_t>(um);
    };
    // The write lands in pending. If the handler later fails, Run drops it together with
    // everything else the handler wrote.
    ComponentOverride& o = pending.overrides[&c];
    if (platform::SameAscii(property, "Visible")) o.visible = script::ToBoolean(v, line);
    else if (platform::SameAscii(property, "Left")) o.left = length();
    else if (platform::SameAscii(property, "Top")) o.top = length();
    else if (platform::SameAscii(property, "Width")) o.width = length();
    else if (platform::SameAscii(property, "Height")) o.height = length();
    else if (platform::SameAscii(property, "Caption") && c.kind == ComponentKind::kLabel)
      o.caption = ToText(v, rules);
    else if (platform::SameAscii(property, "Value") && c.kind == ComponentKind::kVariable)
      pending.variables[&c] = r_.Typed(c, v, line);
    else
      throw ScriptError(line, component + "." + property + " cannot be set by a handler");
  }

 private:
  const Component& Find(const std::string& name, int line) const {
    const auto it = info_.byName.find(platform::LowerAscii(name));
    if (it == info_.byName.end()) throw ScriptError(line, "unknown identifier " + name);
    return *it->second;
  }

  // Overrides are read from pending and then from the target. Unlike variables, they are not read
  // from the fallback.
  const ComponentOverride* Override(const Component& c) const {
    if (const ComponentOverride* o = pending.OverrideOf(c)) return o;
    return target_.OverrideOf(c);
  }

  // The lookup order is the handler's own writes, then the target state, then the fallback, then
  // the type's initial value.
  SValue Variable(const Component& c) const {
    for (const HandlerState* s : {&pending, static_cast<const HandlerState*>(&target_), fallback_}) {
      if (!s) continue;
      const auto it = s->variables.find(&c);
      if (it != s->variables.end()) return it->second;
    }
    return r_.Initial(c);
  }

  EventRunner& r_;
  const ReportInfo& info_;
  const DataContext& data_;
  HandlerState& target_;
  const HandlerState* fallback_;
};

// The components of header, footer, column and page style bands are the roots whose state
// PageSnapshot copies.
EventRunner::EventRunner(const Report& root, const RecordSets& sets, const LayoutOptions& options,
                         NoteSink& notes)
    : sets_(sets), options_(options), notes_(notes) {
  context_.call.rules.decimal = options.separators.decimal;
  context_.call.separators = options.separators;
  context_.call.now = options.printDateTime;
  Index(root);
  for (size_t b = 0; b < root.bands.size(); ++b) {
    const BandKind k = root.bands[b].kind;
    if (k == BandKind::kHeader || k == BandKind::kFooter || k == BandKind::kColumnHeader ||
        k == BandKind::kColumnFooter || k == BandKind::kPageStyle)
      for (const Component& c : root.bands[b].components) pageComponents_.push_back(&c);
  }
}

EventRunner::~EventRunner() = default;

// Each band's variables are appended and then stably sorted by calcOrder. The result is band by
// band, and within a band ties keep tree order.
void EventRunner::Index(const Report& r) {
  auto info = std::make_unique<ReportInfo>();
  info->umPerUnit = UmPerUnit(r.units);
  if (!r.dataPipelineName.empty()) pipelines_.insert(PipelineKey(r.dataPipelineName));
  for (const Band& b : r.bands) {
    const size_t first = info->variables.size();
    IndexComponents(b.components, *info, r, false);
    std::stable_sort(info->variables.begin() + static_cast<std::ptrdiff_t>(first), info->variables.end(),
                     [](const Component* a, const Component* b) { return a->calcOrder < b->calcOrder; });
  }
  reports_[&r] = std::move(info);
}

void EventRunner::IndexComponents(const std::vector<Component>& list, ReportInfo& info, const Report& r,
                                  bool pageBand) {
  for (const Component& c : list) {
    reportOf_[&c] = &r;
    // Duplicates keep the first component, because emplace does not overwrite.
    if (!c.userName.empty()) info.byName.emplace(platform::LowerAscii(c.userName), &c);
    if (!c.name.empty()) info.byName.emplace(PipelineKey(c.name), &c);
    if (!c.dataPipeline.empty()) pipelines_.insert(PipelineKey(c.dataPipeline));
    if (c.kind == ComponentKind::kVariable) info.variables.push_back(&c);
    // active_ becomes true if any component in any report has a handler.
    active_ |= c.handlers.Any();
    IndexComponents(c.children, info, r, pageBand);
    // A subreport gets its own ReportInfo, and its components map to it in reportOf_.
    if (c.subReport) Index(*c.subReport);
  }
}

SValue EventRunner::Initial(const Component& v) const {
  // The whole types are tested first because IsNumericType also matches dtInteger and dtLongint.
  if (IsWholeType(v.dataType)) return SValue::Integer(0);
  if (IsNumericType(v.dataType)) return SValue::Real(0);
  if (platform::SameAscii(v.dataType, "dtBoolean")) return SValue::Boolean(false);
  if (IsDateType(v.dataType)) return SValue();
  return SValue::Text({});
}

// Converts to the variable's declared type, with the same type order as Initial. An empty date
// value stays empty.
SValue EventRunner::Typed(const Component& v, const SValue& value, int line) const {
  const script::TextRules& rules = context_.call.rules;
  if (IsWholeType(v.dataType)) return SValue::Integer(script::ToInteger(value, rules, line));
  if (IsNumericType(v.dataType)) return SValue::Real(script::ToReal(value, rules, line));
  if (platform::SameAscii(v.dataType, "dtBoolean")) return SValue::Boolean(script::ToBoolean(value, line));
  if (IsDateType(v.dataType))
    return value.type == SValue::Type::kEmpty ? value : script::ToType(value, script::VarType::kDateTime, rules, line);
  return SValue::Text(ToText(value, rules));
}

// Every variable of the report returns to its initial value. The note goes only to variables with
// OnCalc whose reset type is one this runner does not handle.
void EventRunner::StartReport(const Report& report) {
  const auto it = reports_.find(&report);
  if (it == reports_.end()) return;
  for (const Component* v : it->second->variables) {
    state_.variables[v] = Initial(*v);
    if (v->handlers.onCalc && !platform::SameAscii(v->resetType, "veReportStart") &&
        !platform::SameAscii(v->resetType, "veGroupEnd") && !platform::SameAscii(v->resetType, "veGroupStart"))
      notes_.Add(*v, "ResetType " + v->resetType + " is not followed: the value runs on to the report's end");
  }
  // Bumping version_ makes PageSnapshot build a fresh copy.
  ++version_;
}

void EventRunner::CalcRecord(const Report& report, const DataContext& data) {
  const auto it = reports_.find(&report);
  if (it == reports_.end()) return;
  // What the last record's handlers changed of this report's components is gone.
  for (auto o = state_.overrides.begin(); o != state_.overrides.end();)
    o = reportOf_[o->first] == &report ? state_.overrides.erase(o) : std::next(o);
  for (const Component* v : it->second->variables) {
    if (!v->handlers.onCalc) continue;
    auto slot = state_.variables.find(v);
    // The handler starts from the stored value, or from the type's initial value the first time.
    SValue value = slot != state_.variables.end() ? slot->second : Initial(*v);
    if (!Run(*v, *v->handlers.onCalc, value, data, state_)) continue;
    try {
      state_.variables[v] = Typed(*v, value, v->handlers.onCalc->procedure.line);
    } catch (const ScriptError& e) {
      // If the result cannot be converted, the variable keeps its previous value.
      Fail(*v, *v->handlers.onCalc, e, "; printed as if it had not run");
    }
  }
  ++version_;
}

void EventRunner::ResetGroup(const Report& report, const std::string& groupName, bool atEnd) {
  const auto it = reports_.find(&report);
  if (it == reports_.end()) return;
  // Only variables whose reset type and group both match are reset. version_ moves only if at
  // least one is reset.
  const char* type = atEnd ? "veGroupEnd" : "veGroupStart";
  for (const Component* v : it->second->variables)
    if (platform::SameAscii(v->resetType, type) && platform::SameAscii(v->resetGroup, groupName)) {
      state_.variables[v] = Initial(*v);
      ++version_;
    }
}

// The snapshot is reused until some call bumps version_. It copies the variables and overrides of
// the page components and of all their descendants.
std::shared_ptr<const HandlerState> EventRunner::PageSnapshot() {
  if (version_ == snapshotVersion_ && snapshot_) return snapshot_;
  auto s = std::make_shared<HandlerState>();
  std::vector<const Component*> stack(pageComponents_.begin(), pageComponents_.end());
  while (!stack.empty()) {
    const Component* c = stack.back();
    stack.pop_back();
    if (const auto v = state_.variables.find(c); v != state_.variables.end()) s->variables.insert(*v);
    if (const ComponentOverride* o = state_.OverrideOf(*c)) s->overrides[c] = *o;
    for (const Component& child : c->children) stack.push_back(&child);
  }
  snapshot_ = std::move(s);
  snapshotVersion_ = version_;
  return snapshot_;
}

HandlerState EventRunner::BeforePrint(const std::vector<const Component*>& components,
                                      const DataContext& data) {
  HandlerState printed;
  // The record's overrides are the starting point, and OnPrint writes go into this copy, never
  // into state_.
  if (data.handlers) printed.overrides = data.handlers->overrides;
  // Pushing in reverse makes the pops follow list order, so handlers run depth first with parents
  // before children.
  std::vector<const Component*> stack(components.rbegin(), components.rend());
  while (!stack.empty()) {
    const Component* c = stack.back();
    stack.pop_back();
    if (c->handlers.onPrint) {
      SValue none;
      Run(*c, *c->handlers.onPrint, none, data, printed);
    }
    for (auto k = c->children.rbegin(); k != c->children.rend(); ++k) stack.push_back(&*k);
  }
  return printed;
}

void EventRunner::GetText(const Component& c, const DataContext& data, std::string& text) {
  if (!c.handlers.onGetText) return;
  HandlerState scratch;
  SValue v = SValue::Text(text);
  // The handler gets the text as its parameter and replaces it only on success. Its property
  // writes go into a scratch state and are thrown away.
  if (Run(c, *c.handlers.onGetText, v, data, scratch)) text = ToText(v, context_.call.rules);
}

// Returns nothing for variables without OnCalc. A numeric value that is zero returns empty text
// when blankWhenZero is set. Dates are formatted only when the value actually holds a date-time.
std::optional<std::string> EventRunner::VariableText(const Component& c, const HandlerState& state) const {
  if (!c.handlers.onCalc) return std::nullopt;
  const auto it = state.variables.find(&c);
  const SValue v = it != state.variables.end() ? it->second : Initial(c);
  if (IsNumericType(c.dataType)) {
    const double d = v.type == SValue::Type::kInteger ? static_cast<double>(v.integer) : v.real;
    if (c.blankWhenZero && d == 0) return std::string();
    return FormatNumber(d, c.displayFormat, options_.separators);
  }
  if (IsDateType(c.dataType) && v.type == SValue::Type::kDateTime)
    return FormatFieldValue(DateTime{v.real}, FieldKind::kDateTime, c.displayFormat, options_.separators);
  return ToText(v, context_.call.rules);
}

bool EventRunner::Run(const Component& c, const EventHandler& h, SValue& parameter,
                      const DataContext& data, HandlerState& state) {
  // A handler that has used up its step budget is skipped for the rest of the job.
  if (stopped_.count(&h)) return false;
  const auto report = reportOf_.find(&c);
  if (report == reportOf_.end()) return false;
  Host host(*this, *reports_.at(report->second), data, state, data.handlers);
  // The handler works on a copy, so a failed run leaves the caller's parameter untouched.
  SValue v = parameter;
  try {
    script::RunProcedure(h.procedure, v, host, context_);
  } catch (const script::StepBudgetSpent& e) {
    stopped_.insert(&h);
    Fail(c, h, e, "; not run again in this job");
    return false;
  } catch (const ScriptError& e) {
    Fail(c, h, e, "; printed as if it had not run");
    return false;
  }
  parameter = std::move(v);
  for (auto& [k, value] : host.pending.variables) state.variables[k] = std::move(value);
  // Only the fields the handler set are copied, so earlier overrides of the same component in the
  // state stay in place.
  for (auto& [k, o] : host.pending.overrides) {
    ComponentOverride& to = state.overrides[k];
    if (o.visible) to.visible = o.visible;
    if (o.left) to.left = o.left;
    if (o.top) to.top = o.top;
    if (o.width) to.width = o.width;
    if (o.height) to.height = o.height;
    if (o.caption) to.caption = std::move(o.caption);
  }
  return true;
}

void EventRunner::Fail(const Component& c, const EventHandler& h, const ScriptError& e,
                       const char* outcome) {
  // Once per handler: the same fault on every record says nothing new.
  if (!noted_.insert(&h).second) return;
  notes_.Add(c, "handler " + h.name + ", line " + std::to_string(e.line()) + ": " + e.what() + outcome);
}

}  // namespace engine
