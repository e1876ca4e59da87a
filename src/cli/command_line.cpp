#include "cli/command_line.h"

#include "cli/progress_bar.h"
#include "cli/run_command.h"
#include "cli/run_options.h"
#include "cli/sweep_command.h"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <new>
#include <ostream>

namespace sparkwell {

int commandLineMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    bool errIsTerminal) {
    // Standard error's bar is taken off its line however the run ends, a signal included.
    if (errIsTerminal && &err == &std::cerr) ProgressBar::clearOnInterrupt(STDERR_FILENO);
    try {
        if (!arguments.empty() && arguments[0] == "sweep") return sweepCommand(parseSweepOptions(arguments), out, err);
        const RunOptions o = parseRunOptions(arguments);
        if (o.help) {
            out << kCommandLineHelp;
            return 0;
        }
        if (o.command == "routine") return routineCommand(o, out, err);
        return runCommand(o, out, err, errIsTerminal);
    } catch (const UsageError& e) {
        err << "sparkwell: " << e.message << "\n";
        return 2;
    } catch (const std::bad_alloc&) {
        err << "sparkwell: out of memory: the run needs more than this machine gives it\n";
        return 1;
    } catch (const std::exception& e) {
        // Whatever escapes a command ends it with its reason, never an abort; unfinished
        // outputs are removed as their owners unwind.
        err << "sparkwell: " << e.what() << "\n";
        return 1;
    } catch (...) {
        err << "sparkwell: the run stopped on an unexpected failure\n";
        return 1;
    }
}

}  // namespace sparkwell
