/*
 * Holds fixed text for the main window: the lines of its description memo and the captions of its
 * hidden labels. Each list is built once in a function-local static and returned by reference.
 */
#include "forms/form_descriptions.h"

#include "platform/win1250.h"

namespace forms {

// The memo's text as the payroll system's designers left it, typing and
// spacing included: lines 4 and 13 continue the lines before them.
const std::vector<std::string>& FormDescriptionLines() {
  // The lines are written as UTF-8 literals and converted once, on the first call, to
  // Windows-1250. The lambda runs under the language's guarded initialisation of the static, so
  // later calls return the same converted vector.
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> text = {
        "F_PRIJMYI ... Potvrzení o zdanitelných příjmech ze závislé činnosti a zfunkčních požitků M0W",
        "F_SOUBDANI ... roční zúčtování daně    A3VW",
        "F_PARAM ... parametrický soubor, název je v 5. parametru - SkSoubor, cesta je stejná jako u datového souboru",
        "                      má stejnou strukturu jako VYBERWIN, viz. A3VW",
        "F_SU1 ......... Přehled souhrnných údajů",
        "F_VP ......... Výplatní pásek, HM, dovolená",
        "F_A441 .... Potvrzení o zaplacení čl. příspěvků odb. org.",
        "F_PARAM2 ... V memu je struktura souboru pro 2. param. soubor VYBERWI2",
        "F_ELDP ... Evidenční list důchodového pojištění",
        "F_NDCSSZ ... ND: Příloha k žádosti o:",
        "F_CSSZ ....... Přehled o výši pojistného a vyplacených dávkách",
        "F_X113 ...... Oznámení o nástupu do zaměstnání (přihláška, odhláška)",
        "                    a Hromadné oznámení zaměstnání pro ZP",
        "F_ZP  ........ Přehled o platbě pojistného zaměstnavatele pro ZP",
    };
    for (std::string& line : text) line = platform::Utf8ToWin1250(line);
    return text;
  }();
  return lines;
}

// These captions are plain ASCII literals, so no code page conversion is applied to them.
const std::vector<std::string>& HiddenLabelCaptions() {
  static const std::vector<std::string> captions = {"S69W1", "C1Wx", "A441", "S65Wx",
                                                    "S34",   "S421", "S0W"};
  return captions;
}

}  // namespace forms
