// Runs one parsed handler. Locals live in the run; names outside it go to
// the host (the components and pipelines of the handler's report). Every
// statement and loop turn costs a step; a run that spends its budget stops
// with a ScriptError, so a loop that does not end cannot hang a print job.
#pragma once

#include <cstdint>
#include <string>

#include "engine/layout/script_functions.h"
#include "engine/model/script_tree.h"
#include "engine/layout/script_value.h"

namespace engine::script {

class Host {
 public:
  virtual ~Host() = default;
  // Pipeline['FIELD']; throws ScriptError for an unknown pipeline or field.
  virtual Value Field(const std::string& pipeline, const Value& field, int line) = 0;
  // Component.Property read and written; throw ScriptError for an unknown
  // component or a property the engine does not know or cannot write.
  virtual Value Property(const std::string& component, const std::string& property, int line) = 0;
  virtual void SetProperty(const std::string& component, const std::string& property,
                           const Value& value, int line) = 0;
};

constexpr int64_t kDefaultStepBudget = 100000;

// The run spent its step budget: the same handler would spend it again.
class StepBudgetSpent : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

struct RunContext {
  CallContext call;
  int64_t stepBudget = kDefaultStepBudget;
};

// Runs `p`; `parameter` is its Value or Text parameter, in and out (the
// parameter's declared type applies). Throws ScriptError: the line and what
// went wrong (an unknown name, a type mismatch, division by zero, the
// budget spent).
void RunProcedure(const Procedure& p, Value& parameter, Host& host, const RunContext& ctx);

}  // namespace engine::script
