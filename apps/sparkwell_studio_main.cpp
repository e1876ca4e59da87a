// sparkwell-studio: a scene on the desktop, with the particles animating in real time.
#include "studio/studio_options.h"
#include "studio/studio_window.h"

#include <QApplication>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Help needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << sparkwell::kStudioHelp;
            return 0;
        }
    }
    QApplication app(argc, argv);  // takes the toolkit's own options out of argv
    QApplication::setApplicationName("Sparkwell Studio");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        const sparkwell::StudioOptions options = sparkwell::parseStudioOptions(arguments);
        sparkwell::StudioWindow window(options);
        // The studio ends with its own window, whatever tool windows are still open.
        QApplication::setQuitOnLastWindowClosed(false);
        window.onClosed = [](int exitCode) { QApplication::exit(exitCode); };
        window.show();
        return QApplication::exec();
    } catch (const sparkwell::StudioError& e) {
        std::cerr << "sparkwell-studio: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        // Anything else that escapes ends the studio with its reason rather than an abort.
        std::cerr << "sparkwell-studio: " << e.what() << "\n";
        return 1;
    }
}
