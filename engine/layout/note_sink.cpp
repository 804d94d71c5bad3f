/*
 * Prefixes a component's notes with its name and class, and keeps each line and text pair only the
 * first time.
 */
#include "engine/layout/note_sink.h"

namespace engine {
namespace {

std::string Describe(const Component& c) {
  return (c.name.empty() ? c.className : c.name + " (" + c.className + ")") + ": ";
}

}  // namespace

void NoteSink::Add(const Component& c, const std::string& text) {
  Add(c.line, Describe(c) + text);
}

void NoteSink::Add(int line, const std::string& text) {
  // It is still remembered as seen when there is no list.
  if (!seen_.insert(std::to_string(line) + text).second || !notes_) return;
  notes_->push_back({line, text});
}

}  // namespace engine
