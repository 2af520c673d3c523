// Key scripts: one step a line, run against the device's front program.
//   press KEY [MS]   down, held MS milliseconds (repeating), up
//   down KEY / up KEY
//   type TEXT        digits, '*' and '#'
//   wait MS
//   shot FILE.png    a screenshot once the front program is idle
//   answer ok|cancel|yes|no|retry   the open message box
//   set NAME VALUE...               a device setting, as `handset set`
//   # a comment
// KEY: soft1 soft2 up down left right action 0-9 star pound back power.
#pragma once

#include <string>
#include <vector>

namespace handset_tool {

struct ScriptStep {
    int line = 0;
    std::string verb;
    std::vector<std::string> arguments;
};

// Parses a script; false with "file:line: why" in error.
bool ParseKeyScript(const std::string &path, std::vector<ScriptStep> *steps, std::string *error);
// Runs the steps in order; false with the failing step's reason.
bool RunKeyScript(const std::string &path, const std::vector<ScriptStep> &steps, std::string *error);

// `handset set` for the settings that take more than NAME VALUE or need a
// check: battery N [charging] | battery none | memory BYTES | clock
// "YYYY-MM-DD HH:MM:SS" | mms-limit BYTES. Returns false when
// the setting is not one of these (the plain setter takes it); *status is
// the command's exit status otherwise.
bool SetDeviceSetting(const std::vector<std::string> &arguments, int *status);

} // namespace handset_tool
