// Event handler code of any shape: the bytes as a code module's stream, and
// as a handler's source parsed and run with a small step budget. An error
// or a result, never a crash, a hang or memory without bound.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/model/code_stream.h"
#include "engine/layout/script_interpreter.h"
#include "engine/model/script_parser.h"

namespace {

using engine::script::Value;

// Every pipeline has every field; every component every property.
class AnyHost : public engine::script::Host {
 public:
  Value Field(const std::string& pipeline, const Value& field, int) override {
    if (field.type == Value::Type::kText && field.text.size() % 2) return Value::Integer(7);
    return Value::Text(pipeline);
  }
  Value Property(const std::string&, const std::string& property, int) override {
    return property.size() % 2 ? Value::Boolean(true) : Value::Real(2.5);
  }
  void SetProperty(const std::string&, const std::string&, const Value&, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    engine::ReadCodeStream(bytes, 1250);
  } catch (const engine::CodeStreamError&) {
  }
  try {
    const engine::script::Procedure p = engine::script::ParseProcedure(bytes);
    AnyHost host;
    engine::script::RunContext ctx;
    ctx.stepBudget = 5000;
    Value v = Value::Text("start");
    engine::script::RunProcedure(p, v, host, ctx);
  } catch (const engine::script::ScriptError&) {
  }
  return 0;
}
