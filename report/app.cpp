/*
 * Runs the tiskform program end to end: it parses the options, answers help or version, and then
 * either hands the positional arguments to the preview window or runs the job on the console. On
 * the console path a TFTiskform loads and binds the data, and its outcome decides what follows: a
 * message, printing through PrintToDevice, or a JSON or CSV export. The export goes through an
 * AtomicFile, so only a complete file replaces the target. Positional arguments are converted from
 * UTF-8 to Windows-1250 before the job sees them.
 */
#include "report/app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/win1250.h"
#include "report/data_export.h"
#include "report/exit_codes.h"
#include "report/home_folder.h"
#include "report/options.h"
#include "report/print_devices.h"
#include "report/print_job.h"
#include "report/run.h"
#include "report/windows/display_session.h"
#include "report/windows/screen_device.h"

namespace report {
namespace {

using platform::Utf8ToWin1250;

const char* const kVersion = "tiskform 0.1.0";

const char* const kHelp =
    "usage: tiskform [--device=NAME] [--output=PATH] KodSestavy FB Cesta Soubor [SkSoubor\n"
    "                [vyska levy pravy horni dolni [BSIDENTP [varianta]]]]\n"
    "\n"
    "  --device=NAME  screen (the print preview, default), printer, a file: pdf,\n"
    "                 png, jpeg, bmp, tiff, svg, html, xhtml, rtf, xlsx, wk1, wq1,\n"
    "                 ps; json or csv (the loaded data, without printing)\n"
    "  --output=PATH  the file; its extension names the device when --device is\n"
    "                 not given; \"-\" is standard output (json and csv);\n"
    "                 OUT.png becomes OUT-1.png, OUT-2.png, ... (png, jpeg, bmp, svg)\n"
    "  --dpi=N        resolution of the pictures (default 150)\n"
    "  --quality=N    JPEG quality from 1 to 100 (default 85)\n"
    "  --pdfa         the pdf device writes PDF/A-2b, for archiving\n"
    "  --pdf-engine=NAME  direct (our own PDF writer, default) or qt (Qt's, as\n"
    "                 the preview paints; --pdfa then writes PDF/A-1b)\n"
    "  --outline      the PDF's bookmarks of the groups, whatever the template says\n"
    "  --sheet-per-page  the xlsx device makes a sheet of each page\n"
    "  --printer=NAME the printer device's printer (default: the system's default)\n"
    "  --help         this text\n"
    "  --version      the program's version\n"
    "\n"
    "TISKFORM_DEVICE and TISKFORM_OUTPUT stand in for the options. TISKFORM_HOME\n"
    "is the folder with RB\\, TISKFORM.INI and TISKFORM.LOG; without it, the\n"
    "program's folder, or the current folder when the program is installed (in\n"
    "/usr/bin or another system folder, or one the user cannot write to).\n";

// Windows need a display: an X server or a Wayland compositor.
bool DisplayAvailable() {
  // A variable set to an empty value counts as unset.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

// The N-field message and any other message box of the reader.
class SinkToUi : public platform::MessageSink {
 public:
  explicit SinkToUi(UserInterface& ui) : ui_(ui) {}
  // The title is ignored; only errors go to ShowError, and every other kind goes to ShowMessage.
  void Show(const std::string& text, const std::string&, platform::MessageKind kind) override {
    if (kind == platform::MessageKind::Error)
      ui_.ShowError(text);
    else
      ui_.ShowMessage(text);
  }

 private:
  UserInterface& ui_;
};

// Writing over a file the job reads would destroy it for a picture of it.
bool WritesOverAnInput(const TFTiskform& form, const std::string& output, UserInterface& ui) {
  // Stops at the first input the output names, after reporting it once.
  for (const std::string& input : form.InputFiles())
    if (platform::SameFile(output, input)) {
      ui.ShowError("Cannot write " + Utf8ToWin1250(output) + ": the job reads that file");
      return true;
    }
  return false;
}

}  // namespace

int RunTiskform(int argc, const char* const* argv) {
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, o, error)) {
    std::string text = "tiskform: " + error + "\n" + kHelp;
    // kHelp ends with a line break; dropping it avoids an empty line after the help text.
    text.pop_back();  // the line break WriteErrorLine adds
    platform::WriteErrorLine(text);
    return kExitBadOption;
  }
  if (o.help || o.version) {
    std::cout << (o.help ? kHelp : kVersion) << (o.help ? "" : "\n");
    // Output errors may only show at the flush; they end the run with kExitError.
    if (!std::cout.flush()) {
      platform::WriteErrorLine(std::string("tiskform: cannot write to standard output: ") +
                               std::strerror(errno));
      return kExitError;
    }
    return kExitOk;
  }
  ConsoleUserInterface ui;
  std::unique_ptr<DisplaySession> display;
  // Only the screen device tries a display session, and only when a display variable is set.
  if (o.device == "screen" && DisplayAvailable())
    display = std::make_unique<DisplaySession>(argc > 0 ? argv[0] : nullptr);
  // A session can exist without a usable display. windows is then false and the job runs on the
  // console, where a bound result for the screen device ends in the error below.
  const bool windows = display && display->HasDisplay();
  // Fewer than four positional arguments show the usage message and still exit with kExitOk.
  if (o.positional.size() < 4) {
    const std::string usage =
        Utf8ToWin1250("Tiskform: ####CHYBA - Příliš málo parametrů, zadejte minimálně:\r\n"
                      "Tiskform KódSestavy FB Cesta Soubor\r\n"
                      "Kde FB je: F..S formulářem   B..Bez formuláře\r\n"
                      "\r\n"
                      "podpora@paylon.cz          www.paylon.cz");
    if (windows) {
      ShowUsageDialog(usage);
      return kExitOk;
    }
    ui.ShowError(usage);
    return kExitOk;
  }
  if (windows) {
    std::vector<std::string> args;
    for (const std::string& a : o.positional) args.push_back(Utf8ToWin1250(a));
    return RunScreenDevice(std::move(args), HomeFolder(argc > 0 ? argv[0] : nullptr));
  }
  // The preview path returned above, so only the console run installs this sink.
  auto sink = std::make_shared<SinkToUi>(ui);
  platform::SetMessageSink(sink);

  std::vector<std::string> args;
  for (const std::string& a : o.positional) args.push_back(Utf8ToWin1250(a));
  TFTiskform form(std::move(args), HomeFolder(argc > 0 ? argv[0] : nullptr), ui);
  const bool dataDevice = IsDataDevice(o.device);
  const RunOutcome outcome = form.FormShow(!dataDevice);
  // This is the default code; the kBound branch below may replace it with the result of printing
  // or export.
  int code = ExitCodeOf(outcome, o.device == "screen");
  bool printed = false;
  switch (outcome) {
    case RunOutcome::kNoForm:
      // Silent in a window, as the payroll system expects; a batch caller
      // must be able to tell it from a printed job.
      if (o.device != "screen") ui.ShowError("no form for report code " + form.ReportCode());
      break;
    case RunOutcome::kMissingTemplate:
    case RunOutcome::kError:
      break;
    case RunOutcome::kBound: {
      // Reaching here with the screen device means no window could open; the message names the
      // likeliest cause it can find in the environment.
      if (o.device == "screen") {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        std::string why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        if (display && platform && *platform)
          why = std::string("the window system QT_QPA_PLATFORM names (") + platform +
                ") cannot be started";
        else if (display)
          why = "the one named by DISPLAY or WAYLAND_DISPLAY cannot be reached";
        ui.ShowError("The print preview needs a display, and " + Utf8ToWin1250(why) +
                     "; print to a file with --device=pdf --output=FILE.pdf");
        code = kExitError;
        break;
      }
      // Standard output ("-") and the printer device never write a file, so only a real output
      // path is checked against the inputs and written atomically.
      const bool toFile = !o.output.empty() && o.output != "-" && o.device != "printer";
      if (toFile && WritesOverAnInput(form, o.output, ui)) {
        code = kExitError;
        break;
      }
      if (!dataDevice) {
        code = PrintToDevice(form, o, ui);
        printed = code == kExitOk;
        break;
      }
      // A file is written beside its target and renamed over it when
      // complete, so a failed export never leaves half a file behind.
      std::unique_ptr<platform::AtomicFile> file;
      FILE* out = stdout;
      if (toFile) {
        int fd = -1;
        try {
          file = std::make_unique<platform::AtomicFile>(o.output);
          // The FILE gets its own duplicate descriptor, so fclose closes that one and leaves the
          // AtomicFile's descriptor for Commit or discard.
          fd = ::dup(file->fd());
        } catch (const platform::Exception& e) {
          ui.ShowError(e.what());
          code = kExitError;
          break;
        }
        // A failed dup or fdopen is reported with errno; a descriptor that fdopen did not take is
        // closed here.
        if (fd < 0 || !(out = ::fdopen(fd, "wb"))) {
          ui.ShowError("Cannot create file " + Utf8ToWin1250(o.output) + ": " +
                       std::strerror(errno));
          if (fd >= 0) ::close(fd);
          code = kExitError;
          break;
        }
      }
      bool ok = o.device == "json"
                    ? ExportJson(*form.Mem(), form.ReportCode(),
                                 platform::DisplayPath(form.TemplatePath()), out)
                    : ExportCsv(*form.Mem(), out);
      // errno is saved at once, before fclose, Commit or the message text can overwrite it.
      int err = errno;
      if (toFile) {
        // fclose flushes any data still buffered, so its failure fails an export that had looked
        // good; an earlier failure keeps its own errno.
        if (std::fclose(out) != 0 && ok) {
          ok = false;
          err = errno;
        }
        try {
          // Commit runs only for a complete export, and a throw from it counts as a failure like
          // any other.
          if (ok) file->Commit();
        } catch (const platform::Exception&) {
          ok = false;
          err = errno;
        }
        file.reset();  // gone unless committed
      }
      if (!ok) {
        ui.ShowError("Cannot write " + Utf8ToWin1250(toFile ? o.output : "standard output") + ": " +
                     std::strerror(err));
        code = kExitError;
      }
      break;
    }
  }
  // Without a window the run ends as if the main window had been closed (a
  // printed job has closed it already, where the preview would); a missing
  // template ends the program without closing it (the tables are closed as
  // the form goes away).
  if (outcome != RunOutcome::kMissingTemplate && !printed) form.FormClose();
  if (printed) TraceEndOfPrint(form.Trace());
  // The sink refers to the local ui, so it is removed before ui goes out of scope.
  platform::SetMessageSink(nullptr);
  return code;
}

}  // namespace report
