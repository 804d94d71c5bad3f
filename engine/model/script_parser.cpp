/*
 * Parses one handler into a Procedure tree by recursive descent over tokens produced up front. Run
 * reads the header, any var and const sections, and one begin…end statement, then hands over the
 * locals, a statement count and the body. Statement, Case and the statement-level Simple() build
 * Stmt nodes. Expression, Simple(level) and Factor build Expr nodes by Pascal precedence.
 * Designator resolves a name as a local slot, an inlined constant, a field, a property or a call.
 * The token cursor, the locals_ and consts_ lookup lists, the depth_ recursion guard, the loops_
 * count for Break and Continue, and the statement counter are shared by all of them. Names must be
 * declared before they are used.
 */
#include "engine/model/script_parser.h"

#include <algorithm>

#include "platform/ascii.h"

namespace engine::script {
namespace {

struct TypeName {
  const char* name;
  VarType type;
};

// Compared case-insensitively; several Pascal spellings fold into one VarType, and any name not
// listed is rejected by Type.
constexpr TypeName kTypes[] = {
    {"Variant", VarType::kVariant},     {"OleVariant", VarType::kVariant},
    {"String", VarType::kText},         {"AnsiString", VarType::kText},
    {"WideString", VarType::kText},     {"UnicodeString", VarType::kText},
    {"ShortString", VarType::kText},    {"Char", VarType::kText},
    {"WideChar", VarType::kText},       {"AnsiChar", VarType::kText},
    {"Integer", VarType::kInteger},     {"Longint", VarType::kInteger},
    {"Int64", VarType::kInteger},       {"Cardinal", VarType::kInteger},
    {"LongWord", VarType::kInteger},    {"Word", VarType::kInteger},
    {"Byte", VarType::kInteger},        {"SmallInt", VarType::kInteger},
    {"ShortInt", VarType::kInteger},    {"Double", VarType::kReal},
    {"Extended", VarType::kReal},       {"Single", VarType::kReal},
    {"Real", VarType::kReal},           {"Currency", VarType::kReal},
    {"Boolean", VarType::kBoolean},     {"TDateTime", VarType::kDateTime},
    {"TDate", VarType::kDateTime},      {"TTime", VarType::kDateTime},
};

// Deeper nesting than this is no handler a person wrote.
constexpr int kMaxNesting = 256;

class Parser {
 public:
  // Tokenize may already throw ScriptError here, before any parsing.
  explicit Parser(std::string_view source) : tokens_(Tokenize(source)) {}

  Procedure Run() {
    Procedure p;
    p.line = Peek().line;
    Expect(Tok::kProcedure, "'procedure'");
    p.name = ExpectIdent("the procedure's name");
    // A second name after one dot is kept joined, as "A.B".
    if (Accept(Tok::kDot)) p.name += "." + ExpectIdent("a name after '.'");
    if (Accept(Tok::kLParen)) {
      if (!Accept(Tok::kRParen)) {
        // A var or const marker on the parameter is accepted but not recorded.
        if (!Accept(Tok::kVar)) Accept(Tok::kConst);
        Local param;
        param.name = ExpectIdent("the parameter's name");
        // A comma or semicolon after the name would start a second parameter, which is refused.
        if (Peek().kind == Tok::kComma || Peek().kind == Tok::kSemicolon)
          throw ScriptError(Peek().line, "a handler takes one parameter at most");
        Expect(Tok::kColon, "':'");
        param.type = Type();
        Expect(Tok::kRParen, "')'");
        p.hasParameter = true;
        // Pushed before any declared variable, so the parameter always gets slot 0.
        locals_.push_back(std::move(param));
      }
    }
    Expect(Tok::kSemicolon, "';'");
    // var and const sections may repeat in any order; each sees only the names declared before it.
    for (;;) {
      if (Accept(Tok::kVar)) {
        Vars();
      } else if (Accept(Tok::kConst)) {
        Consts();
      } else if (Peek().kind == Tok::kProcedure || Peek().kind == Tok::kFunction) {
        throw ScriptError(Peek().line, "procedures inside a handler are not supported");
      } else {
        break;
      }
    }
    // Checked here because Statement would otherwise return an empty statement without consuming
    // anything.
    if (Peek().kind != Tok::kBegin) Fail("'begin'");
    p.body = Statement();
    Accept(Tok::kSemicolon);
    // Only the final kEnd token may follow the body and its optional semicolon.
    if (Peek().kind != Tok::kEnd)
      throw ScriptError(Peek().line, "text after the end of the procedure: " + Describe(Peek()));
    p.locals = std::move(locals_);
    p.statements = statements_;
    return p;
  }

 private:
  // Indices are clamped to the last token, always kEnd, so lookahead past the end keeps seeing
  // kEnd.
  const Token& Peek(size_t ahead = 0) const {
    return tokens_[std::min(at_ + ahead, tokens_.size() - 1)];
  }
  // Never moves past the kEnd token. The reference stays valid because tokens_ is not changed
  // after construction.
  const Token& Take() {
    const Token& t = Peek();
    if (at_ < tokens_.size() - 1) ++at_;
    return t;
  }
  bool Accept(Tok kind) {
    if (Peek().kind != kind) return false;
    Take();
    return true;
  }
  [[noreturn]] void Fail(const std::string& expected) const {
    // Gives messages such as "expected 'then', found 'x'".
    throw ScriptError(Peek().line, "expected " + expected + ", found " + Describe(Peek()));
  }
  void Expect(Tok kind, const char* what) {
    if (!Accept(kind)) Fail(what);
  }
  std::string ExpectIdent(const char* what) {
    if (Peek().kind != Tok::kIdent) Fail(what);
    return Take().text;
  }

  VarType Type() {
    const int line = Peek().line;
    const std::string name = ExpectIdent("a type name");
    for (const TypeName& t : kTypes)
      if (platform::SameAscii(name, t.name)) return t.type;
    throw ScriptError(line, "type " + name + " is not supported");
  }

  // The index returned is the local's slot, its position in locals_; -1 when absent. Comparison
  // ignores ASCII case.
  int FindLocal(std::string_view name) const {
    for (size_t i = 0; i < locals_.size(); ++i)
      if (platform::SameAscii(locals_[i].name, name)) return static_cast<int>(i);
    return -1;
  }

  // Only checks; the caller adds the name. Locals, including the parameter, and constants share
  // one namespace.
  void Declare(const std::string& name, int line) {
    if (FindLocal(name) >= 0 || FindConst(name)) throw ScriptError(line, name + " is declared twice");
  }

  // "a, b: Integer; c: String;" collects a and b before their type is known, then declares them.
  // The section ends at the first token that is not an identifier. In "a, a" the second a is
  // caught because the first was pushed just before.
  void Vars() {
    do {
      std::vector<std::pair<std::string, int>> names;
      do {
        const int line = Peek().line;
        names.emplace_back(ExpectIdent("a variable name"), line);
      } while (Accept(Tok::kComma));
      Expect(Tok::kColon, "':'");
      const VarType type = Type();
      Expect(Tok::kSemicolon, "';'");
      for (auto& [name, line] : names) {
        Declare(name, line);
        locals_.push_back({std::move(name), type});
      }
    } while (Peek().kind == Tok::kIdent);
  }

  // The value must parse to a literal. "N = 5" is stored directly, and "M = N" works because
  // Designator inlines N as a literal. "N = 2 + 3" is refused.
  void Consts() {
    do {
      const int line = Peek().line;
      std::string name = ExpectIdent("a constant name");
      Declare(name, line);
      Expect(Tok::kEq, "'='");
      std::unique_ptr<Expr> e = Expression();
      if (e->kind != Expr::Kind::kLiteral) {
        // A folded sign keeps a negative number a literal.
        if (e->kind == Expr::Kind::kUnary && e->op == Op::kNeg &&
            e->args[0]->kind == Expr::Kind::kLiteral) {
          // "N = -5" parses as Unary(Neg, 5) and is folded into the literal -5. A negated boolean
          // or text is still refused.
          Literal& l = e->args[0]->literal;
          if (l.kind == Literal::Kind::kInteger) l.integer = -l.integer;
          else if (l.kind == Literal::Kind::kReal) l.real = -l.real;
          else throw ScriptError(line, "the constant " + name + " is not a plain value");
          e = std::move(e->args[0]);
        } else {
          throw ScriptError(line, "the constant " + name + " is not a plain value");
        }
      }
      Expect(Tok::kSemicolon, "';'");
      // Stores a copy; every later use of the name gets its own copy of this literal in
      // Designator.
      consts_.emplace_back(std::move(name), e->literal);
    } while (Peek().kind == Tok::kIdent);
  }

  const Literal* FindConst(std::string_view name) const {
    for (const auto& [n, l] : consts_)
      if (platform::SameAscii(n, name)) return &l;
    return nullptr;
  }

  // Counts nesting for Statement, Expression, Simple(level) and Factor, bounding recursion by
  // kMaxNesting. The destructor undoes the count as the stack unwinds.
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxNesting) throw ScriptError(p_.Peek().line, "nested too deep");
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // Counts every statement except empty ones and blocks: "begin x := 1; if b then Exit end" counts
  // 3 (assign, if, Exit).
  std::unique_ptr<Stmt> Make(Stmt::Kind kind, int line) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->line = line;
    if (kind != Stmt::Kind::kEmpty && kind != Stmt::Kind::kBlock) ++statements_;
    return s;
  }

  // Statements up to (not including) one of the closing keywords.
  void StatementList(std::vector<std::unique_ptr<Stmt>>& out, Tok close1, Tok close2 = Tok::kEnd) {
    // A semicolon always leads to another Statement, so "begin a := 1; end" ends its body with an
    // empty statement. The failure message names close1 only.
    for (;;) {
      out.push_back(Statement());
      if (Accept(Tok::kSemicolon)) continue;
      if (Peek().kind == close1 || Peek().kind == close2) return;
      Token closing;
      closing.kind = close1;
      Fail("';' or " + Describe(closing));
    }
  }

  // A token that starts no statement gives kEmpty without being consumed, leaving the caller to
  // report it.
  std::unique_ptr<Stmt> Statement() {
    Depth depth(*this);
    const Token& t = Peek();
    const int line = t.line;
    switch (t.kind) {
      case Tok::kBegin: {
        Take();
        auto s = Make(Stmt::Kind::kBlock, line);
        // "begin end" gives a block with an empty body.
        if (!Accept(Tok::kEndKw)) {
          StatementList(s->body, Tok::kEndKw);
          // Consumes the 'end' that StatementList stopped before.
          Take();
        }
        return s;
      }
      case Tok::kIf: {
        Take();
        auto s = Make(Stmt::Kind::kIf, line);
        s->cond = Expression();
        Expect(Tok::kThen, "'then'");
        s->then = Statement();
        // The innermost if takes an else first, so a dangling else binds to the nearest if.
        if (Accept(Tok::kElse)) s->otherwise = Statement();
        return s;
      }
      case Tok::kCase: return Case();
      case Tok::kFor: {
        Take();
        auto s = Make(Stmt::Kind::kFor, line);
        const std::string name = ExpectIdent("the loop variable");
        // The loop variable must be a declared local or the parameter.
        const int slot = FindLocal(name);
        if (slot < 0) throw ScriptError(line, "the loop variable " + name + " is not declared");
        s->target = LocalExpr(slot, line);
        Expect(Tok::kAssign, "':='");
        s->from = Expression();
        if (Accept(Tok::kDownto)) s->downto = true;
        else Expect(Tok::kTo, "'to' or 'downto'");
        s->to = Expression();
        Expect(Tok::kDo, "'do'");
        // loops_ is raised only around loop bodies, which is what lets Break and Continue inside
        // them pass the check in Simple().
        ++loops_;
        s->loop = Statement();
        --loops_;
        return s;
      }
      case Tok::kWhile: {
        Take();
        auto s = Make(Stmt::Kind::kWhile, line);
        s->cond = Expression();
        Expect(Tok::kDo, "'do'");
        ++loops_;
        s->loop = Statement();
        --loops_;
        return s;
      }
      case Tok::kRepeat: {
        Take();
        auto s = Make(Stmt::Kind::kRepeat, line);
        ++loops_;
        StatementList(s->body, Tok::kUntil);
        --loops_;
        // Consumes the 'until' that StatementList stopped before.
        Take();
        s->cond = Expression();
        return s;
      }
      case Tok::kIdent: return Simple();
      default: return Make(Stmt::Kind::kEmpty, line);
    }
  }

  // Labels use Simple(0), so they may be sums or constants but not relations, e.g. "1..3, 7: s;".
  // A missing semicolon after an arm ends the arms. After a semicolon, 'else' or 'end' also ends
  // them.
  std::unique_ptr<Stmt> Case() {
    const int line = Take().line;
    auto s = Make(Stmt::Kind::kCase, line);
    s->value = Expression();
    Expect(Tok::kOf, "'of'");
    while (Peek().kind != Tok::kElse && Peek().kind != Tok::kEndKw) {
      CaseArm arm;
      do {
        std::unique_ptr<Expr> low = Simple(0), high;
        if (Accept(Tok::kDotDot)) high = Simple(0);
        arm.labels.emplace_back(std::move(low), std::move(high));
      } while (Accept(Tok::kComma));
      Expect(Tok::kColon, "':'");
      arm.body = Statement();
      s->arms.push_back(std::move(arm));
      if (!Accept(Tok::kSemicolon)) break;
    }
    if (Accept(Tok::kElse)) {
      // The else part is wrapped in a block, which is not counted, and takes the line of its first
      // token.
      auto block = Make(Stmt::Kind::kBlock, Peek().line);
      if (Peek().kind != Tok::kEndKw) StatementList(block->body, Tok::kEndKw);
      s->otherwise = std::move(block);
    }
    Expect(Tok::kEndKw, "'end'");
    return s;
  }

  // Exit, Break and Continue are recognised, ignoring case, only when the name is not a local and
  // is not followed by ':='.
  std::unique_ptr<Stmt> Simple() {
    const Token& t = Peek();
    const int line = t.line;
    if (FindLocal(t.text) < 0 && Peek(1).kind != Tok::kAssign) {
      struct Jump {
        const char* name;
        Stmt::Kind kind;
        bool loopOnly;
      };
      static constexpr Jump kJumps[] = {{"Exit", Stmt::Kind::kExit, false},
                                        {"Break", Stmt::Kind::kBreak, true},
                                        {"Continue", Stmt::Kind::kContinue, true}};
      for (const Jump& j : kJumps)
        if (platform::SameAscii(t.text, j.name)) {
          Take();
          if (j.loopOnly && loops_ == 0) throw ScriptError(line, std::string(j.name) + " outside a loop");
          return Make(j.kind, line);
        }
    }
    std::unique_ptr<Expr> d = Designator();
    if (Accept(Tok::kAssign)) {
      if (d->kind == Expr::Kind::kField)
        throw ScriptError(line, "a pipeline's field cannot be written");
      // A bare unknown name before ':=' parses as a call without arguments, so "Foo := 1" is
      // reported as an unknown identifier.
      if (d->kind == Expr::Kind::kCall && d->args.empty())
        throw ScriptError(line, "unknown identifier " + d->name);
      // What remains here is an inlined constant literal, which cannot be assigned.
      if (d->kind != Expr::Kind::kLocal && d->kind != Expr::Kind::kProperty)
        throw ScriptError(line, "cannot assign to this");
      auto s = Make(Stmt::Kind::kAssign, line);
      s->target = std::move(d);
      s->value = Expression();
      return s;
    }
    // Calls without ':=' run for their effect, as "Inc(i)" or a bare "Beep".
    if (d->kind == Expr::Kind::kCall) {
      auto s = Make(Stmt::Kind::kCall, line);
      s->value = std::move(d);
      return s;
    }
    // A property or field standing alone ends here with "expected ':='".
    Fail("':='");
  }

  std::unique_ptr<Expr> LocalExpr(int slot, int line) {
    auto e = std::make_unique<Expr>();
    e->kind = Expr::Kind::kLocal;
    e->slot = slot;
    e->line = line;
    return e;
  }

  // Lookup order: locals, then constants, then the following token decides among field, property
  // or call.
  std::unique_ptr<Expr> Designator() {
    const int line = Peek().line;
    std::string name = ExpectIdent("a name");
    auto e = std::make_unique<Expr>();
    e->line = line;
    if (const int slot = FindLocal(name); slot >= 0) {
      if (Peek().kind == Tok::kLBracket || Peek().kind == Tok::kDot || Peek().kind == Tok::kLParen)
        throw ScriptError(line, name + " is a variable, not a component, pipeline or function");
      return LocalExpr(slot, line);
    }
    if (const Literal* c = FindConst(name)) {
      e->kind = Expr::Kind::kLiteral;
      e->literal = *c;
      return e;
    }
    e->name = std::move(name);
    if (Accept(Tok::kLBracket)) {
      e->kind = Expr::Kind::kField;
      e->args.push_back(Expression());
      Expect(Tok::kRBracket, "']'");
      return e;
    }
    if (Peek().kind == Tok::kDot) {
      e->kind = Expr::Kind::kProperty;
      // "Label1.Font.Color" gives name Label1 and member "Font.Color".
      while (Accept(Tok::kDot)) {
        if (!e->member.empty()) e->member += '.';
        e->member += ExpectIdent("a property name");
      }
      return e;
    }
    e->kind = Expr::Kind::kCall;
    e->key = platform::LowerAscii(e->name);
    // "Now" and "Now()" give the same call with no arguments.
    if (Accept(Tok::kLParen) && !Accept(Tok::kRParen)) {
      do e->args.push_back(Expression());
      while (Accept(Tok::kComma));
      Expect(Tok::kRParen, "')'");
    }
    return e;
  }

  // Pascal's four levels: relations, adding, multiplying, unary.
  std::unique_ptr<Expr> Expression() {
    // Relations chain to the left: "a = b = c" becomes (a = b) = c.
    Depth depth(*this);
    std::unique_ptr<Expr> left = Simple(0);
    static constexpr std::pair<Tok, Op> kRelations[] = {{Tok::kEq, Op::kEq}, {Tok::kNe, Op::kNe},
                                                        {Tok::kLt, Op::kLt}, {Tok::kGt, Op::kGt},
                                                        {Tok::kLe, Op::kLe}, {Tok::kGe, Op::kGe}};
    for (int chain = 1;; ++chain) {
      // A run of operators builds a tree that deepens with each step while recursion stays
      // shallow, so its length is added to depth_. At depth_ 10 the check fails on reaching chain
      // 247, after 246 operators.
      Chain(chain);
      const Token& t = Peek();
      const std::pair<Tok, Op>* found = nullptr;
      for (const auto& r : kRelations)
        if (r.first == t.kind) found = &r;
      if (!found) {
        // 'in' is rejected by name because it would otherwise end the expression silently.
        if (t.kind == Tok::kIn) throw ScriptError(t.line, "'in' is not supported");
        return left;
      }
      Take();
      left = Binary(found->second, std::move(left), Simple(0), t.line);
    }
  }

  // A long run of one operator nests its tree as deep as it is long.
  void Chain(int length) const {
    if (depth_ + length > kMaxNesting) throw ScriptError(Peek().line, "expression too long");
  }

  static std::unique_ptr<Expr> Binary(Op op, std::unique_ptr<Expr> a, std::unique_ptr<Expr> b, int line) {
    auto e = std::make_unique<Expr>();
    e->kind = Expr::Kind::kBinary;
    e->op = op;
    e->line = line;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
  }

  // level 0: + - or xor; level 1: * / div mod and shl shr.
  std::unique_ptr<Expr> Simple(int level) {
    // Level 0 calls level 1, which calls Factor, and each level folds to the left: "a - b - c" is
    // (a - b) - c. With 'and' here, "a = 1 and b = 2" parses as a = (1 and b) = 2 unless
    // parenthesised.
    Depth depth(*this);
    static constexpr std::pair<Tok, Op> kAdding[] = {
        {Tok::kPlus, Op::kAdd}, {Tok::kMinus, Op::kSub}, {Tok::kOr, Op::kOr}, {Tok::kXor, Op::kXor}};
    static constexpr std::pair<Tok, Op> kMultiplying[] = {
        {Tok::kStar, Op::kMul}, {Tok::kSlash, Op::kDivide}, {Tok::kDiv, Op::kIntDiv},
        {Tok::kMod, Op::kMod},  {Tok::kAnd, Op::kAnd},      {Tok::kShl, Op::kShl},
        {Tok::kShr, Op::kShr}};
    std::unique_ptr<Expr> left = level == 0 ? Simple(1) : Factor();
    for (int chain = 1;; ++chain) {
      Chain(chain);
      const Token& t = Peek();
      const std::pair<Tok, Op>* found = nullptr;
      if (level == 0) {
        for (const auto& r : kAdding)
          if (r.first == t.kind) found = &r;
      } else {
        for (const auto& r : kMultiplying)
          if (r.first == t.kind) found = &r;
      }
      if (!found) return left;
      Take();
      left = Binary(found->second, std::move(left), level == 0 ? Simple(1) : Factor(), t.line);
    }
  }

  // Unary operators take one Factor, so "-a * b" is (-a) * b and "not a = b" is (not a) = b. A
  // leading '+' is dropped.
  std::unique_ptr<Expr> Factor() {
    Depth depth(*this);
    const Token& t = Peek();
    const int line = t.line;
    auto literal = [&](Literal::Kind kind) {
      auto e = std::make_unique<Expr>();
      e->kind = Expr::Kind::kLiteral;
      e->line = line;
      e->literal.kind = kind;
      return e;
    };
    switch (t.kind) {
      case Tok::kInteger: {
        auto e = literal(Literal::Kind::kInteger);
        e->literal.integer = Take().integer;
        return e;
      }
      case Tok::kReal: {
        auto e = literal(Literal::Kind::kReal);
        e->literal.real = Take().real;
        return e;
      }
      case Tok::kString: {
        auto e = literal(Literal::Kind::kText);
        e->literal.text = Take().text;
        return e;
      }
      case Tok::kLParen: {
        Take();
        std::unique_ptr<Expr> e = Expression();
        Expect(Tok::kRParen, "')'");
        return e;
      }
      case Tok::kNot:
      case Tok::kMinus:
      case Tok::kPlus: {
        const Tok kind = Take().kind;
        std::unique_ptr<Expr> operand = Factor();
        if (kind == Tok::kPlus) return operand;
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Kind::kUnary;
        e->op = kind == Tok::kNot ? Op::kNot : Op::kNeg;
        e->line = line;
        e->args.push_back(std::move(operand));
        return e;
      }
      case Tok::kIdent: {
        if (FindLocal(t.text) < 0 && !FindConst(t.text)) {
          // True and False become boolean literals only when no local or constant has that name.
          if (platform::SameAscii(t.text, "True") || platform::SameAscii(t.text, "False")) {
            auto e = literal(Literal::Kind::kBoolean);
            // SameAscii's result stores 1 for True and 0 for False.
            e->literal.integer = platform::SameAscii(Take().text, "True");
            return e;
          }
        }
        return Designator();
      }
      // Any other token gives "expected a value".
      default: Fail("a value");
    }
  }

  // Filled once by the constructor and never changed after, which keeps the references from Peek
  // and Take valid.
  std::vector<Token> tokens_;
  size_t at_ = 0;
  // Slot order; the parameter, when present, comes first.
  std::vector<Local> locals_;
  std::vector<std::pair<std::string, Literal>> consts_;
  int depth_ = 0, loops_ = 0, statements_ = 0;
};

}  // namespace

// Each call uses a fresh Parser, so no locals, constants or counters carry over between handlers.
Procedure ParseProcedure(std::string_view source) { return Parser(source).Run(); }

}  // namespace engine::script
