// Notes of what does not print as designed: each once per component and
// message, however many records and pages repeat it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/model/report_model.h"

namespace engine {

class NoteSink {
 public:
  explicit NoteSink(std::vector<Note>* notes) : notes_(notes) {}
  void Add(const Component& c, const std::string& text);
  void Add(int line, const std::string& text);

 private:
  std::vector<Note>* notes_;
  std::set<std::string> seen_;
};

}  // namespace engine
