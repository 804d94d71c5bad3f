/*
 * Attaches a code module's event handlers to report components. Attacher::Run first collects
 * handler sources from the module's binary ProgramStream, then from its TraProgramInfo children,
 * and hands each one to Attach. Attach filters by class, parses the source, finds the named
 * component across all bands and stores the handler in the slot for its event. Every refusal
 * becomes a Note carrying the module's line and names, and reading continues after it.
 */
#include "engine/model/code_module.h"

#include "engine/model/code_stream.h"
#include "engine/model/script_parser.h"
#include "platform/ascii.h"
#include "platform/code_pages.h"

namespace engine {
namespace {

struct HandlerSource {
  std::string className, programName, componentName, eventName, source;
};

// A missing property, or one of another kind, gives an empty string, which callers treat as
// absent.
std::string TextOf(const StreamRecord& r, const char* name) {
  const StreamValue* v = r.Find(name);
  return v && (v->kind == StreamValue::Kind::kText || v->kind == StreamValue::Kind::kIdent) ? v->text
                                                                                          : std::string();
}

std::string TextOf(const Object& o, const char* name) {
  const Property* p = o.Find(name);
  return p && (p->value.kind == ValueKind::kString || p->value.kind == ValueKind::kIdent) ? p->value.text
                                                                                        : std::string();
}

// Any byte above space counts as content, including every byte of a multi-byte UTF-8 character.
bool Blank(std::string_view s) {
  for (unsigned char c : s)
    if (c > ' ') return false;
  return true;
}

// Searches depth-first through the component trees, and the first match wins. A set UserName is
// compared alone. Without one, the name minus a leading "pp" (any case) is compared, so "ppLabel1"
// matches "Label1".
Component* FindComponent(std::vector<Component>& list, std::string_view name) {
  for (Component& c : list) {
    const std::string_view designName =
        platform::StartsWithAscii(c.name, "pp") ? std::string_view(c.name).substr(2) : std::string_view(c.name);
    if (platform::SameAscii(c.userName, name) || (c.userName.empty() && platform::SameAscii(designName, name))) return &c;
    if (Component* inner = FindComponent(c.children, name)) return inner;
  }
  return nullptr;
}

// The components whose text a handler may change as it prints.
bool ShowsText(ComponentKind k) {
  using K = ComponentKind;
  for (K text : {K::kLabel, K::kDBText, K::kMemo, K::kDBMemo, K::kVariable, K::kDBCalc})
    if (k == text) return true;
  return false;
}

class Attacher {
 public:
  Attacher(const Object& module, Report& report, std::vector<Note>& notes)
      : module_(module), report_(report), notes_(notes) {}

  void Run() {
    std::vector<HandlerSource> sources;
    // A ProgramStream that is not binary, or does not decode, adds a note, yet the TraProgramInfo
    // children are still read.
    if (const Property* p = module_.Find("ProgramStream")) {
      if (p->value.kind != ValueKind::kBinary) {
        Add("ProgramStream is not binary data; its code is not run");
      } else {
        try {
          for (const StreamRecord& r : ReadCodeStream(p->value.text, platform::CodePageOfCharset(1)))
            sources.push_back({r.className, TextOf(r, "ProgramName"), TextOf(r, "ComponentName"),
                               TextOf(r, "EventName"), TextOf(r, "Source")});
        } catch (const CodeStreamError& e) {
          Add(std::string("the program stream does not read (") + e.what() + "); its code is not run");
        }
      }
    }
    // Stream handlers come first, so for the same component and event a TraProgramInfo handler
    // attaches later and replaces the stream one.
    for (const Object& info : module_.children) {
      if (!platform::SameAscii(info.className, "TraProgramInfo")) {
        Add(info.className + " " + info.name + " inside the code module is skipped");
        continue;
      }
      sources.push_back({TextOf(info, "raClassName"), TextOf(info, "raProgram.ProgramName"),
                         TextOf(info, "raProgram.ComponentName"), TextOf(info, "raProgram.EventName"),
                         TextOf(info, "raProgram.Source")});
    }
    for (HandlerSource& s : sources) Attach(s);
  }

 private:
  // Notes read "Class Name: text", or "Class: text" for an unnamed module, all at the module's
  // line.
  void Add(const std::string& text) {
    notes_.push_back({module_.line, module_.className +
                                        (module_.name.empty() ? std::string() : " " + module_.name) +
                                        ": " + text});
  }

  void Attach(HandlerSource& s) {
    const std::string who = "handler " + (s.programName.empty() ? std::string("(unnamed)") : s.programName);
    if (!platform::SameAscii(s.className, "TraEventHandler")) {
      // Records of other classes are noted only when they carry code.
      if (!Blank(s.source)) Add(who + " (" + s.className + ") is not run: only event handlers are");
      return;
    }
    if (Blank(s.source)) return;
    auto handler = std::make_shared<EventHandler>();
    handler->name = s.programName;
    handler->line = module_.line;
    try {
      handler->procedure = script::ParseProcedure(s.source);
    } catch (const script::ScriptError& e) {
      Add(who + ", line " + std::to_string(e.line()) + ": " + e.what() + "; not run");
      return;
    }
    // A handler without statements changes nothing.
    if (handler->procedure.statements == 0) return;
    Component* c = Find(s.componentName);
    if (!c) {
      Add(who + ": the report has no component " + s.componentName + "; not run");
      return;
    }
    std::shared_ptr<const EventHandler>* slot = nullptr;
    // OnCalc binds only to variables and OnGetText only to text-showing components, while OnPrint
    // binds to any component. Any other pairing leaves slot null and is noted.
    if (platform::SameAscii(s.eventName, "OnCalc") && c->kind == ComponentKind::kVariable)
      slot = &c->handlers.onCalc;
    else if (platform::SameAscii(s.eventName, "OnGetText") && ShowsText(c->kind))
      slot = &c->handlers.onGetText;
    else if (platform::SameAscii(s.eventName, "OnPrint"))
      slot = &c->handlers.onPrint;
    if (!slot) {
      Add(who + ": " + s.eventName + " of " + c->className + " " + s.componentName +
          " is not an event the engine raises; not run");
      return;
    }
    // A later handler for the same slot replaces the earlier one, with a note.
    if (*slot) Add(who + ": " + s.componentName + " has a second " + s.eventName + " handler; the last one runs");
    *slot = std::move(handler);
  }

  // Bands are searched in report order, so a name used in two bands binds to the first.
  Component* Find(std::string_view name) {
    for (Band& b : report_.bands)
      if (Component* c = FindComponent(b.components, name)) return c;
    return nullptr;
  }

  const Object& module_;
  Report& report_;
  std::vector<Note>& notes_;
};

}  // namespace

void AttachCodeModule(const Object& module, Report& report, std::vector<Note>& notes) {
  Attacher(module, report, notes).Run();
}

}  // namespace engine
