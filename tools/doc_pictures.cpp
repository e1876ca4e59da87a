// Draws the studio's pictures in docs/: the studio with the effect overlay on a preset, and the
// preset gallery with its thumbnails. Run on Qt's offscreen platform, no display needed:
//
//   QT_QPA_PLATFORM=offscreen make_doc_pictures [DOCS_FOLDER]   (default: the project's docs)

#include "host/scene_files.h"
#include "platform/imageio/image_files.h"
#include "studio/host_view.h"
#include "studio/preset_gallery.h"
#include "studio/studio_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Lets the event loop run until done() or the time is up.
template <class Done>
bool runUntil(Done done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

bool save(const QImage& image, const std::filesystem::path& path) {
    if (image.save(QString::fromStdString(path.string()), "PNG")) {
        std::cout << "written " << path.string() << "\n";
        return true;
    }
    std::cerr << "make_doc_pictures: cannot write " << path.string() << "\n";
    return false;
}

int makePictures(int argc, char** argv) {
    const std::filesystem::path docs = argc > 1 ? argv[1] : SPARKWELL_DOCS;
    const std::string presets = sparkwell::builtInPresetsFolder();
    bool ok = true;
    {
        // The magic dust rises from a wide random area: the overlay shows it with its corners.
        sparkwell::StudioOptions options;
        options.script = presets + "/magic_dust.scene";
        sparkwell::StudioWindow studio(options);
        studio.show();
        studio.resize(930, 560);
        if (!runUntil([&] { return studio.framesPresented() >= 30; }, 20000)) {
            std::cerr << "make_doc_pictures: the studio presented no frames\n";
            return 1;
        }
        studio.view().refreshPlacement();
        pause(200);
        ok = save(studio.grab().toImage(), docs / "studio-effect-overlay.png") && ok;
        studio.close();
    }
    {
        sparkwell::PresetGallery gallery(presets, sparkwell::readPictureFile(sparkwell::defaultBackgroundPath()));
        gallery.show();
        const int count = static_cast<int>(gallery.presets().size());
        if (!runUntil([&] { return gallery.thumbnailsDrawn() == count; }, 60000)) {
            std::cerr << "make_doc_pictures: the gallery did not draw its thumbnails\n";
            return 1;
        }
        pause(100);
        ok = save(gallery.grab().toImage(), docs / "preset-gallery.png") && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    try {
        return makePictures(argc, argv);
    } catch (const std::exception& e) {
        // A scene or picture that cannot be had ends the tool with its reason, not an abort.
        std::cerr << "make_doc_pictures: " << e.what() << "\n";
        return 1;
    }
}
