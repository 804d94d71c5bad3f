// Bar code encoding: a text and a symbology in, the runs of bars and spaces
// out, with the check characters the symbology requires. Refused text (a
// character the symbology cannot carry, a wrong check digit) yields an error
// and no runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Symbology { kCode39, kCode128, kEan13, kEan8, kUpcA, kUpcE, kInterleaved2of5, kCodabar };

// The symbology a BarCodeType value (bcCode39, bcEAN_13, ...) names; none for
// the types not encoded here.
std::optional<Symbology> SymbologyOfType(std::string_view barCodeType);

struct BarCode {
  // Alternating bar, space, bar, ... starting and ending with a bar. In
  // two-width symbologies (Code 39, Interleaved 2 of 5, Codabar) a run is 1
  // (narrow) or 2 (wide); in the others it is its width in modules (1 to 4).
  std::vector<uint8_t> runs;
  bool twoWidths = false;
  std::string humanReadable;  // the text printed under the bars, check digit included
  std::string error;          // why the text was refused; empty when encoded
};

// The longest text encoded. The longest sheet the model keeps (10 m) holds
// about 238,000 modules of a 600 dpi dot; a Code 128 symbol takes eleven.
// Longer texts are refused.
constexpr size_t kLongestBarCodeText = 20000;

BarCode EncodeBarCode(Symbology symbology, std::string_view text);

// The EAN/UPC check digit of the digits before it (all digits, not checked).
char EanCheckDigit(std::string_view digits);

// Width in µm of each run given the narrow bar and the wide-to-narrow ratio
// (in 1/25400, as mmWideBarRatio stores it).
std::vector<int32_t> RunWidths(const BarCode& code, int32_t narrow, int32_t wideRatio);

}  // namespace engine
