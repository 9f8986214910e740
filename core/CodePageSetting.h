#pragma once
// The code page of the program's files, logs and protocol text for this user: chosen once, at the
// first start, from the locale, and kept in the settings store ("Setting" / "CodePage"), so that a
// later change of locale leaves every file the program wrote readable.
#include <QString>

namespace CodePageSetting {

// Sets the code page of this run: the stored one; with no settings stored at all (a first start)
// the locale's (LC_ALL, else LC_CTYPE, else LANG), stored; a store an earlier version wrote
// without it 1252 (its files are 1252), stored. VELQUIST_CODEPAGE naming a code page overrides it
// for the run only. A value that names none is logged and passed over: a stored one reads as
// 1252 and stays for the user to mend.
void choose();

} // namespace CodePageSetting
