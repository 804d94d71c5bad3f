// Writes a small demo export of the payroll system to FOLDER/data: one Kord
// file per printable form (with the parameter and firm identity tables the
// forms need), the same three employees of one firm throughout.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "forms/layouts.h"
#include "kord/builder.h"
#include "platform/regional.h"
#include "platform/win1250.h"

namespace {

using platform::Utf8ToWin1250;

// Writes the bytes unchanged. Binary mode keeps the Win1250 text and any CR LF pairs exactly as
// built, where text mode could translate line ends on some platforms. The stream is a temporary,
// so the file is flushed and closed at the end of the statement.
void Save(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Unwraps EncodeDate's result directly, so callers must pass a valid calendar date. The double it
// returns is what the date fields receive through Number.
double Date(int year, int month, int day) { return *platform::EncodeDate(year, month, day); }

// One table's records, with the texts given in UTF-8.
class Table {
 public:
  // Creates the table from the named layout and binds the builder to it. The layout name must be
  // one FindTableLayout knows, since its result is dereferenced directly. table_ is declared
  // before builder_, so it is built first; swapping the two declarations would hand builder_ a
  // reference through a still-empty pointer.
  explicit Table(const char* layout)
      : table_(forms::CreateTable(*forms::FindTableLayout(layout))), builder_(*table_) {}
  // Opens a new record, and every setter called before End fills that record. Each setter returns
  // *this, so a whole record reads as one chain. live defaults to true and is passed through as
  // given.
  Table& Begin(bool live = true) {
    builder_.Begin(live);
    return *this;
  }
  // Converts field texts from UTF-8 to Win1250 here, so callers write ordinary UTF-8 literals and
  // the stored bytes are Win1250.
  Table& Text(std::string_view field, std::string_view utf8) {
    builder_.SetText(field, Utf8ToWin1250(utf8));
    return *this;
  }
  // Stores numbers as given. Codes such as Osoba arrive as integers widened to double, and date
  // fields take the double from Date.
  Table& Number(std::string_view field, double value) {
    builder_.SetNumber(field, value);
    return *this;
  }
  // Closes the record opened by Begin. Every writer below pairs each Begin with exactly one End.
  void End() { builder_.End(); }
  // Exposes the underlying builder for what the wrapper lacks, such as memos and the memo file.
  kord::RecordBuilder& Builder() { return builder_; }
  // ::Save names the free function. Without the qualifier, lookup would find this member, and the
  // two-argument call would not match its one-argument signature. The data file holds every record
  // ended so far.
  void Save(const std::string& path) const { ::Save(path, builder_.DataFile()); }

 private:
  std::unique_ptr<kord::TKordTable> table_;
  kord::RecordBuilder builder_;
};

// Holds one employee's fixed data, with texts in UTF-8 that reach the forms through Table::Text.
// hruba feeds the monthly forms, while the yearly forms use hrubaRok + hruba.
struct Employee {
  int osoba;
  // titul may be empty, and FullName then leaves out the comma and title.
  const char *jmeno, *prijmeni, *titul, *rodneCislo, *narozen, *mistoNar;
  const char *ulice, *cisloDomu, *psc, *obec;
  double hruba, hrubaRok;
};

// Order matters here. Several writers pick an employee by position (n == 1, n == 2, kEmployees[2])
// for extra data, and UnionFees reads parallel arrays by the same index, so reordering or adding
// entries moves that data to someone else.
const Employee kEmployees[] = {
    {101, "Jiří", "Šedivý", "Ing.", "850314/1234", "14.3.1985", "Brno", "Kounicova", "12",
     "60200", "Brno", 38250.0, 420750.0},
    {102, "Markéta", "Žáková", "", "905522/3345", "22.5.1990", "Ústí nad Labem", "Masarykova",
     "1087/5", "40001", "Ústí nad Labem", 41200.0, 453200.0},
    {103, "Ondřej", "Čermák", "Bc.", "780901/0451", "1.9.1978", "Plzeň", "Klatovská", "210",
     "30100", "Plzeň", 35500.0, 390500.0},
};

// Holds the firm identity shared by all forms. Some forms join these constants with spaces and
// commas into one field rather than taking them separately.
const char kFirm[] = "Strojírny Vysočina a.s.";
const char kFirmStreet[] = "Nádražní";
const char kFirmNumber[] = "1234/56";
const char kFirmPsc[] = "58601";
const char kFirmCity[] = "Jihlava";
const char kIco[] = "12345678";

// Builds "prijmeni jmeno", then appends ", titul" only when titul is non-empty. An empty titul
// gives just the two names separated by one space.
std::string FullName(const Employee& e) {
  std::string s = std::string(e.prijmeni) + " " + e.jmeno;
  if (*e.titul) s += std::string(", ") + e.titul;
  return s;
}

// Joins street, house number and town only. The postcode goes to its own PSC field in each form
// that uses this address.
std::string Address(const Employee& e) {
  return std::string(e.ulice) + " " + e.cisloDomu + ", " + e.obec;
}

// C1W: one record per wage item; the person's totals repeat on every item.
void Payslips(const std::string& data) {
  // Adds the memo text once and writes its returned number to KonecVL on every record, so all
  // payslips share one memo entry. The memo file is saved next to the data file at the end.
  Table vp("F_VP");
  const int32_t memo = vp.Builder().AddMemo(
      Utf8ToWin1250("Děkujeme za vaši práci.\r\nMzdová účtárna, tel. 567 123 456"));
  // Lists the wage items in print order. Only the earning items carry a share, and their shares
  // sum to 1.0, so they add up to hruba. The deduction codes 801, 802 and 810 carry 0 and get
  // their amounts from castka below.
  struct Item {
    int dm;
    const char* nazev;
    double dny, hodiny, share;  // share of the gross wage; deductions are worked out below
  };
  const Item items[] = {
      {101, "Základní mzda", 20, 160, 0.86},
      {210, "Příplatek za práci přesčas", 0, 8, 0.05},
      {320, "Prémie měsíční", 0, 0, 0.09},
      {801, "Sociální pojištění zaměstnance 7,1 %", 0, 0, 0},
      {802, "Zdravotní pojištění zaměstnance 4,5 %", 0, 0, 0},
      {810, "Záloha na daň z příjmů po slevě na poplatníka", 0, 0, 0},
  };
  for (const Employee& e : kEmployees) {
    // Rounds the deductions to whole units before netting. For hruba 38250: sp = round(2715.75) =
    // 2716, zp = round(1721.25) = 1721, and dan = round(5737.5) − 2570 = 5738 − 2570 = 3168, since
    // std::round takes halves away from zero. So cista = 38250 − 2716 − 1721 − 3168 = 30645.
    const double sp = std::round(e.hruba * 0.071), zp = std::round(e.hruba * 0.045);
    const double dan = std::round(e.hruba * 0.15) - 2570;
    const double cista = e.hruba - sp - zp - dan;
    for (const Item& it : items) {
      // Writes the deduction codes as negative amounts. Any other code takes its share of hruba,
      // e.g. 0.86 × 38250 = 32895 for code 101.
      const double castka = it.dm == 801   ? -sp
                            : it.dm == 802 ? -zp
                            : it.dm == 810 ? -dan
                                           : it.share * e.hruba;
      // Makes each wage item its own record, so one employee fills six records and the three fill
      // eighteen, with person and total fields repeated identically on each. Sazba divides the
      // amount by hodiny only when hodiny is positive, e.g. 1912.5 / 8 = 239.0625 for the overtime
      // item at hruba 38250, and is 0 otherwise.
      vp.Begin()
          .Number("Imes", 1)
          .Text("Rok", "2026")
          .Number("Mesic", 11)
          .Text("NazevMes", "listopad")
          .Text("NazevPod", kFirm)
          .Text("Nazev", "SVYS")
          .Number("Osoba", e.osoba)
          .Number("PoradiPP", 1)
          .Number("PocetOsob", 3)
          .Text("TitulPred", e.titul)
          .Text("Jmeno", e.jmeno)
          .Text("Prijmeni", e.prijmeni)
          .Number("VyplMisto", 1)
          .Text("ZavStr", "210")
          .Text("Vykon", "0400")
          .Text("IC1Osoby", e.rodneCislo)
          .Text("Obec", e.obec)
          .Text("Ulice", e.ulice)
          .Text("PSC", e.psc)
          .Text("CisloDomu", e.cisloDomu)
          .Text("Narozen", e.narozen)
          .Number("DenPrNahr", e.hruba / 174.0)
          .Number("DenPrND", e.hruba * 12 / 365.0)
          .Number("DovStara", 3)
          .Number("DovNovN", 25)
          .Number("DovNovZ", 11.5)
          .Number("HrubaMzdaR", e.hrubaRok)
          .Number("KodZP", 111)
          .Text("NazevZP", "Všeobecná zdravotní pojišťovna České republiky")
          .Text("ZkrNazevZP", "VZP ČR")
          .Number("DM", it.dm)
          .Text("NazevDM", it.nazev)
          .Number("DnyPlPr", it.dny)
          .Number("Hodiny", it.hodiny)
          .Number("Sazba", it.hodiny > 0 ? castka / it.hodiny : 0)
          .Number("Castka", castka)
          .Number("HrubaMzda", e.hruba)
          .Number("CistaMzda", cista)
          .Number("KonecVL", memo)
          .Text("NazevStr", "Obrobna")
          .Text("NazevVykon", "Výroba převodovek")
          .Text("Vypracoval", "J. Nováková")
          .Text("ICOPodnik", kIco)
          .End();
    }
  }
  // Takes the memo file from the same builder that issued the memo number, so VYPLPAS.TAT matches
  // the KonecVL values stored in VYPLPAS.DAT.
  vp.Save(data + "/VYPLPAS.DAT");
  Save(data + "/VYPLPAS.TAT", vp.Builder().MemoFile());
}

// S0W, S0W1: the monthly overview for the health insurer.
void HealthOverview(const std::string& data) {
  Table zp("F_ZP");
  // Writes one record for the whole firm. Zaklad is the sum of the three hruba values (38250 +
  // 41200 + 35500 = 114950), and Odvod is 13.5 % of it, 15518.25. Both are literals and do not
  // follow kEmployees if its amounts change. Each Datum field holds a single digit, so the form
  // receives its value digit by digit.
  zp.Begin()
      .Number("Formular", 1)
      .Text("NazevV", kFirm)
      .Text("Ulice", std::string(kFirmStreet) + " " + kFirmNumber)
      .Text("CisloO", "56")
      .Text("PSC", kFirmPsc)
      .Text("MistoV", kFirmCity)
      .Text("Zkratka", "SVYS")
      .Text("Telefon1", "+420 567 123 456")
      .Text("Mesic", "11")
      .Text("Rok", "2026")
      .Text("ICO", kIco)
      .Text("NazevZP", "Všeobecná zdravotní pojišťovna České republiky")
      .Text("KodZP", "111")
      .Text("Kontakt", "Jana Nováková")
      .Number("PocetZ", 3)
      .Number("Zaklad", 114950)
      .Number("Odvod", 15518.25)
      .Text("DatumD1", "0")
      .Text("DatumD2", "8")
      .Text("DatumM1", "1")
      .Text("DatumM2", "2")
      .Text("DatumR1", "2")
      .Text("DatumR2", "0")
      .Text("DatumR3", "2")
      .Text("DatumR4", "6")
      .End();
  zp.Save(data + "/PREHLZP.DAT");
}

// M0W: certificates of taxable income.
void IncomeCertificates(const std::string& data) {
  Table t("F_PRIJMYI");
  // n is the employee's position in kEmployees and selects the extra blocks below.
  int n = 0;
  for (const Employee& e : kEmployees) {
    // Yearly income is hrubaRok plus one more month. For the first employee that is 420750 + 38250
    // = 459000, giving Pojistne 155142 and ZalDan 68850 − 30840 = 38010; 30840 is twelve times the
    // monthly 2570 used in Payslips.
    const double prijmy = e.hrubaRok + e.hruba;
    t.Begin()
        .Text("Rok", "2026")
        .Text("Osoba", std::to_string(e.osoba))
        .Text("JmenoPrij", FullName(e))
        .Number("VypM", 1)
        .Text("ZavStr", "210")
        .Text("Vykon", "0400")
        .Text("IC1Osoby", e.rodneCislo)
        .Text("AdresaTP", Address(e))
        .Text("PSC", e.psc)
        .Number("Prijmy", prijmy)
        .Text("ZuctVMes", "1 2 3 4 5 6 7 8 9 10 11 12")
        .Number("Pojistne", prijmy * 0.338)
        .Number("ZalDan", prijmy * 0.15 - 30840)
        .Number("Prijmy0131", e.hruba)
        .Number("Pojist0131", e.hruba * 0.338)
        .Number("ZalDan0131", e.hruba * 0.15 - 2570)
        .Text("Adresa1", kFirm)
        .Text("Adresa2", std::string(kFirmStreet) + " " + kFirmNumber)
        .Text("Adresa3", std::string(kFirmPsc) + " " + kFirmCity)
        .Text("Vyhotovil", "Jana Nováková, mzdová účetní")
        .Text("Telefon", "567 123 456")
        .Text("Podepsal", "A");
    // Holds ten characters padded with two trailing spaces, each sent to its own field IdentP1 …
    // IdentP10, so IdentP9 and IdentP10 hold a space. The array's terminating NUL is never read by
    // the loop.
    const char dic[] = "12345678  ";
    for (int i = 0; i < 10; ++i)
      t.Text("IdentP" + std::to_string(i + 1), std::string(1, dic[i]));
    // Gives the second employee the extra block starting at RSlevaDaD. Its RZVysl of 3120
    // reappears in AnnualSettlements, where it is added to that employee's zalohy.
    if (n == 1) {
      t.Number("RSlevaDaD", 15204)
          .Text("JmenoD1", "Tereza Žáková")
          .Text("ICDeti1", "155612/0034")
          .Text("DatD1", "1-12")
          .Text("JmenoD2", "Vojtěch Žák")
          .Text("ICDeti2", "190304/1120")
          .Text("DatD2", "1-12")
          .Number("RZ", 1)
          .Number("RZVysl", 3120)
          .Text("RZDne", "15.3.2027");
    }
    // Gives the third employee VyseUroku 48200, the same amount AnnualSettlements takes as NC_Urok
    // for n == 2.
    if (n == 2) {
      t.Number("VyseUroku", 48200)
          .Text("PredpUroky", "52 000")
          .Text("DatUrok", "1-12")
          .Text("StupenZTP1", "průkaz ZTP")
          .Text("DatZTP1", "1-12")
          .Text("Odpocet", "penzijní připojištění 24 000 Kč");
    }
    t.End();
    ++n;
  }
  t.Save(data + "/PRIJMYI.DAT");
}

// A3VW: annual tax settlements, with the parameter table that names the firm.
void AnnualSettlements(const std::string& data) {
  Table t("F_SOUBDANI");
  int n = 0;
  for (const Employee& e : kEmployees) {
    const double prijmy = e.hrubaRok + e.hruba;
    // nc is 24000 for everyone plus 48200 for the third employee, matching VyseUroku above, and
    // the base is then floored to whole hundreds. For n == 2: 426000 − 72200 = 353800, already
    // whole hundreds; a result such as 353850 would drop to 353800.
    const double nc = 24000 + (n == 2 ? 48200 : 0);
    const double zaklad = std::floor((prijmy - nc) / 100) * 100;
    const double dan = zaklad * 0.15;
    // Only the second employee's zalohy exceed dan − 30840, by 3120, so RozDanSlev and Vyplaceno
    // are 3120 there and 0 for the other two. For the first employee, (459000 − 24000) × 0.15 =
    // 65250, and minus 30840 gives 34410 for both DanPoSleve and zalohy.
    const double zalohy = dan - 30840 + (n == 1 ? 3120 : 0);
    t.Begin()
        .Text("Osoba", std::to_string(e.osoba))
        .Text("JmenoPrij", FullName(e))
        .Number("VyplMisto", 1)
        .Text("ZavStr", "210")
        .Text("Vykon", "0400")
        .Text("IC1Osoby", e.rodneCislo)
        .Text("AdresaTP", Address(e))
        .Text("PSC", e.psc)
        .Number("UhrnPrij", prijmy)
        .Number("UhrnPoj", 0)
        .Number("DZD", prijmy)
        .Number("NC_PP", 24000)
        .Number("NC_Urok", n == 2 ? 48200 : 0)
        .Number("NC_Celkem", nc)
        .Number("ZDBezNC", zaklad)
        .Number("VypDan", dan)
        .Number("DanPoSleve", dan - 30840)
        .Number("ZalDan", zalohy)
        .Number("RozDanSlev", zalohy - (dan - 30840))
        .Number("Vyplaceno", zalohy - (dan - 30840))
        .Number("Duchodce", 0)
        .Text("Nastup", "1.2.2015")
        .End();
    ++n;
  }
  t.Save(data + "/SOUBDANI.DAT");

  // Writes F_PARAM as a single record, saved as VYBERWIN.DAT beside SOUBDANI.DAT, and only here in
  // this tool. Its ICO is a ten-character literal rather than kIco.
  Table p("F_PARAM");
  p.Begin()
      .Text("Rok", "2026")
      .Text("ICO", "0012345678")
      .Text("DoplICO", "00")
      .Text("PodnikASRP", "001")
      .Text("NazevPodniku", kFirm)
      .Text("Nazev", "SVYS")
      .Text("PorSestavy", "00")
      .End();
  p.Save(data + "/VYBERWIN.DAT");
}

// S69W1: the overview of summary data, one line per taxpayer.
void SummaryOverview(const std::string& data) {
  Table t("F_SU1");
  int n = 0;
  for (const Employee& e : kEmployees) {
    const double prijmy = e.hrubaRok + e.hruba;
    // CisloRadku and PorCislo both run 1, 2, 3 with n. UhrnDane is floored after the subtraction,
    // e.g. 494400 × 0.15 − 30840 = 43320 for the second employee.
    t.Begin()
        .Text("Rok", "2026")
        .Text("KodSestavy", "1")
        .Number("Strana", 1)
        .Number("CisloRadku", n + 1)
        .Number("PorCislo", n + 1)
        .Text("Osoba", std::to_string(e.osoba))
        .Text("Jmeno", e.jmeno)
        .Text("Prijmeni", e.prijmeni)
        .Text("IC1Osoby", e.rodneCislo)
        .Text("Obec", e.obec)
        .Text("Ulice", e.ulice)
        .Text("PSC", e.psc)
        .Text("CisloDomu", e.cisloDomu)
        .Text("Narozen", e.narozen)
        .Text("ZemeSt", "CZ")
        .Number("Mesic", 12)
        .Text("MesicOdDo", "1-12")
        .Number("UhrnPrij", prijmy)
        .Number("UhrnPoj", 0)
        .Number("UhrnZD", prijmy)
        .Number("UhrnDane", std::floor(prijmy * 0.15 - 30840))
        .Text("Adresa1", kFirm)
        .Text("AdresaPl", std::string(kFirmStreet) + " " + kFirmNumber + ", " + kFirmCity)
        .Text("FinUraduV", "Jihlavě");
    // Uses the same padded ten-character value as in IncomeCertificates, split one character per
    // IdentP field.
    const char dic[] = "12345678  ";
    for (int i = 0; i < 10; ++i)
      t.Text("IdentP" + std::to_string(i + 1), std::string(1, dic[i]));
    t.End();
    ++n;
  }
  t.Save(data + "/SU1.DAT");
}

// A441: confirmations of paid trade-union fees.
void UnionFees(const std::string& data) {
  Table t("F_A441");
  // slovy and castka are indexed by the employee's position, so each needs one entry per
  // kEmployees element, in the same order. The text at an index is paired with the amount at that
  // index.
  const char* slovy[] = {"čtyřitisícedvěstěšedesát korun", "třitisícepětsetdvacet korun",
                         "čtyřitisícedevadesát korun"};
  const double castka[] = {4260, 3520, 4090};
  int n = 0;
  for (const Employee& e : kEmployees) {
    t.Begin()
        .Number("Imes", 0)
        .Text("Rok", "2026")
        .Text("NazevPod", kFirm)
        .Text("Nazev", "SVYS")
        .Number("Osoba", e.osoba)
        .Number("PoradiPP", 1)
        .Number("PocetOsob", 3)
        .Text("TitulPred", e.titul)
        .Text("Jmeno", e.jmeno)
        .Text("Prijmeni", e.prijmeni)
        .Text("IC1Osoby", e.rodneCislo)
        .Text("Obec", e.obec)
        .Text("Ulice", e.ulice)
        .Text("PSC", e.psc)
        .Text("CisloDomu", e.cisloDomu)
        .Text("Narozen", e.narozen)
        .Number("Castka", castka[n])
        .Text("CastkaSlov", slovy[n])
        .Text("OdbOrNazev", "Základní organizace OS KOVO Strojírny Vysočina")
        .Text("OdbOrSidlo", std::string(kFirmStreet) + " " + kFirmNumber + ", " + kFirmPsc + " " +
                                kFirmCity)
        .Text("OdbOrIC", "45678901")
        .Text("SmlouvaV", "Jihlavě")
        .Text("SmlouvaVys", "Pavel Dvořák, předseda ZO")
        .End();
    ++n;
  }
  t.Save(data + "/A441.DAT");
}

// S65W: pension-insurance record sheets, with the firm identity table.
void PensionRecords(const std::string& data) {
  Table t("F_ELDP");
  int n = 0;
  for (const Employee& e : kEmployees) {
    std::string rc = e.rodneCislo;
    // RodnePrij differs from prijmeni only for the second employee. VymZaklad1 is the same yearly
    // sum, hrubaRok + hruba, that the tax forms use.
    t.Begin()
        .Text("Osoba", std::to_string(e.osoba))
        .Number("VyplMisto", 1)
        .Text("ZavStr", "210")
        .Text("Vykon", "0400")
        .Text("Poradi", "01")
        .Text("Rok", "2026")
        .Text("TypELDP", "01")
        .Text("Prijmeni", e.prijmeni)
        .Text("Jmeno", e.jmeno)
        .Text("Titul", e.titul)
        .Text("DatNar", e.narozen)
        .Text("RodneCislo", rc)
        .Text("Ulice", e.ulice)
        .Text("CisloDomu", e.cisloDomu)
        .Text("RodnePrij", n == 1 ? "Dvořáková" : e.prijmeni)
        .Text("Obec", e.obec)
        .Text("Posta", e.obec)
        .Text("PSC", e.psc)
        .Text("Stat", "CZ")
        .Text("Kod11", "1")
        .Text("CKod1", "1")
        .Text("DenOd1", "01")
        .Text("MesicOd1", "01")
        .Text("DenDo1", "31")
        .Text("MesicDo1", "12")
        .Text("CDenOd1", "01.01.")
        .Text("CDenDo1", "31.12.")
        .Number("Dny1", 365)
        .Number("VymZaklad1", e.hrubaRok + e.hruba)
        .Text("DatVyhELDP", "15.1.2027")
        .Text("Vytvoreno", "15.1.2027")
        .Text("KodELDP", "01")
        .Text("MistoNar", e.mistoNar)
        .Text("ICO", kIco)
        .Text("KodOSSZ", "587")
        .Text("MistniOSSZ", "Okresní správa sociálního zabezpečení Jihlava");
    // Sets the twelve fields X101 … X112 to "X". %02d pads the month so each name stays four
    // characters, which with its NUL fits name[8].
    for (int m = 1; m <= 12; ++m) {
      char name[8];
      std::snprintf(name, sizeof name, "X1%02d", m);
      t.Text(name, "X");
    }
    // These 12 days match DocPN01KD and the VylDoby total in SicknessAttachment, which uses the
    // same employee, kEmployees[2].
    if (n == 2) {  // sick in March: excluded days on the first line
      t.Number("VylDoby1", 12);
    }
    t.End();
    ++n;
  }
  t.Save(data + "/ELDP.DAT");

  // Writes the firm identity table as a single record, saved under the fixed name BSIDENTP.000
  // rather than as a .DAT file.
  Table bs("BSIDENTP");
  bs.Begin()
      .Text("Telefon", "567 123 456")
      .Text("Adresa1", kFirm)
      .Text("Sidlo", "")
      .Text("Adresa4", kFirmCity)
      .Text("IdentP", "CZ12345678")
      .Text("VarSymbol", "1234567890")
      .Text("Adresa6", kFirmStreet)
      .Text("PSC", kFirmPsc)
      .Text("CisloDomu", kFirmNumber)
      .Text("Stat", "CZ")
      .Text("NazevOSSZ", "OSSZ Jihlava")
      .Text("AdrOSSZ2", "VZP ČR, regionální pobočka Jihlava")
      .Text("AdrOSSZ3", "Masarykovo náměstí 1")
      .Text("AdrOSSZ4", "586 01 Jihlava")
      .Text("MOdeslani", "Jihlava")
      .End();
  bs.Save(data + "/BSIDENTP.000");
}

// S34: the attachment to a sickness-benefit claim for one employee.
void SicknessAttachment(const std::string& data) {
  Table t("F_NDCSSZ");
  // Uses the third employee, the one whose pension record shows 12 excluded days.
  const Employee& e = kEmployees[2];
  std::string rc = e.rodneCislo;
  // Splits rc around the slash at index 6 for RC1 and RC2. substr(0, 6) takes the six characters
  // before it and substr(7) everything after, so a value shaped NNNNNN/NNNN gives NNNNNN and NNNN.
  // This holds only while the slash sits at index 6, as in every kEmployees entry.
  t.Begin()
      .Text("A1", std::to_string(e.osoba))
      .Number("DatumOd", Date(2026, 11, 3))
      .Number("DatumDo", Date(2026, 11, 21))
      .Number("Doklad", 40213)
      .Text("NPodniku", kFirm)
      .Text("Adresa2", std::string(kFirmStreet) + " " + kFirmNumber)
      .Text("Adresa3", std::string(kFirmPsc) + " " + kFirmCity)
      .Text("ICO", kIco)
      .Text("VarSymbol", "1234567890")
      .Number("Hodiny", 40)
      .Text("ZnakND", "1")
      .Text("Legitimace", "E123456789")
      .Text("PrijmeniJm", FullName(e))
      .Text("RC1", rc.substr(0, 6))
      .Text("RC2", rc.substr(7))
      .Text("VznikPP", "1.2.2015")
      .Text("KodPC", "1")
      .Text("NazevPC", "pracovní poměr")
      .Text("RozMesicOd", "11")
      .Text("RozMesicDo", "10")
      .Text("RozRokOd", "2025")
      .Text("RozRokDo", "2026")
      .Number("DelkaSmeny", 8)
      .Text("KodOSSZ", "587")
      .Text("NazevOSSZ", "OSSZ Jihlava")
      .Text("CSSZPrij", "Nováková")
      .Text("CSSZJmeno", "Jana")
      .Text("Telefon", "567 123 456")
      .Text("Email", "mzdy@svys.cz")
      .Text("Prijmeni", e.prijmeni)
      .Text("Jmeno", e.jmeno)
      .Text("DocPN01Od", "10.3.2026")
      .Text("DocPN01Do", "21.3.2026")
      .Number("DocPN01KD", 12);
  // Lists twelve month labels in order; entry m pairs with field suffix m + 1.
  const char* months[] = {"11/2025", "12/2025", "01/2026", "02/2026", "03/2026", "04/2026",
                          "05/2026", "06/2026", "07/2026", "08/2026", "09/2026", "10/2026"};
  double total = 0;
  for (int m = 0; m < 12; ++m) {
    // Field names run MesicRok01 … MesicRok12 and likewise for the other two. The 16 bytes hold
    // the longest name, ten characters plus NUL.
    char rok[16], zak[16], vyl[16];
    std::snprintf(rok, sizeof rok, "MesicRok%02d", m + 1);
    std::snprintf(zak, sizeof zak, "VymerZak%02d", m + 1);
    std::snprintf(vyl, sizeof vyl, "VylDoby%02d", m + 1);
    // Gives only the fifth month (m == 4) a lower base, 21400, and 12 excluded days; all others
    // take 35500. total is then 11 × 35500 + 21400 = 411900, and VylDobyC repeats the 12 days.
    const double z = m == 4 ? 21400 : 35500;
    total += z;
    t.Text(rok, months[m]).Number(zak, z).Number(vyl, m == 4 ? 12 : 0);
  }
  t.Number("VymerZakC", total).Number("VylDobyC", 12).End();
  t.Save(data + "/NDCSSZ.DAT");
}

// S421: the monthly overview of social-insurance premium.
void SocialOverview(const std::string& data) {
  Table t("F_CSSZ");
  // As in HealthOverview, PojZakl is the sum of the three hruba values, 114950, and PojOdvod is 33
  // % of it, 37933.5. Both are literals that need updating by hand if kEmployees changes.
  t.Begin()
      .Text("ObdobiMR", "11/2026")
      .Text("KodOSSZ", "587")
      .Text("NazevOSSZ", "Okresní správa sociálního zabezpečení Jihlava")
      .Text("Nazev", kFirm)
      .Text("ICO", kIco)
      .Text("VarSymbol", "1234567890")
      .Text("Ulice", kFirmStreet)
      .Text("CisloDomu", kFirmNumber)
      .Text("Obec", kFirmCity)
      .Text("PSC", kFirmPsc)
      .Text("KodSazby", "A")
      .Number("PojZakl", 114950)
      .Number("PojOdvod", 37933.5)
      .Number("NahrMzdy", 4180)
      .Number("NemDny", 9)
      .Number("NemCastka", 5210)
      .Text("Ucet", "123456789/0100")
      .Text("DenPlatby", "20.12.2026")
      .Text("CSSZPrij", "Nováková")
      .Text("CSSZJmeno", "Jana")
      .Text("Telefon", "567 123 456")
      .Text("DatVypl", "8.12.2026")
      .Text("ZemeSt", "CZ")
      .Text("Email", "mzdy@svys.cz")
      .End();
  t.Save(data + "/CSSZ.DAT");
}

// X113, X11931..X11935: notices of employment start and end.
void EmploymentNotices(const std::string& data) {
  Table t("F_X113");
  int n = 0;
  for (const Employee& e : kEmployees) {
    // Reports exactly one employee, the second, as leaving and the others as starting. The field
    // name itself is chosen by leaves, so a leaving record sets DJob_To and Odhl and never
    // DJob_Fro or Prihl, and a starting record the reverse.
    const bool leaves = n == 1;
    std::string rc = e.rodneCislo;
    // bno is rc with the slash at index 6 removed, so NNNNNN/NNNN becomes ten characters.
    std::string bno = rc.substr(0, 6) + rc.substr(7);
    // Chooses sqnr from rc's first two characters. "90" and "85" get their own values, and every
    // other prefix falls to "1978", including any new employee's.
    t.Begin()
        .Text("Osoba", std::to_string(e.osoba))
        .Number("Vlastni", 0)
        .Text("Dep", "210")
        .Text("CAct", "01")
        .Number("Dat", Date(2026, 11, 28))
        .Text("C_Bno", bno)
        .Text("C_Name_Sur", e.prijmeni)
        .Text("C_Name_Fir", e.jmeno)
        .Text("C_Name_Tit", e.titul)
        .Text("C_Birt_Nam", n == 1 ? "Dvořáková" : e.prijmeni)
        .Text("C_Birt_Cit", e.mistoNar)
        .Text("C_Stat_Mal", n == 1 ? "Ž" : "M")
        .Text("C_Stat_Cnt", "CZ")
        .Text("NStObc", "Česká republika")
        .Text("C_Adr_Str", e.ulice)
        .Text("C_Adr_Num", e.cisloDomu)
        .Text("C_Adr_Pnu", e.psc)
        .Text("C_Adr_Cit", e.obec)
        .Text("NC_Adr_Cnt", "Česká republika")
        .Text("Act", "4")
        .Text("Comp_ID", kIco)
        .Text("Comp_Nam", kFirm)
        .Text("Comp_Str", kFirmStreet)
        .Text("Comp_Num", kFirmNumber)
        .Text("Comp_Pnu", "586 01")
        .Text("Comp_Cit", kFirmCity)
        .Text("Job_Rel", "1")
        .Text("Insh_Cnr", "111")
        .Text("NazevOSSZ", "Okresní správa sociálního zabezpečení Jihlava")
        .Number("PocPriloh", 0)
        .Text("DBirt_Dat", e.narozen)
        .Text("DDat", "28.11.2026")
        .Text(leaves ? "DJob_To" : "DJob_Fro", leaves ? "30.11.2026" : "1.12.2026")
        .Text(leaves ? "Odhl" : "Prihl", "X")
        .Text("CFro", leaves ? "2026-11-30" : "2026-12-01")
        .Text("Obdobi", "12/2026")
        .Text("NObdobi", "prosinec 2026")
        .Text("CisloPlatce", "1234567890")
        .Text("Comp_VS", leaves ? "O" : "P")
        .Text("Inso_Nam", "Všeobecná zdravotní pojišťovna České republiky")
        .Text("sqnr", rc.substr(0, 2) == "90" ? "1990" : (rc.substr(0, 2) == "85" ? "1985" : "1978"))
        .End();
    ++n;
  }
  t.Save(data + "/X113.DAT");
}

}  // namespace

int main(int argc, char** argv) {
  // With anything but exactly one argument, arg stays empty, and the usage check below rejects it.
  const std::string arg = argc == 2 ? argv[1] : "";
  // Handles --help before the folder check: it prints usage to stdout and exits with 0.
  if (arg == "--help") {
    std::cout << "usage: make_demo_data FOLDER\n  writes the demo's Kord tables to FOLDER/data\n";
    return 0;
  }
  // An option is no folder: "--help" must not become one full of tables.
  if (argc != 2 || arg.empty() || arg[0] == '-') {
    // Sends usage errors to stderr with exit code 2, before any folder or file is written.
    std::cerr << "usage: make_demo_data FOLDER\n";
    return 2;
  }
  // Puts all files into a data subfolder. create_directories also makes FOLDER if it is missing
  // and does nothing when both already exist.
  const std::string data = std::string(argv[1]) + "/data";
  std::filesystem::create_directories(data);
  // Each writer builds its own tables from kEmployees and the firm constants. None reads what
  // another wrote, and each file name is written by only one of them.
  Payslips(data);
  HealthOverview(data);
  IncomeCertificates(data);
  AnnualSettlements(data);
  SummaryOverview(data);
  UnionFees(data);
  PensionRecords(data);
  SicknessAttachment(data);
  SocialOverview(data);
  EmploymentNotices(data);
  std::cout << "demo data in " << data << "\n";
  return 0;
}
