// The definition lines of a Kord table and the parser that turns each line
// into a field of the table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kord {

class TKordTable;

// The definition lines of a table. Adding a line stores it without blanks and
// creates its field; Clear and Delete free fields too; the other operations
// touch only the text.
class TFieldList {
 public:
  explicit TFieldList(TKordTable* owner) : FOwner(owner) {}

  // Index of the stored line, or -1 when the line is not stored.
  int Add(std::string_view line);
  void Clear();
  void Delete(int index);
  void Insert(int index, std::string_view line);
  void Put(int index, std::string_view line);
  void Exchange(int a, int b);
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Strings(int index) const;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void CheckIndex(int index) const;
  TKordTable* FOwner;
  std::vector<std::string> lines_;
};

// Parses one line and, on success, appends its field to the table.
void ParseFieldDefinition(std::string_view line, TKordTable& table);

}  // namespace kord
