// The studio's scene document on its own, without a window: its text and what counts as saved,
// its steps across new scenes, saving under a new name, the file it was opened from, the title.
#include "studio/document/scene_document.h"

#include "base/failure.h"
#include "host/scene_files.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

const std::string kOpening = "Component(\"Sparkwell\").Object.StartParticles\r\n";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

EditStep step(const char* label) { return EditStep{label, {}, {}, std::nullopt, std::nullopt}; }

TEST(SceneDocument, CountsAsSavedOnlyWhileItsTextIsWhatItsFileHolds) {
    SceneDocument document;
    std::string shown;  // what a view following the listeners would show
    document.onStarted = [&](const std::string& text) { shown = text; };
    document.onLineAdded = [&](const std::string& line) { shown += line + "\r\n"; };
    document.setScriptPath("/scenes/snow.scene");
    document.startScene(kOpening, true);
    EXPECT_FALSE(document.modified()) << "a scene read from its file";

    document.addEdit({"WindPower", "3"});
    EXPECT_TRUE(document.modified());
    EXPECT_EQ(document.text(), kOpening + "Component(\"Sparkwell\").Object.WindPower = \"3\"\r\n");
    EXPECT_EQ(shown, document.text());

    TempFolder folder;
    EXPECT_EQ(document.saveAs(folder.file("tuned")), folder.file("tuned.scene"));
    EXPECT_EQ(readFile(folder.file("tuned.scene")), document.text());
    EXPECT_EQ(document.savedPath(), folder.file("tuned.scene"));
    EXPECT_FALSE(document.modified());
    EXPECT_EQ(document.scriptPath(), "/scenes/snow.scene") << "saving is not running another script";

    // Setting the wind back is a line of its own: the text is no longer what was saved.
    document.addEdit({"WindPower", "0"});
    EXPECT_TRUE(document.modified());
    EXPECT_EQ(shown, document.text());
}

// An opened background is a step whose undo starts the scene again from its own text: back at
// the text that was saved, the scene is saved again, and the steps stay to be redone.
TEST(SceneDocument, ASceneStartedAgainFromItsTextKeepsTheStepsAndTheSavedText) {
    TempFolder folder;
    SceneDocument document;
    document.setScriptPath(folder.file("scene.scene"));
    document.startScene(kOpening, true);
    document.addEdit({"EmitterXPos", "30"});
    const std::string edited = document.saveAs(folder.file("scene.scene"));
    const std::string savedText = document.text();
    document.history().push(step("Open background"));
    document.startScene(kOpening, false);  // the scene as its file has it, on the new background
    EXPECT_TRUE(document.modified()) << "the edit saved is not in the text";

    ASSERT_NE(document.history().undo(), nullptr);
    document.startScene(savedText, false);  // undone: the scene as it stood
    EXPECT_FALSE(document.modified());
    EXPECT_TRUE(document.history().canRedo());
    EXPECT_EQ(document.savedPath(), edited);

    document.startScene(kOpening, true);  // read from its file again
    EXPECT_FALSE(document.history().canRedo());
    EXPECT_FALSE(document.history().canUndo());
    EXPECT_FALSE(document.modified());
}

TEST(SceneDocument, ASaveThatFailsChangesNothing) {
    TempFolder folder;
    SceneDocument document;
    document.startScene(kOpening, true);
    const std::string saved = document.saveAs(folder.file("kept.scene"));
    document.addEdit({"WindPower", "3"});

    const std::string reason = failureOf([&] { document.saveAs(folder.file("no such folder/other")); });
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(document.savedPath(), saved);
    EXPECT_TRUE(document.modified());
    EXPECT_FALSE(std::filesystem::exists(folder.file("no such folder")));
}

TEST(SceneDocument, SaveGoesBackToTheAuthorsOwnFileButNeverToABuiltInScene) {
    TempFolder folder;
    const std::string own = folder.file("mine.scene");
    std::ofstream(own) << kOpening;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {own, own},
        {defaultSceneScriptPath(), ""},
        {builtInAssetsFolder() + "/presets/bubbles.scene", ""},
        {builtInAssetsFolder() + "/demo/../presets/confetti.scene", ""},
        {"", ""},
    };
    for (const auto& [opened, savedPath] : cases) {
        SceneDocument document;
        document.openedFrom(opened);
        EXPECT_EQ(document.savedPath(), savedPath) << opened;
    }
    SceneDocument document;
    document.openedFrom(own);
    document.forgetSavedPath();
    EXPECT_EQ(document.savedPath(), "");
    EXPECT_EQ(document.suggestedExportPath(), "effect.gif");
    document.openedFrom(own);
    EXPECT_EQ(document.suggestedExportPath(), folder.file("mine.gif"));
}

TEST(SceneDocument, TheTitleNamesTheScriptAndTheBackgroundByFileName) {
    struct Case {
        const char* script;
        const char* background;
        const char* title;
    };
    for (const Case& c : std::vector<Case>{
             {"/a/snow.scene", "/b/sky.png", "Sparkwell Studio \u2014 snow.scene[*] on sky.png"},
             {"snow 100%.scene", "%1.png", "Sparkwell Studio \u2014 snow 100%.scene[*] on %1.png"},
             {"", "", "Sparkwell Studio \u2014 [*] on "},
         }) {
        SceneDocument document;
        document.setScriptPath(c.script);
        document.setBackgroundPath(c.background);
        EXPECT_EQ(document.title(), c.title);
    }
}

TEST(SceneDocument, ItsTextReadsAgainAsAScriptOfItsOwnFolder) {
    SceneDocument document;
    document.setScriptPath("/scenes/snow.scene");
    const LoadedScript script = document.scriptOfText(kOpening);
    EXPECT_EQ(script.path, "/scenes/snow.scene");
    EXPECT_EQ(script.assetsFolder, "/scenes");
    EXPECT_EQ(script.text, kOpening);
    EXPECT_EQ(script.script.statements.size(), 1u);

    document.setScriptPath("snow.scene");
    EXPECT_EQ(document.scriptOfText(kOpening).assetsFolder, ".");
    EXPECT_THROW(document.scriptOfText("Component(\"Sparkwell\").Object.WindPower = \r\n"), SceneFileError);
}

}  // namespace
}  // namespace sparkwell::test
