// One event handler of ten statements run over and over, as the layout runs
// a handler on every record: the time of a run and of each statement.
#include <benchmark/benchmark.h>

#include "engine/layout/script_interpreter.h"
#include "engine/model/script_parser.h"

namespace {

using engine::script::Value;

class RowHost : public engine::script::Host {
 public:
  Value Field(const std::string&, const Value& field, int) override {
    if (field.text == "AMOUNT") return Value::Real(1234.5 + row_);
    if (field.text == "COUNT") return Value::Integer(row_ % 7);
    return Value::Text("Novák");
  }
  Value Property(const std::string&, const std::string&, int) override { return Value::Real(10); }
  void SetProperty(const std::string&, const std::string&, const Value& v, int) override {
    visible_ = v.integer != 0;
  }
  int row_ = 0;
  bool visible_ = true;
};

constexpr const char* kHandler = R"(procedure Net1OnCalc(var Value: Variant);
var
  amount: Double;
  n: Integer;
begin
  amount := Payroll['AMOUNT'];
  n := Payroll['COUNT'];
  if n > 3 then
    amount := amount * 1.21
  else
    amount := amount - n;
  Value := Value + amount;
  Label1.Visible := amount > 1500;
  if Payroll['NAME'] = '' then Value := 0;
  n := n + Total.Value;
end;
)";

void BM_TenStatementHandler(benchmark::State& state) {
  const engine::script::Procedure p = engine::script::ParseProcedure(kHandler);
  RowHost host;
  engine::script::RunContext ctx;
  Value value = Value::Real(0);
  for (auto _ : state) {
    ++host.row_;
    engine::script::RunProcedure(p, value, host, ctx);
    benchmark::DoNotOptimize(value);
  }
  // Of the ten statements eight run: one branch of the first 'if', and
  // the second 'if' finds a name.
  const double statements = 8;
  state.counters["ns_per_statement"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * statements,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenStatementHandler);

void BM_ParseHandler(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::script::ParseProcedure(kHandler));
}
BENCHMARK(BM_ParseHandler);

}  // namespace

BENCHMARK_MAIN();
