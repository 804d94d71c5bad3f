// The parsed form of one event handler: a procedure with its parameter and
// local variables (numbered slots), statements and expressions. Names that
// are neither locals nor parameters stay names: a component's property
// (`Label1.Visible`), a pipeline's field (`Customer['NAME']`) or a function
// (`IntToStr(n)`, `Now`); the run resolves them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::script {

enum class Op {
  kAdd, kSub, kMul, kDivide, kIntDiv, kMod, kAnd, kOr, kXor, kShl, kShr,
  kEq, kNe, kLt, kGt, kLe, kGe,
  kNeg, kNot,
};

// The declared type of a local variable; assignments convert to it.
enum class VarType { kVariant, kText, kInteger, kReal, kBoolean, kDateTime };

struct Literal {
  enum class Kind { kBoolean, kInteger, kReal, kText } kind = Kind::kInteger;
  int64_t integer = 0;  // kBoolean: 0 or 1
  double real = 0;
  std::string text;
};

struct Expr {
  enum class Kind {
    kLiteral,
    kLocal,     // slot
    kField,     // name[args[0]]: a pipeline's field
    kProperty,  // name.member: a component's property (member may be dotted, "Font.Color")
    kCall,      // name(args): a function; name alone when it has no arguments
    kUnary,     // op args[0]
    kBinary,    // args[0] op args[1]
  };
  Kind kind = Kind::kLiteral;
  int line = 0;
  Op op = Op::kAdd;
  Literal literal;
  int slot = -1;
  std::string name, member;
  std::string key;  // kCall: the name in lower case, for finding the function
  std::vector<std::unique_ptr<Expr>> args;
};

struct Stmt;

struct CaseArm {
  std::vector<std::pair<std::unique_ptr<Expr>, std::unique_ptr<Expr>>> labels;  // low, high (or null)
  std::unique_ptr<Stmt> body;
};

struct Stmt {
  enum class Kind {
    kEmpty,
    kBlock,     // body
    kAssign,    // target := value (target: kLocal or kProperty)
    kCall,      // value: a kCall expression run for its effect (Inc(i))
    kIf,        // cond, then, otherwise (may be null)
    kCase,      // value, arms, otherwise (may be null)
    kFor,       // target (kLocal), from, to, downto, loop
    kWhile,     // cond, loop
    kRepeat,    // body, cond
    kBreak,
    kContinue,
    kExit,
  };
  Kind kind = Kind::kEmpty;
  int line = 0;
  std::unique_ptr<Expr> target, value, cond, from, to;
  bool downto = false;
  std::vector<std::unique_ptr<Stmt>> body;
  std::unique_ptr<Stmt> then, otherwise, loop;
  std::vector<CaseArm> arms;
};

struct Local {
  std::string name;
  VarType type = VarType::kVariant;
};

struct Procedure {
  std::string name;
  int line = 1;
  bool hasParameter = false;  // slot 0 is the parameter (Value, Text)
  std::vector<Local> locals;  // the parameter first, then the declared variables
  std::unique_ptr<Stmt> body;
  int statements = 0;         // how many statements the body holds
};

}  // namespace engine::script
