// The payslip job of the whole-program benchmarks: `count` payslips (F_VP
// records, as the payroll system hands them over) in FOLDER/data/VP.DAT,
// and the demo templates in FOLDER/home/RB for the print devices; tiskform
// prints them with `C1W F FOLDER/data VP.DAT SKSOUBOR`.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "forms/layouts.h"
#include "kord/builder.h"

namespace benchjob {

inline void MakePayslipJob(const std::string& folder, int count) {
  std::filesystem::create_directories(folder + "/data");
  std::filesystem::create_directories(folder + "/home/RB");
#ifdef DEMO_FORMS_DIR
  std::filesystem::copy(DEMO_FORMS_DIR, folder + "/home/RB",
                        std::filesystem::copy_options::overwrite_existing |
                                                 std::filesystem::copy_options::recursive);
#endif
  auto table = forms::CreateTable(*forms::FindTableLayout("F_VP"));
  kord::RecordBuilder b(*table);
  const int32_t memo = b.AddMemo("Konec v\xFDplatn\xEDho listu\r\nDal\x9A\xED \xF8\xE1\x64\x65k");
  for (int i = 0; i < count; ++i) {
    b.Begin();
    b.SetNumber("Imes", 1);
    b.SetText("Rok", "2026");
    b.SetNumber("Mesic", 1 + i % 12);
    b.SetText("NazevMes", "listopad");
    b.SetText("NazevPod", "Mzdov\xE1 \xFA\xE8t\xE1rna s.r.o.");
    b.SetNumber("Osoba", i);
    b.SetNumber("PoradiPP", 1);
    b.SetText("Jmeno", "Jan");
    b.SetText("Prijmeni", "Nov\xE1k");
    b.SetText("Obec", "Brno");
    b.SetText("Ulice", "Dlouh\xE1");
    b.SetText("PSC", "60200");
    b.SetText("Narozen", "1.2.1980");
    b.SetNumber("HrubaMzdaR", 400000 + i);
    b.SetNumber("Hodiny", 160.5);
    b.SetNumber("Sazba", 250.25);
    b.SetNumber("HrubaMzda", 30000 + i % 1000 + 0.5);
    b.SetNumber("CistaMzda", 23000 + i % 700 + 0.25);
    b.SetNumber("KonecVL", memo);
    b.End();
  }
  std::ofstream(folder + "/data/VP.DAT", std::ios::binary) << b.DataFile();
  std::ofstream(folder + "/data/VP.TAT", std::ios::binary) << b.MemoFile();
}

}  // namespace benchjob
