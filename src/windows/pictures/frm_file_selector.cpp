#include "windows/pictures/frm_file_selector.h"

#include "base/failure.h"
#include "control/engine_context.h"
#include "control/general_functions.h"
#include "control/guarded.h"
#include "windows/designer/frm_debug.h"
#include "windows/tool_window_set.h"
#include "platform/platform.h"

#include <optional>
#include <string>

namespace sparkwell {
namespace {

constexpr int kRowY[4] = {40, 88, 136, 184};
constexpr int kPreviewY[4] = {24, 72, 120, 168};
constexpr int kPreviewSide = 49;
constexpr const char* kParticleCaptions[4] = {"Root pariticle:", "1st rebirth:", "2nd rebirth:", "3rd rebirth:"};
constexpr const char* kMaskCaptions[4] = {"Root mask:", "1st rebirth mask:", "2nd rebirth mask:",
                                          "3rd rebirth mask:"};

std::string indexed(const char* name, int row) { return name + std::to_string(row); }

// The row's controls, either frame's: one routine serves the particle and the mask side.
struct Row {
    TextBox& path;
    PictureBox& preview;
    Button& remove;
};

// Previews decode at the size of their box: a large picture is never held whole for them.
Image previewOf(Platform& platform, const std::string& path) {
    PictureLimits limits;
    limits.fitWidth = kPreviewSide;
    limits.fitHeight = kPreviewSide;
    return platform.pictureLoader().load(path, limits);
}

void showFile(Platform& platform, const Row& row, const std::string& path) {
    row.path.setText(path);
    row.preview.setPicture(previewOf(platform, path));
    row.remove.setEnabled(true);
}

void clearRow(const Row& row) {
    row.path.setText("");
    row.preview.setPicture(std::nullopt);
    row.remove.setEnabled(false);
}

// Control arrays hold rows 0 to 3; any other index is the caller's fault, told as such.
int checkedRow(int row) {
    if (row < 0 || row >= 4) throw Failure(kSubscriptOutOfRange);
    return row;
}

// A choose routine's body: what kind of file ("Particle", "Mask") names it in the log.
void chooseFile(frmFileSelector& selector, ToolWindowSet& windows, EngineContext& context, const char* kind,
                const Row& row) {
    Platform& platform = context.platform();
    const WindowLife life = selector.life();
    const std::string chosen = selector.SelectedFile();
    // The dialog and its box let the host's events run: the window, and the row with it, may
    // be gone, or be another window now.
    if (chosen.empty() || !windows.isLoaded(life)) return;
    // The field shows the path first: a file that will not load still leaves it there.
    row.path.setText(chosen);
    row.preview.setPicture(previewOf(platform, chosen));
    row.remove.setEnabled(true);
    context.logOnTop(std::string(": ") + kind + " file: " + row.path.text() + " loaded");
}

void removeFile(EngineContext& context, const char* kind, const Row& row) {
    // The path is logged before it goes.
    context.logOnTop(std::string(": ") + kind + " file: " + row.path.text() + " deleted");
    clearRow(row);
}

}  // namespace

frmFileSelector::frmFileSelector(ToolWindowSet& windows)
    : windows_(windows),
      life_(windows.newWindowLife()),
      context_(windows.context()),
      window_(context_.platform().createWindow("frmFileSelector")) {
    Window& w = *window_;
    w.setClientSize(821, 511);
    Frame1 = &w.addFrame("Frame1", "Particle Files", nullptr, Place{8, 8, 801, 225});
    Frame2 = &w.addFrame("Frame2", "Mask Files", nullptr, Place{8, 240, 801, 225});
    for (int k = 0; k < 4; ++k) {
        const int y = kRowY[k];
        // The captions take the width of the longest ("1st rebirth mask:") and the path the rest.
        lblPFile[k] = &w.addLabel(indexed("lblPFile", k), kParticleCaptions[k], Frame1, Place{62, y, 116, 17});
        txtPFile[k] = &w.addTextBox(indexed("txtPFile", k), false, Frame1, Place{182, y, 523, 19});
        cmdPFile[k] = &w.addButton(indexed("cmdPFile", k), "...", Frame1, Place{712, y, 17, 17});
        cmdPFileDel[k] = &w.addButton(indexed("cmdPFileDel", k), "Remove", Frame1, Place{736, y, 57, 17});
        picPart[k] = &w.addPictureBox(indexed("picPart", k), Frame1, Place{8, kPreviewY[k], kPreviewSide, kPreviewSide});

        lblMaskFile[k] = &w.addLabel(indexed("lblMaskFile", k), kMaskCaptions[k], Frame2, Place{62, y, 116, 17});
        txtMaskFile[k] = &w.addTextBox(indexed("txtMaskFile", k), false, Frame2, Place{182, y, 523, 19});
        cmdMaskFile[k] = &w.addButton(indexed("cmdMaskFile", k), "...", Frame2, Place{712, y, 17, 17});
        cmdMaskFileDel[k] = &w.addButton(indexed("cmdMaskFileDel", k), "Remove", Frame2, Place{736, y, 57, 17});
        picMaskFile[k] = &w.addPictureBox(indexed("picMaskFile", k), Frame2,
                                          Place{8, kPreviewY[k], kPreviewSide, kPreviewSide});

        cmdPFile[k]->onClick([this, k] { cmdPFile_Click(k); });
        cmdMaskFile[k]->onClick([this, k] { cmdMaskFile_Click(k); });
        picPart[k]->onClick([this, k] { picPart_Click(k); });
        picMaskFile[k]->onClick([this, k] { picMaskFile_Click(k); });
        cmdPFileDel[k]->onClick([this, k] { cmdPFileDel_Click(k); });
        cmdMaskFileDel[k]->onClick([this, k] { cmdMaskFileDel_Click(k); });
    }
    cmdCancel = &w.addButton("cmdCancel", "Exit", nullptr, Place{600, 472, 97, 33});
    cmdApply = &w.addButton("cmdApply", "Apply Files", nullptr, Place{712, 472, 97, 33});
    cmdCancel->onClick([this] { cmdCancel_Click(); });
    cmdApply->onClick([this] { ApplyPictureFiles(); });
    // The close box unloads the window like "Exit"; the unload step logs the closing.
    w.onCloseRequest([owner = &windows_] { owner->unloadFileSelector(); });

    runGuarded(context_.platform(), "C3", [this] {
        window_->setTitle(" Sparkwell 1.0 File Selector Module");
        UpdateFileInfo();
    });
}

frmFileSelector::~frmFileSelector() = default;

void frmFileSelector::UpdateFileInfo() {
    Platform& platform = context_.platform();
    runGuarded(platform, "C6", [&] {
        const EngineState& s = context_.state();
        for (int k = 0; k < 4; ++k) {
            const std::string file = s.ParticleFile[k];
            const Row row{*txtPFile[k], *picPart[k], *cmdPFileDel[k]};
            if (FileExists(platform, file)) showFile(platform, row, file);
            else clearRow(row);
        }
        for (int k = 0; k < 4; ++k) {
            const std::string file = s.MaskingFile[k];
            const Row row{*txtMaskFile[k], *picMaskFile[k], *cmdMaskFileDel[k]};
            if (FileExists(platform, file)) showFile(platform, row, file);
            else clearRow(row);
        }
        context_.logOnTop(": Particle file info received");
    });
}

std::string frmFileSelector::SelectedFile() {
    EngineContext& context = context_;
    Platform& platform = context.platform();
    std::string selected;
    runGuarded(platform, "C5", [&] {
        OpenFileRequest request;
        request.owner = window_.get();
        request.title = ": Please select an image file...";
        request.filters = {
            {"All Picture Files", "*.bmp;*.dib;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur"},
            {"Bitmap (*.bmp;*.dib)", "*.bmp;*.dib"},
            {"GIF Images (*.gif)", "*.gif"},
            {"JPEG Images (*.jpg)", "*.jpg"},
            {"Metafiles (*.wmf;*.emf)", "*.wmf;*.emf"},
            {"Icons (*.ico;*.cur)", "*.ico;*.cur"},
        };
        request.selectedFilter = 1;
        // The author may type a name; a missing file is told below rather than by the dialog.
        request.fileMustExist = false;

        const std::optional<std::string> answer = platform.openFileDialog(request);
        if (!answer) return;
        const std::string path = answer->substr(0, answer->find('\0'));
        if (FileExists(platform, path)) {
            selected = path;
            return;
        }
        platform.messageBox(kStyleExclamation, "File not found...", "The following file was not found: " + path);
        context.setStatusLine("The file " + path + " does not exist. Please select a valid file.");
    });
    return selected;
}

void frmFileSelector::cmdPFile_Click(int row) {
    runGuarded(context_.platform(), "C1", [&] {
        const int k = checkedRow(row);
        chooseFile(*this, windows_, context_, "Particle", Row{*txtPFile[k], *picPart[k], *cmdPFileDel[k]});
    });
}

void frmFileSelector::cmdMaskFile_Click(int row) {
    runGuarded(context_.platform(), "C2", [&] {
        const int k = checkedRow(row);
        chooseFile(*this, windows_, context_, "Mask", Row{*txtMaskFile[k], *picMaskFile[k], *cmdMaskFileDel[k]});
    });
}

void frmFileSelector::picPart_Click(int row) {
    runGuarded(context_.platform(), "C11", [&] { cmdPFile_Click(row); });
}

void frmFileSelector::picMaskFile_Click(int row) {
    runGuarded(context_.platform(), "C10", [&] { cmdMaskFile_Click(row); });
}

void frmFileSelector::cmdPFileDel_Click(int row) {
    runGuarded(context_.platform(), "C8", [&] {
        const int k = checkedRow(row);
        removeFile(context_, "Particle", Row{*txtPFile[k], *picPart[k], *cmdPFileDel[k]});
    });
}

void frmFileSelector::cmdMaskFileDel_Click(int row) {
    runGuarded(context_.platform(), "C9", [&] {
        const int k = checkedRow(row);
        removeFile(context_, "Mask", Row{*txtMaskFile[k], *picMaskFile[k], *cmdMaskFileDel[k]});
    });
}

void frmFileSelector::ApplyPictureFiles() {
    Platform& platform = context_.platform();
    runGuarded(platform, "C4", [&] {
        EngineState& s = context_.state();
        // A field that names no existing file empties its slot.
        for (int k = 0; k < 4; ++k) {
            const std::string& path = txtPFile[k]->text();
            s.ParticleFile[k] = FileExists(platform, path) ? path : "0";
        }
        for (int k = 0; k < 4; ++k) {
            const std::string& path = txtMaskFile[k]->text();
            s.MaskingFile[k] = FileExists(platform, path) ? path : "0";
        }
        // The relay reloads the pictures on its next tick; until then the engine draws the old ones.
        s.CommandCode = 99;
        windows_.designer().AdjustControls();
        context_.logOnTop(": New picture files applied");
    });
}

void frmFileSelector::cmdCancel_Click() {
    ToolWindowSet& windows = windows_;
    // Unloading destroys this object: nothing of it is touched afterwards.
    runGuarded(context_.platform(), "C7", [&windows] { windows.unloadFileSelector(); });
}

}  // namespace sparkwell
