#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace sparkwell {

// The sparkwell command line: `run`, `routine` and `demo` over the headless host. Returns the
// process exit code: 0 done, 1 the script stopped at a runtime error or produced nothing to
// write, 2 bad input (options, files, syntax) with nothing written.
int commandLineMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    bool errIsTerminal = false);

}  // namespace sparkwell
