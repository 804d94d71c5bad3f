/*
 * Executes a parsed Procedure by walking its statement and expression trees directly. RunProcedure
 * builds a fresh Machine for each run, so locals start at their type's zero value and the step
 * budget starts full. An optional parameter sits in local slot 0: it is converted to its declared
 * type on entry and handed back on return. Statements return a Flow, so break, continue and exit
 * travel up through blocks and ifs to the loop or procedure that takes them. Field reads and
 * property reads and writes go through the Host, and calls go to Inc/Dec or the function table.
 */
#include "engine/layout/script_interpreter.h"

#include <vector>

namespace engine::script {
namespace {

// How a statement ended. kNormal goes on to the next statement. The others travel up until a loop
// (break, continue) or the procedure (exit) takes them.
enum class Flow { kNormal, kBreak, kContinue, kExit };

class Machine {
 public:
  Machine(const Procedure& p, Host& host, const RunContext& ctx)
      : p_(p), host_(host), ctx_(ctx), rules_(ctx.call.rules), steps_(ctx.stepBudget) {
    locals_.resize(p.locals.size());
    // A variable read before any assignment is 0, '', false or date 0, and a Variant local starts
    // empty.
    for (size_t i = 0; i < locals_.size(); ++i) locals_[i] = Initial(p.locals[i].type);
  }

  void Run(Value& parameter) {
    // The body's Flow is dropped, so exit simply ends the run. Whatever the body left in slot 0 is
    // moved back to the caller, which is how a handler hands its result out.
    if (p_.hasParameter) locals_[0] = ToType(parameter, p_.locals[0].type, rules_, p_.line);
    if (p_.body) Exec(*p_.body);
    if (p_.hasParameter) parameter = std::move(locals_[0]);
  }

 private:
  static Value Initial(VarType type) {
    switch (type) {
      case VarType::kText: return Value::Text({});
      case VarType::kInteger: return Value::Integer(0);
      case VarType::kReal: return Value::Real(0);
      case VarType::kBoolean: return Value::Boolean(false);
      case VarType::kDateTime: return Value::Date(0);
      default: return Value();
    }
  }

  void Step(int line) {
    // Each executed statement and each further loop pass costs one step. When the budget for the
    // run goes below zero, the run stops with StepBudgetSpent.
    if (--steps_ < 0)
      throw StepBudgetSpent(line, "stopped after " + std::to_string(ctx_.stepBudget) +
                                  " steps: a loop that does not end?");
  }

  void Store(int slot, Value v, int line) {
    const VarType type = p_.locals[static_cast<size_t>(slot)].type;
    // Variant locals keep any value; a typed local converts what it is given to its declared type.
    locals_[static_cast<size_t>(slot)] =
        type == VarType::kVariant ? std::move(v) : ToType(v, type, rules_, line);
  }

  Flow ExecList(const std::vector<std::unique_ptr<Stmt>>& list) {
    for (const auto& s : list) {
      const Flow f = Exec(*s);
      // Any flow other than kNormal ends the list at once, so continue skips the rest of a loop
      // body.
      if (f != Flow::kNormal) return f;
    }
    return Flow::kNormal;
  }

  Flow Exec(const Stmt& s) {
    Step(s.line);
    switch (s.kind) {
      case Stmt::Kind::kEmpty: return Flow::kNormal;
      case Stmt::Kind::kBlock: return ExecList(s.body);
      case Stmt::Kind::kAssign: {
        Value v = Eval(*s.value);
        const Expr& t = *s.target;
        // A local target is stored in its slot; any other target is a property write on the host.
        if (t.kind == Expr::Kind::kLocal)
          Store(t.slot, std::move(v), s.line);
        else
          host_.SetProperty(t.name, t.member, v, s.line);
        return Flow::kNormal;
      }
      case Stmt::Kind::kCall: Call(*s.value, true); return Flow::kNormal;
      case Stmt::Kind::kIf:
        // The branch's Flow is returned, so a break inside an if still reaches its loop.
        if (ToBoolean(Eval(*s.cond), s.line)) return Exec(*s.then);
        return s.otherwise ? Exec(*s.otherwise) : Flow::kNormal;
      case Stmt::Kind::kCase: {
        const Value v = Eval(*s.value);
        // Arms and labels are tried in order and evaluated only when reached, and only the first
        // hit runs. A range label matches inclusively, so the value 5 hits 1..9.
        for (const CaseArm& arm : s.arms)
          for (const auto& [low, high] : arm.labels) {
            const Value lo = Eval(*low);
            const bool hit = high ? Compare(v, lo, rules_, s.line) >= 0 &&
                                        Compare(v, Eval(*high), rules_, s.line) <= 0
                                  : Compare(v, lo, rules_, s.line) == 0;
            if (hit) return Exec(*arm.body);
          }
        return s.otherwise ? Exec(*s.otherwise) : Flow::kNormal;
      }
      case Stmt::Kind::kFor: {
        const int slot = s.target->slot;
        // Bounds are evaluated once, before the first pass. When from is already past to, the body
        // never runs.
        const int64_t from = ToInteger(Eval(*s.from), rules_, s.line);
        const int64_t to = ToInteger(Eval(*s.to), rules_, s.line);
        for (int64_t i = from; s.downto ? i >= to : i <= to;) {
          // The loop variable is stored fresh on each pass, so writes to it in the body do not
          // change the count. After the loop it keeps the last value stored, for example 3 for 1
          // to 3.
          Store(slot, Value::Integer(i), s.line);
          const Flow f = Exec(*s.loop);
          if (f == Flow::kBreak) break;
          if (f == Flow::kExit) return f;
          // Stopping at the end of the int64 range keeps the counter from overflowing when the
          // bound is INT64_MAX or INT64_MIN.
          if (i == (s.downto ? INT64_MIN : INT64_MAX)) break;
          i += s.downto ? -1 : 1;
          Step(s.line);
        }
        return Flow::kNormal;
      }
      case Stmt::Kind::kWhile:
        while (ToBoolean(Eval(*s.cond), s.line)) {
          const Flow f = Exec(*s.loop);
          if (f == Flow::kBreak) break;
          if (f == Flow::kExit) return f;
          Step(s.line);
        }
        return Flow::kNormal;
      case Stmt::Kind::kRepeat:
        for (;;) {
          const Flow f = ExecList(s.body);
          if (f == Flow::kBreak) break;
          if (f == Flow::kExit) return f;
          // The body always runs at least once, and the loop ends when the condition becomes true.
          if (ToBoolean(Eval(*s.cond), s.line)) break;
          Step(s.line);
        }
        return Flow::kNormal;
      case Stmt::Kind::kBreak: return Flow::kBreak;
      case Stmt::Kind::kContinue: return Flow::kContinue;
      case Stmt::Kind::kExit: return Flow::kExit;
    }
    return Flow::kNormal;
  }

  Value Eval(const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::kLiteral:
        switch (e.literal.kind) {
          case Literal::Kind::kBoolean: return Value::Boolean(e.literal.integer != 0);
          case Literal::Kind::kInteger: return Value::Integer(e.literal.integer);
          case Literal::Kind::kReal: return Value::Real(e.literal.real);
          case Literal::Kind::kText: return Value::Text(e.literal.text);
        }
        return Value();
      case Expr::Kind::kLocal: return locals_[static_cast<size_t>(e.slot)];
      case Expr::Kind::kField: return host_.Field(e.name, Eval(*e.args[0]), e.line);
      case Expr::Kind::kProperty: return host_.Property(e.name, e.member, e.line);
      case Expr::Kind::kCall: return Call(e, false);
      case Expr::Kind::kUnary: return ApplyUnary(e.op, Eval(*e.args[0]), rules_, e.line);
      case Expr::Kind::kBinary: {
        Value a = Eval(*e.args[0]);
        // Boolean 'and' and 'or' stop as soon as the left side decides.
        if (a.type == Value::Type::kBoolean) {
          if (e.op == Op::kAnd && !a.integer) return a;
          if (e.op == Op::kOr && a.integer) return a;
        }
        // Reached for non-Boolean left sides and for Booleans that do not decide; both sides are
        // then evaluated.
        return Apply(e.op, a, Eval(*e.args[1]), rules_, e.line);
      }
    }
    return Value();
  }

  // Inc and Dec change their variable; every other call is a function.
  Value Call(const Expr& e, bool statement) {
    // The name is compared in lower case, the form FindFunction also expects.
    if (e.key == "inc" || e.key == "dec") {
      if (!statement) throw ScriptError(e.line, e.name + " is a procedure, not a value");
      // Only a local can be changed, and the amount defaults to 1. The result goes through Store,
      // so it takes the local's type.
      if (e.args.empty() || e.args.size() > 2 || e.args[0]->kind != Expr::Kind::kLocal)
        throw ScriptError(e.line, e.name + " takes a variable and an optional amount");
      const int slot = e.args[0]->slot;
      const Value by = e.args.size() > 1 ? Eval(*e.args[1]) : Value::Integer(1);
      Store(slot, Apply(e.key == "inc" ? Op::kAdd : Op::kSub, locals_[static_cast<size_t>(slot)],
                        by, rules_, e.line),
            e.line);
      return Value();
    }
    const Function* f = FindFunction(e.key);
    if (!f) throw ScriptError(e.line, "unknown identifier " + e.name);
    const int n = static_cast<int>(e.args.size());
    if (n < f->minArgs || n > f->maxArgs) {
      // The message names the allowed counts, so Copy with one argument reports 'Copy takes 2 or 3
      // arguments'.
      std::string count = std::to_string(f->minArgs);
      if (f->maxArgs != f->minArgs) count += " or " + std::to_string(f->maxArgs);
      throw ScriptError(e.line, std::string(f->name) + " takes " + count +
                                    (f->maxArgs == 1 ? " argument" : " arguments"));
    }
    std::vector<Value> args;
    args.reserve(e.args.size());
    // Arguments are evaluated left to right before the function runs.
    for (const auto& a : e.args) args.push_back(Eval(*a));
    return f->call(args, ctx_.call, e.line);
  }

  const Procedure& p_;
  Host& host_;
  const RunContext& ctx_;
  const TextRules& rules_;
  int64_t steps_;
  std::vector<Value> locals_;
};

}  // namespace

void RunProcedure(const Procedure& p, Value& parameter, Host& host, const RunContext& ctx) {
  // Locals and the step budget never carry over from one run to the next.
  Machine(p, host, ctx).Run(parameter);
}

}  // namespace engine::script
