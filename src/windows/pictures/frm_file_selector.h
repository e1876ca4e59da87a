#pragma once
#include "windows/window_life.h"
#include "platform/widgets.h"

#include <array>
#include <memory>
#include <string>

namespace sparkwell {

class EngineContext;
class ToolWindowSet;

// The File Selector Module window: the four particle and four mask pictures with previews.
// It writes the file settings on "Apply Files" and leaves the reload to the command relay.
class frmFileSelector {
public:
    explicit frmFileSelector(ToolWindowSet& windows);
    ~frmFileSelector();
    frmFileSelector(const frmFileSelector&) = delete;
    frmFileSelector& operator=(const frmFileSelector&) = delete;

    Window& window() { return *window_; }
    WindowLife life() const { return life_; }

    // Fills the eight rows from the engine's file settings; logs ": Particle file info received".
    void UpdateFileInfo();
    // The open-file dialog: a path of an existing file, or empty text.
    std::string SelectedFile();
    void cmdPFile_Click(int row);
    void cmdMaskFile_Click(int row);
    void picPart_Click(int row);
    void picMaskFile_Click(int row);
    void cmdPFileDel_Click(int row);
    void cmdMaskFileDel_Click(int row);
    void ApplyPictureFiles();  // "Apply Files"
    void cmdCancel_Click();    // "Exit"

    Frame* Frame1 = nullptr;
    Frame* Frame2 = nullptr;
    std::array<Label*, 4> lblPFile{};
    std::array<Label*, 4> lblMaskFile{};
    std::array<TextBox*, 4> txtPFile{};
    std::array<TextBox*, 4> txtMaskFile{};
    std::array<Button*, 4> cmdPFile{};
    std::array<Button*, 4> cmdMaskFile{};
    std::array<Button*, 4> cmdPFileDel{};
    std::array<Button*, 4> cmdMaskFileDel{};
    std::array<PictureBox*, 4> picPart{};
    std::array<PictureBox*, 4> picMaskFile{};
    Button* cmdCancel = nullptr;
    Button* cmdApply = nullptr;

private:
    ToolWindowSet& windows_;
    const WindowLife life_;
    EngineContext& context_;
    std::unique_ptr<Window> window_;
};

}  // namespace sparkwell
