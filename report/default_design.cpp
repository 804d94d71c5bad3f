/*
 * Builds the fallback report design in memory: fixed component names, one printer setup, and
 * header, detail and footer bands of one height with nothing in them. Each call returns a new
 * value, so a caller may change it freely.
 */
#include "report/default_design.h"

namespace report {

engine::Report DefaultReportDesign() {
  engine::Report r;
  r.name = "R_X113";
  r.className = "TppReport";
  r.dataPipelineName = "ppDBPipeline1";
  engine::PrinterSetup& ps = r.printerSetup;
  ps.paperName = "A4";
  ps.paperSize = 9;
  ps.paperWidth = 215900;
  ps.paperHeight = 279401;
  ps.marginTop = 6350;
  ps.marginBottom = 1270;
  ps.marginLeft = 3810;
  ps.marginRight = 6350;
  ps.documentName = "Report";
  ps.printerName = "Default";
  ps.binName = "Default";
  const struct {
    engine::BandKind kind;
    const char* name;
  } bands[] = {{engine::BandKind::kHeader, "ppHeaderBand1"},
               {engine::BandKind::kDetail, "ppDetailBand1"},
               {engine::BandKind::kFooter, "ppFooterBand1"}};
  for (const auto& b : bands) {
    engine::Band band;
    band.kind = b.kind;
    band.name = b.name;
    band.height = 13229;
    r.bands.push_back(band);
  }
  return r;
}

}  // namespace report
