// The regional settings `rtm render` prints a foreign template with: the
// separators, date and time formats, month and day names of a locale, and
// the words of the page-set captions ("Page 1 of 6").
#pragma once

#include <string>

#include "platform/regional.h"

namespace rtm {

// `name` as the environment writes locales ("pt_BR.UTF-8", "en-US",
// "de_DE@euro", "fr"). C, POSIX and an empty name give the Czech settings
// tiskform prints with (platform::RegionalSettings::FromEnvironment). Throws
// std::invalid_argument naming a locale that no language is known for.
platform::RegionalSettings RegionalSettingsForLocale(const std::string& name);

// The locale the environment names for dates and messages: LC_ALL, LC_TIME, LANG.
std::string EnvironmentLocaleName();

}  // namespace rtm
