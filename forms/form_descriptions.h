// The main window's hidden description of the input and parameter tables
// (its memo Memo1) and the captions of its seven hidden labels. Declared data
// that nothing reads; kept so that the window carries what it always has.
#pragma once

#include <string>
#include <vector>

namespace forms {

// The memo's lines in Windows-1250, with their spacing.
const std::vector<std::string>& FormDescriptionLines();
// The hidden labels' captions, in the order the window declares them.
const std::vector<std::string>& HiddenLabelCaptions();

}  // namespace forms
