// `rtm render`: a template laid out with the records of a json export (or
// none) and written to any file device, for the people who keep the RB folder.
#pragma once

#include <ostream>

namespace rtm {

// `rtm render TEMPLATE [--data=[PIPELINE=]FILE.json]... [--link=DETAIL.FIELD=MASTER.FIELD]...
// [--device=NAME] --output=FILE [--dpi=N] [--quality=N] [--pdfa] [--sheet-per-page]` (see
// render_data.h for the records): the device by name or by the output's
// extension.
// Lists what the engine skipped on `err`.
int Render(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace rtm
