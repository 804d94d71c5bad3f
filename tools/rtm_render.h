// `rtm render`: a template laid out with the records of a json export (or
// none) and written to PDF or PNG, for the people who keep the RB folder.
#pragma once

#include <ostream>

namespace rtm {

// `rtm render TEMPLATE [--data=[PIPELINE=]FILE.json]... [--link=DETAIL.FIELD=MASTER.FIELD]...
// --output=OUT.pdf|OUT.png [--dpi=N]` (see render_data.h for the records).
// Lists what the engine skipped on `err`.
int Render(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace rtm
