/*
 * Reads RTF text into a RichDocument in one left-to-right scan. A stack of State copies is pushed
 * at each '{' and popped at '}', so a format or destination set inside a group ends with that
 * group. Control words go to Control, which acts according to the group's destination: skipped
 * groups ignore them, the font and colour tables fill document-wide maps, and in text they change
 * the format or add characters. Characters pass from Byte to Unicode to Char to Text, which
 * appends them to the open paragraph current_. EndParagraph moves that paragraph into doc_. Font
 * names and colours are looked up when the text arrives, so the tables must come before the text
 * that uses them.
 */
#include "engine/layout/rich_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/code_pages.h"
#include "platform/utf8.h"

namespace engine {
namespace {

// Groups whose text does not print.
bool IsSkippedDestination(std::string_view word) {
  // These words are checked only when they are the first word of a group. "fldinst" is listed but
  // "fldrslt" is not, so a field's instruction is dropped while its shown result still prints.
  static const char* const kSkip[] = {"stylesheet", "info", "header", "footer", "headerl",
                                      "headerr", "footerl", "footerr", "listtable",
                                      "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
                                      "themedata", "colorschememapping", "latentstyles",
                                      "datastore", "fldinst", "footnote", "annotation"};
  for (const char* s : kSkip)
    if (word == s) return true;
  return false;
}

// There are 1440 twips and 25400 µm in an inch, and the code multiplies before it divides so no
// precision is lost. Example: 720 twips gives 720 * 25400 / 1440 = 12700 µm. The result is
// truncated toward zero. Arguments stay below 100,000,000 because of the digit cap in Read.
constexpr int32_t TwipsToUm(long twips) {
  return static_cast<int32_t>(twips * 25400 / 1440);
}

// kSkip drops everything. The two table destinations take plain characters for themselves instead
// of printing them.
enum class Destination : uint8_t { kText, kSkip, kFontTable, kColorTable };

struct State {
  Destination destination = Destination::kText;
  int ucSkip = 1;
  int font = -1;  // \f index
  RichFormat format;
  RichParagraph paragraph;  // its format; runs unused
};

// Keeps, across all groups, the document being built, the open paragraph, the code page, and the
// font and colour tables. Only the per-group format lives on the stack.
class Reader {
 public:
  explicit Reader(std::string_view rtf) : rtf_(rtf) {}

  RichDocument Read() {
    std::vector<State> stack{State{}};
    // This is true only until the first token after a '{'. Control uses it to tell whether a word
    // names the group's destination.
    bool groupStart = false;
    size_t i = 0;
    while (i < rtf_.size()) {
      const char c = rtf_[i];
      if (c == '{') {
        stack.push_back(stack.back());
        // Past 1000 levels the new copy is dropped, so deeper groups share the top state instead
        // of growing the stack.
        if (stack.size() > 1000) stack.pop_back();  // absurd nesting: stay flat
        groupStart = true;
        ++i;
        continue;
      }
      if (c == '}') {
        // This runs before the pop, so a colour table group's final entry is seen while its state
        // is still the current one.
        EndGroup(stack.back());
        if (stack.size() > 1) stack.pop_back();
        groupStart = false;
        ++i;
        continue;
      }
      State& st = stack.back();
      // A backslash that is the very last character fails this test. It is then handled below as
      // an ordinary byte.
      if (c == '\\' && i + 1 < rtf_.size()) {
        const char n = rtf_[i + 1];
        // A control word is letters, then an optional '-' and digits, then at most one space.
        // Example: "\fs24 Hi" gives word "fs" and arg 24, the space is swallowed, and i stops at
        // 'H'.
        if (std::isalpha(static_cast<unsigned char>(n))) {
          size_t j = i + 1;
          while (j < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[j]))) ++j;
          const std::string_view word = rtf_.substr(i + 1, j - i - 1);
          bool hasArg = false, neg = false;
          long arg = 0;
          if (j < rtf_.size() && rtf_[j] == '-') {
            neg = true;
            ++j;
          }
          while (j < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[j]))) {
            // Once arg reaches 10,000,000, further digits are still consumed but no longer added.
            // This keeps arg below 100,000,000.
            if (arg < 10000000) arg = arg * 10 + (rtf_[j] - '0');
            hasArg = true;
            ++j;
          }
          if (neg) arg = -arg;
          if (j < rtf_.size() && rtf_[j] == ' ') ++j;
          i = j;
          // groupStart is captured and cleared before Control runs, so only the first word of a
          // group sees it as true.
          const bool first = groupStart;
          groupStart = false;
          Control(st, word, hasArg, arg, first);
          continue;
        }
        groupStart = false;
        // groupStart was cleared above, so the word after \* is not treated as a group's first
        // word. The group is skipped because \* itself switches a text group to kSkip. Inside the
        // font or colour table, \* changes nothing.
        if (n == '*') {
          if (st.destination == Destination::kText) st.destination = Destination::kSkip;
          i += 2;
          continue;
        }
        if (n == '\'' && i + 3 < rtf_.size()) {
          const std::string hex(rtf_.substr(i + 2, 2));
          i += 4;
          Byte(st, static_cast<unsigned char>(std::strtoul(hex.c_str(), nullptr, 16)));
          continue;
        }
        // Escaped \, { and } print as themselves. \~ prints U+00A0 and \_ prints a plain '-'. Any
        // other control symbol is consumed with no output.
        i += 2;
        if (n == '\\' || n == '{' || n == '}') Char(st, static_cast<unsigned char>(n));
        else if (n == '~') Char(st, 0xA0);
        else if (n == '_') Char(st, '-');
        continue;
      }
      groupStart = false;
      ++i;
      // Raw line ends are not text. Only \par and \line break the text.
      if (c == '\r' || c == '\n') continue;
      if (st.destination == Destination::kFontTable) {
        FontTableChar(st, c);
        continue;
      }
      if (st.destination == Destination::kColorTable) {
        // A ';' closes a colour entry. The pending colour is stored, or black if no component was
        // given, and then reset. So a table that starts with ";" gets entry 0 as black, which \cf
        // never uses because it needs arg > 0.
        if (c == ';') colors_.push_back(pendingColor_), pendingColor_ = kBlack, colorSeen_ = false;
        continue;
      }
      if (c == 0) continue;
      // The document reaches the reader as UTF-8 (the template's strings and
      // the records are read into it): a character written as such is one;
      // a byte that starts none is one of the document's code page.
      if (const size_t n = platform::Utf8SequenceLength(rtf_, i - 1); n > 1) {
        size_t at = i - 1;
        const char32_t code = platform::NextCodePoint(rtf_, at);
        i = at;
        Unicode(st, code);
        continue;
      }
      // A single byte that starts no multi-byte sequence goes through the code page in Byte.
      Byte(st, static_cast<unsigned char>(c));
    }
    // The closing call passes par = false, so trailing text becomes a paragraph only if some text
    // opened one.
    EndParagraph(stack.back(), false);
    return std::move(doc_);
  }

 private:
  // Words that are only meaningful at a group's start are checked first. After that, the
  // destination decides how the word is handled.
  void Control(State& st, std::string_view word, bool hasArg, long arg, bool groupStart) {
    if (groupStart) {
      if (word == "fonttbl") {
        st.destination = Destination::kFontTable;
        return;
      }
      if (word == "colortbl") {
        st.destination = Destination::kColorTable;
        return;
      }
      // The note is added only when the group opens from text, so pictures nested in groups that
      // are already skipped add nothing.
      if (word == "pict" || word == "object" || word == "shppict") {
        if (st.destination == Destination::kText) Unprinted("pictures and objects not printed");
        st.destination = Destination::kSkip;
        return;
      }
      if (IsSkippedDestination(word)) {
        st.destination = Destination::kSkip;
        return;
      }
    }
    if (st.destination == Destination::kSkip) return;
    if (st.destination == Destination::kFontTable) {
      // \fN opens a font entry. Its name is cleared, so an index that is declared twice keeps the
      // later name. Characters then collect in FontTableChar until the ';'.
      if (word == "f" && hasArg) {
        tableFont_ = static_cast<int>(arg);
        fontNames_[tableFont_].clear();
      } else if (word == "fcharset" && hasArg && tableFont_ >= 0) {
        fontCharsets_[tableFont_] = static_cast<int>(arg);
      }
      return;
    }
    if (st.destination == Destination::kColorTable) {
      // Components are clamped to 0..255 and packed with red in the low byte. Example:
      // \red255\green128\blue0 gives 0x0080FF. Any word in the table, even an unknown one, marks
      // the entry as seen.
      const auto v = static_cast<uint32_t>(std::clamp<long>(arg, 0, 255));
      if (word == "red") pendingColor_ = (pendingColor_ & ~0xFFu) | v;
      else if (word == "green") pendingColor_ = (pendingColor_ & ~0xFF00u) | (v << 8);
      else if (word == "blue") pendingColor_ = (pendingColor_ & ~0xFF0000u) | (v << 16);
      colorSeen_ = true;
      return;
    }
    RichFormat& f = st.format;
    RichParagraph& p = st.paragraph;
    // A toggle is on when it has no argument or a non-zero one, so \b turns bold on and \b0 turns
    // it off.
    const bool on = !hasArg || arg != 0;
    if (word == "par") {
      EndParagraph(st, true);
    } else if (word == "line") {
      // \line and \tab become '\n' and '\t' in the run text. The layout reads these as a break and
      // a tab.
      Text(st, "\n");
    } else if (word == "tab") {
      Text(st, "\t");
    } else if (word == "ansicpg" && hasArg) {
      // The code page lives in the reader, not in State. It therefore applies to all later bytes,
      // even after the group closes.
      codePage_ = static_cast<int>(arg);
    } else if (word == "deff" && hasArg) {
      defaultFont_ = static_cast<int>(arg);
    } else if (word == "deftab" && hasArg && arg > 0) {
      doc_.defaultTab = TwipsToUm(arg);
    } else if (word == "uc" && hasArg) {
      st.ucSkip = static_cast<int>(arg);
    } else if (word == "u" && hasArg) {
      const char32_t unit = static_cast<char32_t>(arg < 0 ? arg + 65536 : arg);
      pendingSkip_ = st.ucSkip;
      // A character beyond the first 65,536 comes as two: a high and a low surrogate.
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        return;
      }
      std::string s;
      if (highSurrogate_ && unit >= 0xDC00 && unit <= 0xDFFF) {
        platform::AppendUtf8(s, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
      } else {
        // A high surrogate that is not followed by a low one prints as U+FFFD ahead of the new
        // unit.
        if (highSurrogate_) platform::AppendUtf8(s, platform::kReplacementCharacter);
        platform::AppendUtf8(s, unit);
      }
      highSurrogate_ = 0;
      Text(st, s);
    } else if (word == "plain") {
      // \plain resets the character format and font to their defaults. It leaves the paragraph
      // format alone.
      f = RichFormat{};
      st.font = -1;
    } else if (word == "pard") {
      p = RichParagraph{};
    } else if (word == "b") {
      f.bold = on;
    } else if (word == "i") {
      f.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
               word == "uldash" || word == "ulth") {
      f.underline = on;
    } else if (word == "ulnone") {
      f.underline = false;
    } else if (word == "strike") {
      f.strikeOut = on;
    } else if (word == "fs" && hasArg && arg > 0) {
      // \fs is in half-points and is capped at 3200. Example: \fs24 gives 12 pt.
      f.size = static_cast<double>(std::min<long>(arg, 3200)) / 2;
    } else if (word == "f" && hasArg) {
      st.font = static_cast<int>(arg);
    } else if (word == "cf" && hasArg) {
      // Index 0 or an index past the table clears the colour, so the component's colour applies.
      if (arg > 0 && static_cast<size_t>(arg) < colors_.size())
        f.color = colors_[static_cast<size_t>(arg)];
      else
        f.color.reset();  // \cf0: the automatic colour
    } else if (word == "ql") {
      p.alignment = HAlign::kLeft;
    } else if (word == "qj") {
      p.alignment = HAlign::kJustify;
    } else if (word == "qr") {
      p.alignment = HAlign::kRight;
    } else if (word == "qc") {
      p.alignment = HAlign::kCenter;
    } else if (word == "li" && hasArg) {
      p.leftIndent = TwipsToUm(arg);
    } else if (word == "ri" && hasArg) {
      p.rightIndent = TwipsToUm(arg);
    } else if (word == "fi" && hasArg) {
      p.firstIndent = TwipsToUm(arg);
    } else if (word == "sb" && hasArg) {
      // Negative paragraph spacing is stored as 0.
      p.spaceBefore = std::max(0, TwipsToUm(arg));
    } else if (word == "sa" && hasArg) {
      p.spaceAfter = std::max(0, TwipsToUm(arg));
    } else if (word == "sl" && hasArg) {
      // The value is converted to µm unless \slmult1 has already been seen. In that case it stays
      // in 240ths of a line.
      p.lineSpacing = p.lineMultiple ? static_cast<int32_t>(arg) : TwipsToUm(arg);
    } else if (word == "slmult" && hasArg) {
      // \sl comes first: its twips become 240ths of a line.
      if (arg == 1 && !p.lineMultiple && p.lineSpacing != 0)
        p.lineSpacing = static_cast<int32_t>(static_cast<long>(p.lineSpacing) * 1440 / 25400);
      p.lineMultiple = arg == 1;
    } else if (word == "tx" && hasArg && arg >= 0) {
      // Inserting at upper_bound keeps the stops in ascending order. Equal stops are kept, and
      // negative ones are ignored.
      p.tabStops.insert(std::upper_bound(p.tabStops.begin(), p.tabStops.end(), TwipsToUm(arg)),
                        TwipsToUm(arg));
    } else if (word == "emdash") {
      Text(st, "\u2014");
    } else if (word == "endash") {
      Text(st, "\u2013");
    } else if (word == "bullet") {
      Text(st, "\u2022");
    } else if (word == "lquote") {
      Text(st, "\u2018");
    } else if (word == "rquote") {
      Text(st, "\u2019");
    } else if (word == "ldblquote") {
      Text(st, "\u201C");
    } else if (word == "rdblquote") {
      Text(st, "\u201D");
    } else if (word == "trowd" || word == "cell") {
      // Each \row ends a paragraph, so a table prints as one paragraph per row.
      Unprinted("tables printed as text, a tab between cells");
      if (word == "cell") Text(st, "\t");
    } else if (word == "row") {
      EndParagraph(st, true);
    }
  }

  // Collects the name of the open entry. Leading spaces are skipped, and ';' closes the entry.
  // Characters outside an entry are dropped.
  void FontTableChar(State& st, char c) {
    if (tableFont_ < 0) return;
    if (c == ';') {
      tableFont_ = -1;
      return;
    }
    std::string& name = fontNames_[tableFont_];
    if (name.empty() && c == ' ') return;
    name += c;
  }

  // A colour entry that ends at '}' without a ';' is still stored if any component was seen.
  void EndGroup(State& st) {
    if (st.destination == Destination::kColorTable && colorSeen_) {
      colors_.push_back(pendingColor_);
      colorSeen_ = false;
    }
  }

  // Charsets 0 and 1 use the document's code page. Other charsets are mapped by the platform, and
  // a charset it cannot match exactly adds a note.
  int CodePageOf(const State& st) {
    const int font = st.font >= 0 ? st.font : defaultFont_;
    const auto charset = fontCharsets_.find(font);
    if (charset == fontCharsets_.end() || charset->second <= 1) return codePage_;
    bool exact = true;
    const int page = platform::CodePageOfCharset(charset->second, &exact);
    if (!exact) Unprinted("text in a multi-byte code page printed as Windows-1252");
    return page;
  }

  // ASCII bytes are used directly. Only bytes 0x80 and above depend on the code page.
  void Byte(State& st, unsigned char b) {
    Unicode(st, b < 0x80 ? b : platform::CodePageToCodePoint(CodePageOf(st), b));
  }

  // A character of the text, unless it is the fallback of a \uN before it.
  void Unicode(State& st, char32_t c) {
    // Outside text this returns before Char is reached. So \'hh bytes in font names are dropped,
    // while escaped symbols reach Char's font table branch directly from Read.
    if (st.destination != Destination::kText) return;
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    Char(st, c);
  }

  void Char(State& st, char32_t c) {
    if (st.destination == Destination::kFontTable) {
      if (c < 0x80) FontTableChar(st, static_cast<char>(c));
      return;
    }
    std::string s;
    platform::AppendUtf8(s, c);
    Text(st, s);
  }

  // The characters' format as the state has it, its face named.
  RichFormat FormatOf(const State& st) const {
    RichFormat format = st.format;
    const int font = st.font >= 0 ? st.font : defaultFont_;
    if (const auto name = fontNames_.find(font); name != fontNames_.end()) format.font = name->second;
    return format;
  }

  // The paragraph format is copied from the state when the paragraph's first text arrives.
  // Paragraph words that come after that text do not change it.
  void Text(State& st, std::string_view text) {
    if (st.destination != Destination::kText) return;
    RichFormat format = FormatOf(st);
    if (!open_) {
      current_ = st.paragraph;
      current_.runs.clear();
      open_ = true;
    }
    // Text in the same format as the previous run is added to that run.
    if (current_.runs.empty() || !(current_.runs.back().format == format))
      current_.runs.push_back({std::string(), std::move(format)});
    current_.runs.back().text += text;
  }

  // A \par ends a paragraph, empty or not; the text after the last one is a
  // paragraph only when there is some.
  void EndParagraph(State& st, bool par) {
    if (st.destination != Destination::kText) return;
    if (!open_ && !par) return;
    // A \par with nothing open emits an empty paragraph in the state's paragraph format.
    if (!open_) current_ = st.paragraph;
    current_.endFormat = FormatOf(st);
    current_.runs.erase(std::remove_if(current_.runs.begin(), current_.runs.end(),
                                       [](const RichRun& r) { return r.text.empty(); }),
                        current_.runs.end());
    doc_.paragraphs.push_back(std::move(current_));
    current_ = RichParagraph{};
    open_ = false;
  }

  void Unprinted(const std::string& what) {
    if (std::find(doc_.unprinted.begin(), doc_.unprinted.end(), what) == doc_.unprinted.end())
      doc_.unprinted.push_back(what);
  }

  std::string_view rtf_;
  RichDocument doc_;
  RichParagraph current_;
  bool open_ = false;
  // This code page is used when the document gives no \ansicpg.
  int codePage_ = 1250;
  int defaultFont_ = 0;
  int pendingSkip_ = 0;  // characters to drop after a \uN
  char32_t highSurrogate_ = 0;  // the first half of a character, waiting for its second
  // A value of -1 means no font table entry is open, so table characters are ignored.
  int tableFont_ = -1;
  std::map<int, std::string> fontNames_;
  std::map<int, int> fontCharsets_;
  std::vector<Color> colors_;
  Color pendingColor_ = kBlack;
  bool colorSeen_ = false;
};

}  // namespace

// A Reader is used once per call, because Read moves its document out.
RichDocument ReadRtf(std::string_view rtf) {
  return Reader(rtf).Read();
}

// Example: "{\rtf1 a\par b\par}" yields paragraphs "a" and "b". That gives "a\nb\n", and trimming
// leaves "a\nb".
std::string RtfToPlainText(std::string_view rtf) {
  std::string out;
  for (const RichParagraph& p : ReadRtf(rtf).paragraphs) {
    for (const RichRun& r : p.runs) out += r.text;
    out += '\n';
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace engine
