// sparkwell: scene scripts on the headless host, from the command line.
#include "cli/command_line.h"
#include "export/output_file.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::ios::sync_with_stdio(false);
    // Ctrl+C or a kill leaves no half-written output behind.
    sparkwell::removeUnfinishedOutputsOnInterrupt();
    return sparkwell::commandLineMain(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
