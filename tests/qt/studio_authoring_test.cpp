// The studio as an author uses it over time: reports that repeat at every cycle, undo and
// redo, the Script pane and saved scenes, the question before edits are dropped, the engine's
// state in the status bar and the Designer's tooltips.
#include "studio/studio_window.h"

#include "windows/designer/frm_debug.h"
#include "host/scene_files.h"
#include "windows/pictures/frm_file_selector.h"
#include "host/scene_session.h"
#include "script/script_runner.h"
#include "platform/imageio/image_files.h"
#include "platform/qt/qt_widgets.h"
#include "studio/tool_windows/designer_tooltips.h"
#include "studio/document/edit_history.h"
#include "studio/document/recent_files.h"
#include "studio/document/scene_text.h"
#include "studio/repeated_reports.h"
#include "studio/script_pane.h"
#include "support/world.h"
#include "studio_support.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sparkwell::test {
namespace {

using Answer = QMessageBox::StandardButton;


// The file is read in binary mode, so CRLF line breaks reach the comparisons as written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Settings as "Name=value" lines, so that a difference shows by name.
std::string settingsText(const std::vector<PropertyEdit>& properties) {
    std::string text;
    for (const PropertyEdit& p : properties) text += p.name + "=" + p.value + "\n";
    return text;
}

// The studio on an 800 x 600 gradient with its settings kept in a folder of the test's own.
// Message boxes are answered at once and recorded; the studio's questions are recorded and
// answered from answers (Cancel when it runs out).
class StudioAuthoringTest : public ::testing::Test {
protected:
    // User-scope settings in both formats go to this test's own folder, so the recent-files list
    // and any other settings the studio writes stay inside the test.
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.path().string()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settings.path().string()));
    }
    // Writes an 800 x 600 background and the given script into folder, builds the studio on them,
    // and returns only once the component's timer runs.
    void start(const std::string& scriptText, bool answerAtOnce = true) {
        writePngFile(makeBackground(800, 600), folder.file("background.png"));
        writeFileText(folder.file("scene.scene"), scriptText);
        studio = makeStudio(folder.file("scene.scene"), folder.file("background.png"), messages, answerAtOnce);
        // Each question takes the front of answers. With answers {Yes}, the first question gets
        // Yes and any later one gets Cancel.
        studio->platform().answerQuestionsWith([this](const StudioPlatform::Question& q) {
            questions.push_back(q.title.toStdString());
            if (answers.empty()) return QMessageBox::Cancel;
            const Answer answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        // closedWith stays at -1 until the studio reports its close; tests wait for 0.
        studio->onClosed = [this](int code) { closedWith = code; };
        studio->show();
        // An enabled tmrInit is taken as the sign that the scene started; the wait lasts up to 20
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return studio->control().tmrInit().enabled(); }, 20000))
            << "the scene did not start";
    }
    void writeFileText(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    void letItAnimate() {
        // The count starts from the current total, so the wait is for three new frames whatever
        // ran before.
        const int before = studio->framesPresented();
        ASSERT_TRUE(QTest::qWaitFor([&] { return studio->framesPresented() >= before + 3; }, 20000))
            << "no frames presented";
    }
    // The Designer, opened if it is not shown (opening it again fills its fields anew).
    QWidget& designer() {
        ToolWindowSet& windows = studio->windows();
        // The Designer is opened when it does not exist yet or is hidden. A shown Designer is
        // reused, so fields already typed into keep their text.
        if (!windows.hasDesigner() || !windows.designer().window().visible()) studio->openDesigner();
        QWidget* window = qtWidgetOf(studio->windows().designer().window());
        if (window == nullptr) throw std::runtime_error("no Designer");
        return *window;
    }
    // The author's typing into a Designer field, replacing what it holds.
    void type(const char* field, const QString& text) {
        auto* edit = designer().findChild<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr) << field;
        // Selecting everything first makes the typed text replace the field's contents; keyClicks
        // then types it key by key, as the author would.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void pressApply() {
        // cmdApply is a backend widget; qobject_cast yields null if its toolkit widget is not a
        // QPushButton, and the assert catches that.
        auto* apply = qobject_cast<QPushButton*>(qtWidgetOf(*studio->windows().designer().cmdApply));
        ASSERT_NE(apply, nullptr);
        QTest::mouseClick(apply, Qt::LeftButton);
    }
    QAction& action(const char* name) {
        // Actions are found by object name. A missing one throws, so the test fails with the name
        // instead of through a null pointer.
        auto* found = studio->findChild<QAction*>(name);
        if (found == nullptr) throw std::runtime_error(std::string("no action ") + name);
        return *found;
    }
    int count(const std::string& piece) const {
        // Counts the messages that contain piece; a message that holds it twice still counts once.
        int n = 0;
        for (const std::string& m : messages)
            if (m.find(piece) != std::string::npos) ++n;
        return n;
    }

    // Members are destroyed in reverse order, so studio goes before messages and before both
    // temporary folders.
    TempFolder folder;
    TempFolder settings;
    std::vector<std::string> messages;  // before the studio, which records into it until it is gone
    std::unique_ptr<StudioWindow> studio;
    std::vector<std::string> questions;
    std::vector<Answer> answers;
    // -1 means that no close has been reported yet.
    int closedWith = -1;
};

// --- a report at every cycle ---

TEST(RepeatedReports, ShowsAReportOnceAsksAtItsFirstRepeatFromTheTimersAndCountsTheRest) {
    struct Report {
        const char* text;
        bool fromTick;
        RepeatedReports::Verdict verdict;
    };
    using V = RepeatedReports::Verdict;
    // A report repeated from the timer gets Show, then Ask at its first repeat, then Count. A
    // different text, or the same text from an author's action, breaks the run and starts it again
    // with Show. Repeats from actions alone are shown every time.
    const std::vector<std::pair<const char*, std::vector<Report>>> cases = {
        {"the same at every tick", {{"A", true, V::Show}, {"A", true, V::Ask}, {"A", true, V::Count}, {"A", true, V::Count}}},
        {"another report starts again", {{"A", true, V::Show}, {"B", true, V::Show}, {"B", true, V::Ask}}},
        {"an author's action between", {{"A", true, V::Show}, {"A", false, V::Show}, {"A", true, V::Show}, {"A", true, V::Ask}}},
        {"the same from actions only", {{"A", false, V::Show}, {"A", false, V::Show}, {"A", false, V::Show}}},
    };
    for (const auto& [name, reports] : cases) {
        // Each case gets a fresh RepeatedReports, so no case's history carries into the next.
        RepeatedReports repeats;
        for (std::size_t k = 0; k < reports.size(); ++k)
            EXPECT_EQ(repeats.see("Unexpected error...", reports[k].text, reports[k].fromTick), reports[k].verdict)
                << name << ", report " << k;
    }
    // Five ticks with the same report give Show, Ask and then three Counts, so counted is 3.
    RepeatedReports repeats;
    for (int k = 0; k < 5; ++k) repeats.see("T", "A", true);
    EXPECT_EQ(repeats.counted(), 3);
    repeats.reset();
    EXPECT_EQ(repeats.see("T", "A", true), RepeatedReports::Verdict::Show) << "a mended setting starts afresh";
}

// Movement speed 1e9 applied in the Designer makes every render cycle overflow.
TEST_F(StudioAuthoringTest, AnOverflowAtEveryCycleIsShownOnceAndTheAuthorMayStopTheEngineOrKeepItRunning) {
    // Each round starts its own studio and clears the recorded messages and questions, so the Yes
    // and No rounds are judged apart.
    for (const Answer answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Stop engine" : "Keep running");
        messages.clear();
        questions.clear();
        start(offsetSnowScene());
        letItAnimate();
        // The answer is queued before the edit, because the question comes from the timer while
        // the test waits below.
        answers = {answer};
        type("txtPSpeed", "1e9");
        pressApply();

        ASSERT_TRUE(QTest::qWaitFor([&] { return !questions.empty(); }, 20000)) << "the studio never asked";
        ASSERT_EQ(questions, std::vector<std::string>{"The effect keeps failing"});
        // One box and one question: the first overflow was shown, the first repeat asked, and by
        // then at least two overflow messages were recorded.
        EXPECT_EQ(studio->platform().reportsShown(), 1) << "the repeats were shown as boxes";
        EXPECT_GE(count("in routine A2:\r\nOverflow"), 2);
        if (answer == QMessageBox::Yes) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !studio->control().tmrInit().enabled(); }, 5000));
            EXPECT_EQ(studio->engineStateText(), "Stopped");
            // With its timer off no render cycle runs: whatever is still queued does not report.
            const int reports = count("Overflow");
            for (int k = 0; k < 50; ++k) QCoreApplication::processEvents();
            EXPECT_EQ(count("Overflow"), reports) << "the engine went on failing";
        } else {
            // When the engine keeps running, overflows go on being recorded up to five. There is
            // still one box and one question, and the repeats are counted into the repeat text and
            // the status label.
            ASSERT_TRUE(QTest::qWaitFor([&] { return count("Overflow") >= 5; }, 20000)) << "the engine stopped";
            EXPECT_TRUE(studio->control().tmrInit().enabled());
            EXPECT_EQ(studio->platform().reportsShown(), 1);
            EXPECT_EQ(questions.size(), 1u) << "asked again";
            EXPECT_TRUE(studio->repeatText().contains("Unexpected error...")) << studio->repeatText().toStdString();
            EXPECT_TRUE(studio->findChild<QLabel*>("repeatStatus")->text().contains("more times"));
        }
        answers = {QMessageBox::Discard};
        // close() may return false when the studio closes later, and the wait for closedWith 0
        // covers that case. Discard answers the unsaved-edits question that the applied speed
        // raises.
        ASSERT_TRUE(studio->close() || QTest::qWaitFor([&] { return closedWith == 0; }, 5000));
        // closedWith goes back to -1 so the next round's close is told apart from this one.
        studio.reset();
        closedWith = -1;
    }
}

TEST_F(StudioAuthoringTest, QuitWorksWhileAReportIsOpenAndLeavesTheStudioWindowUnblocked) {
    // false makes reports open as real boxes with their own event loop, so the checks must run
    // from a timer inside that loop.
    start(offsetSnowScene(), false);  // real boxes
    letItAnimate();
    bool studioBlocked = true;
    bool quitSeenOpen = false;
    bool designerTookInput = true;
    // Run from within the box's own loop: the test's code does not return while it waits.
    auto* poll = new QTimer(studio.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, studio.get(), [&, poll] {
        if (!studio->platform().reportOpen()) return;
        poll->stop();
        quitSeenOpen = true;
        // A modal window would block input to the studio; while the report is open, none may
        // exist.
        studioBlocked = QGuiApplication::modalWindow() != nullptr;
        // The Designer waits for the box as it would for a modal one.
        QTest::mouseClick(qtWidgetOf(*studio->windows().designer().cmdStopEngine), Qt::LeftButton);
        // A nonzero CommandCode after the Stop click is taken as the Designer having acted on it.
        designerTookInput = studio->control().state().CommandCode != 0;
        answers = {QMessageBox::Discard};
        // The quit is triggered from inside the report's loop; Discard answers the unsaved-edits
        // question so the quit goes through.
        action("quit").trigger();
    });
    poll->start();
    type("txtPSpeed", "1e9");
    pressApply();

    // The wait is on closedWith, not on the box. Quitting must also close the open report and stop
    // the timer, as the checks below show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closedWith == 0; }, 20000)) << "the studio did not close";
    EXPECT_TRUE(quitSeenOpen);
    EXPECT_FALSE(studioBlocked) << "the report blocked the studio's window";
    EXPECT_FALSE(designerTookInput) << "the Designer took a click while the report waited";
    EXPECT_EQ(questions, std::vector<std::string>{"Unsaved edits"});
    EXPECT_FALSE(studio->control().tmrInit().enabled());
    EXPECT_FALSE(studio->platform().reportOpen());
}

// --- undo, redo and the Script pane ---

TEST(EditHistory, UndoesInReverseOrderAndANewStepDropsWhatWasUndone) {
    // Three steps are pushed, and undo hands them back newest first. nextRedo looks at the step
    // redo would return without moving.
    EditHistory history;
    for (const char* label : {"one", "two", "three"}) history.push(EditStep{label, {}, {}, std::nullopt, std::nullopt});
    EXPECT_EQ(history.undo()->label, "three");
    EXPECT_EQ(history.undo()->label, "two");
    EXPECT_EQ(history.nextRedo()->label, "two");
    EXPECT_EQ(history.redo()->label, "two");
    // At this point three still waits to be redone. Pushing four drops it, so undo then goes four,
    // two, one and finally returns nullptr.
    history.push(EditStep{"four", {}, {}, std::nullopt, std::nullopt});
    EXPECT_FALSE(history.canRedo()) << "three could still be redone";
    EXPECT_EQ(history.undo()->label, "four");
    EXPECT_EQ(history.undo()->label, "two");
    EXPECT_EQ(history.undo()->label, "one");
    EXPECT_EQ(history.undo(), nullptr);
}

TEST(SceneText, WritesLinesTheScriptLanguageReadsAgain) {
    // String values are quoted with inner quotes doubled, as in say ""hi"". ResizeAndReposition is
    // written as a call with four quoted arguments, not as an assignment.
    const std::vector<std::pair<PropertyEdit, std::string>> lines = {
        {{"WindPower", "3"}, kObject + "WindPower = \"3\""},
        {{"ParticleFile1", "/p/say \"hi\".bmp"}, kObject + "ParticleFile1 = \"/p/say \"\"hi\"\".bmp\""},
        {{kResizeAndReposition, "300, 200, 10, 5"}, kObject + "ResizeAndReposition \"300\", \"200\", \"10\", \"5\""},
    };
    for (const auto& [edit, line] : lines) EXPECT_EQ(scriptLine(edit), line);

    const std::vector<std::pair<Value, std::string>> literals = {
        {Value::int16(-16), "-16"}, {Value::int32(40000), "40000"}, {Value::dbl(0.08), "0.08"},
        {Value::boolean(true), "True"}, {Value::text("a\"b"), "\"a\"\"b\""},
    };
    {
        // Under a comma decimal separator, 0.08 must still be written as 0.08, a boolean as True,
        // and a quote inside text doubled.
        DecimalSeparatorScope comma(',');  // a locale that writes numbers with a comma
        for (const auto& [value, literal] : literals) EXPECT_EQ(literalText(value), literal);
    }

    // The extension is added only when the file name has none: tuned.txt is kept, and the dot in
    // the folder name a.b does not count.
    for (const auto& [given, saved] : std::vector<std::pair<std::string, std::string>>{
             {"/a/tuned", "/a/tuned.scene"}, {"/a/tuned.txt", "/a/tuned.txt"}, {"/a.b/tuned", "/a.b/tuned.scene"}})
        EXPECT_EQ(withSceneExtension(given), saved);
}

// Every setting read back and set on a fresh component gives the same settings.
TEST(SceneText, PropertiesReadFromOneComponentGiveTheSameSettingsOnAnother) {
    const LoadedScript demo = loadSceneScript(kDemo + "/snow.scene");
    auto run = [&](SceneSession& session) {
        ScriptRunner runner(session.control, session.host, session.platform, demo.assetsFolder);
        ASSERT_FALSE(runner.run(demo.script));
    };
    // Both sessions run the same demo script on the same 640 x 480 background, so they differ only
    // by the settings changed below.
    SceneSession tuned(makeBackground(640, 480), 1);
    run(tuned);
    for (const PropertyEdit& e : std::vector<PropertyEdit>{{"ParticleAmount", "123"},
                                                         {"SpreadY", "0.25"},
                                                         {"WindPower", "-2.5"},
                                                         {"LinearGravity", "1"},
                                                         {"RenderingMethode", "3"},
                                                         {"MovementOption", "10"},
                                                         {"RandomEmitXLow", "7"},
                                                         {"MovementDelay", "33"}})
        tuned.control.SetProperty(e.name, Value(e.value));
    // After this resize to 320 x 240 at 16, 8, HostRect below reads 16, 8, 336, 248, its last two
    // fields being 16 + 320 and 8 + 240.
    tuned.control.ResizeAndReposition(Value("320"), Value("240"), Value("16"), Value("8"));
    // readProperties gives the settings as name-value pairs; replaying them on the fresh session
    // must reproduce the same list.
    const std::vector<PropertyEdit> settings = readProperties(tuned.control);

    SceneSession fresh(makeBackground(640, 480), 1);
    run(fresh);
    for (const PropertyEdit& e : settings) applyPropertyEdit(fresh.control, e);

    EXPECT_EQ(settingsText(readProperties(fresh.control)), settingsText(settings));
    EXPECT_EQ(fresh.control.HostRect, (Rect{16, 8, 336, 248}));
    // 33 is the MovementDelay set above, carried over as the timer's interval.
    EXPECT_EQ(fresh.control.tmrInit().interval(), 33);
}

TEST_F(StudioAuthoringTest, UndoAndRedoSetTheSettingsBackThroughTheComponentStepByStep) {
    start(offsetSnowScene());
    // This makes two undo steps: the wind applied through the Designer, then the emitter move.
    type("txtWind", "4");
    pressApply();
    studio->applyEdit("Move emitter", {{"EmitterXPos", "30"}, {"EmitterYPos", "45"}});
    const EngineState& s = studio->control().state();
    ASSERT_EQ(s.WindPower.toText(), "4");
    ASSERT_EQ(s.EmitterXPos, 30);
    EXPECT_EQ(action("undo").text(), "&Undo Move emitter");

    struct Step {
        const char* action;
        std::int16_t emitterX;
        std::int16_t emitterY;
        const char* wind;
    };
    // The first undo sets the emitter back to the file's 150, -16, and the second sets the wind
    // back to 0. A third undo finds nothing to undo. Redo reapplies the steps in the order they
    // were made.
    for (const Step& step : std::vector<Step>{{"undo", 150, -16, "4"},
                                              {"undo", 150, -16, "0"},
                                              {"undo", 150, -16, "0"},  // nothing left: no change
                                              {"redo", 150, -16, "4"},
                                              {"redo", 30, 45, "4"},
                                              {"undo", 150, -16, "4"}}) {
        action(step.action).trigger();
        EXPECT_EQ(s.EmitterXPos, step.emitterX) << step.action;
        EXPECT_EQ(s.EmitterYPos, step.emitterY) << step.action;
        EXPECT_EQ(s.WindPower.toText(), step.wind) << step.action;
    }
    // The Designer shows what undo set: the component refreshed it.
    EXPECT_EQ(studio->windows().designer().txtEmitX->text(), "150");
    // A setting named in another case, or one of the rectangle's four, is set back as well.
    for (const PropertyEdit& e : {PropertyEdit{"windpower", "6"}, PropertyEdit{"Height", "150"}}) {
        const std::optional<std::string> before = readProperty(studio->control(), e.name);
        ASSERT_TRUE(before.has_value()) << e.name;
        studio->applyEdit("Set", {e});
        ASSERT_EQ(readProperty(studio->control(), e.name), e.value) << e.name;
        ASSERT_TRUE(studio->undo());
        EXPECT_EQ(readProperty(studio->control(), e.name), before) << e.name;
    }
    // The toolkit's standard Undo key and Ctrl+Shift+Z for redo must be bound.
    EXPECT_EQ(action("undo").shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_TRUE(action("redo").shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    // The streamed messages.front() is evaluated only when the check fails, that is, only when
    // messages is not empty.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioAuthoringTest, UndoingAnOpenedBackgroundBringsBackThePictureAndTheEditedScene) {
    start(offsetSnowScene());
    studio->applyEdit("Move emitter", {{"EmitterXPos", "30"}, {"EmitterYPos", "45"}});
    writePngFile(makeBackground(700, 500), folder.file("smaller.png"));
    // Opening a background is one step. The scene runs again from its file on the 700 x 500
    // picture, so the unsaved emitter move is not in the new scene.
    ASSERT_TRUE(studio->openBackground(folder.file("smaller.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->host().surface().width() == 700; }, 20000));
    EXPECT_EQ(studio->control().state().EmitterXPos, 150) << "the scene is read from its file on a new background";

    // Undoing it brings back the 800-pixel picture and the scene as it stood, emitter at 30 and
    // timer running; redo returns to 700.
    ASSERT_TRUE(studio->undo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->host().surface().width() == 800; }, 20000));
    EXPECT_EQ(studio->control().state().EmitterXPos, 30);
    EXPECT_TRUE(studio->control().tmrInit().enabled());

    ASSERT_TRUE(studio->redo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->host().surface().width() == 700; }, 20000));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioAuthoringTest, TheSavedSceneRunsHeadlessToTheSettingsTheStudioHas) {
    start(offsetSnowScene());
    letItAnimate();
    studio->applyEdit("Move emitter", {{"EmitterXPos", "30"}, {"EmitterYPos", "45"}});
    type("txtWind", "2");
    type("txtW", "250");
    pressApply();
    // The component's relay moves the rectangle on its next tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return studio->control().state().Width.toText() == "250"; }, 5000));
    // A move that is made and then undone must leave no trace in the text checked below.
    studio->applyEdit("Move emitter", {{"EmitterXPos", "60"}, {"EmitterYPos", "20"}});
    studio->undo();

    const std::string text = studio->sceneText();
    // The text starts with the InitializeEngine line and holds the applied wind and the resize as
    // 250, 200, 100, 50.
    EXPECT_EQ(text.find(kObject + "InitializeEngine BackgroundObject.hDC, BackgroundObject.hWnd, 300, 200"), 0u) << text;
    EXPECT_NE(text.find(kObject + "WindPower = \"2\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(kObject + "ResizeAndReposition \"250\", \"200\", \"100\", \"50\"\r\n"), std::string::npos);
    QString shown = QString::fromStdString(text);
    shown.replace("\r\n", "\n");
    // The pane shows LF breaks and lacks the final one, hence the newline appended before
    // comparing with the text whose CRLF breaks were turned into LF.
    EXPECT_EQ(studio->scriptPane().view().toPlainText() + "\n", shown);
    EXPECT_TRUE(studio->hasUnsavedEdits());

    TempFolder project;
    ASSERT_TRUE(studio->saveSceneAs(project.file("tuned")));
    const std::string saved = project.file("tuned.scene");
    // The saved scene remembers its picture above the lines the studio shows.
    const std::string written = readFile(saved);
    // rfind at 0 checks that the file begins with the background comment; removing that first line
    // must leave exactly the studio's text.
    EXPECT_EQ(written.rfind("' Background: ", 0), 0u) << written.substr(0, 120);
    EXPECT_NE(written.find("background.png, 800 x 600\r\n"), std::string::npos) << written.substr(0, 120);
    EXPECT_EQ(written.substr(written.find('\n') + 1), text);
    EXPECT_FALSE(studio->hasUnsavedEdits());
    EXPECT_EQ(studio->savedPath(), saved);

    // The saved file, run headless on a fresh 800 x 600 session, must reproduce the studio's
    // settings, rectangle and timer state without any message.
    const LoadedScript loaded = loadSceneScript(saved);
    SceneSession session(makeBackground(800, 600), 1);
    ScriptRunner runner(session.control, session.host, session.platform, loaded.assetsFolder);
    ASSERT_FALSE(runner.run(loaded.script));
    EXPECT_EQ(settingsText(readProperties(session.control)), settingsText(readProperties(studio->control())));
    EXPECT_EQ(session.control.HostRect, studio->control().HostRect);
    EXPECT_EQ(session.control.tmrInit().enabled(), studio->control().tmrInit().enabled());
    EXPECT_TRUE(session.platform.messages().empty());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioAuthoringTest, PictureFilesAppliedInTheFileSelectorAreOneStepUndoSetsBack) {
    start(offsetSnowScene());
    frmDebug& debug = studio->windows().designer();
    designer();
    QTest::mouseClick(qtWidgetOf(*debug.cmdSelectFile), Qt::LeftButton);
    QWidget* selector = qtWidgetOf(studio->windows().fileSelector().window());
    ASSERT_TRUE(selector != nullptr && selector->isVisible());
    // txtPFile1 is the second picture field. It maps to ParticleFile[1] in the state and to
    // ParticleFile2 in the script.
    auto* second = selector->findChild<QLineEdit*>("txtPFile1");
    ASSERT_NE(second, nullptr);
    const std::string spark = kDemo + "/spark.bmp";
    second->selectAll();
    QTest::keyClicks(second, QString::fromStdString(spark));
    QTest::mouseClick(qtWidgetOf(*studio->windows().fileSelector().cmdApply), Qt::LeftButton);

    const EngineState& s = studio->control().state();
    ASSERT_EQ(s.ParticleFile[1], spark);
    EXPECT_EQ(action("undo").text(), "&Undo Picture files");
    EXPECT_NE(studio->sceneText().find(kObject + "ParticleFile2 = \"" + spark + "\"\r\n"), std::string::npos);

    ASSERT_TRUE(studio->undo());
    // Undo restores the second file's "0" and leaves the first, the demo snowflake, alone; redo
    // sets the spark again.
    EXPECT_EQ(s.ParticleFile[1], "0");
    EXPECT_EQ(s.ParticleFile[0], kDemo + "/snowflake.bmp");
    ASSERT_TRUE(studio->redo());
    EXPECT_EQ(s.ParticleFile[1], spark);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(StudioAuthoringTest, BothSavesAddTheSceneExtensionToANameWithoutOne) {
    start(offsetSnowScene());
    TempFolder project;
    using Save = bool (StudioWindow::*)(const std::string&);
    // Both saves are called through member pointers with a bare name. Each must write name.scene
    // and no file without the extension.
    for (const auto& [save, name] : std::vector<std::pair<Save, std::string>>{{&StudioWindow::saveSceneAs, "scene"},
                                                                           {&StudioWindow::saveRoutineAs, "routine"}}) {
        ASSERT_TRUE((studio.get()->*save)(project.file(name))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(project.file(name + ".scene"))) << name;
        EXPECT_FALSE(std::filesystem::exists(project.file(name))) << name;
    }
    // A name that already has an extension is kept as given.
    ASSERT_TRUE(studio->saveSceneAs(project.file("kept.txt")));
    EXPECT_TRUE(std::filesystem::is_regular_file(project.file("kept.txt")));
}

TEST_F(StudioAuthoringTest, SaveWritesTheAuthorsOwnSceneButNeverABuiltInOne) {
    start(offsetSnowScene());
    EXPECT_EQ(studio->savedPath(), folder.file("scene.scene"));
    // A built-in scene, even one reached through .., opens with no save path, so Save cannot write
    // over it.
    for (const std::string& builtIn : {kDemo + "/snow.scene", kDemo + "/../demo/sparks.scene"}) {
        ASSERT_TRUE(studio->openSceneScript(builtIn));
        EXPECT_EQ(studio->savedPath(), "") << builtIn << " would be saved over";
    }
    // Reopening the author's own file restores the save path, and saveScene writes the edit into
    // it.
    ASSERT_TRUE(studio->openSceneScript(folder.file("scene.scene")));
    studio->applyEdit("Move emitter", {{"EmitterXPos", "30"}});
    ASSERT_TRUE(studio->saveScene());
    EXPECT_NE(readFile(folder.file("scene.scene")).find("EmitterXPos = \"30\""), std::string::npos);
}

// --- before edits are dropped ---

TEST_F(StudioAuthoringTest, RunningTheScriptAgainAsksFirstWhenThereAreEdits) {
    struct Case {
        const char* name;
        bool designerFieldOnly;
        Answer answer;
        std::int16_t emitterAfter;  // 150 as the file has it, 30 as the edit left it
        bool saves;
    };
    // Discard runs the file again (emitter 150). Cancel keeps the edit (30) and runs nothing. Save
    // writes the edit and then runs the saved file (30). A Designer field typed but not applied
    // still counts as an edit, and Cancel leaves the file's 150.
    for (const Case& c : std::vector<Case>{{"discard", false, QMessageBox::Discard, 150, false},
                                           {"cancel", false, QMessageBox::Cancel, 30, false},
                                           {"save", false, QMessageBox::Save, 30, true},
                                           {"a Designer field not applied", true, QMessageBox::Cancel, 150, false}}) {
        SCOPED_TRACE(c.name);
        questions.clear();
        start(offsetSnowScene());
        if (c.designerFieldOnly) type("txtWind", "7");
        else studio->applyEdit("Move emitter", {{"EmitterXPos", "30"}});
        ASSERT_TRUE(studio->hasUnsavedEdits());
        answers = {c.answer};

        action("runAgain").trigger();

        EXPECT_EQ(questions, std::vector<std::string>{"Unsaved edits"});
        // The run goes on after the question; waiting for busy to clear lets the emitter be read
        // after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !studio->platform().busy(); }, 5000));
        EXPECT_EQ(studio->control().state().EmitterXPos, c.emitterAfter);
        // The file holds the edit only in the save case.
        EXPECT_EQ(readFile(folder.file("scene.scene")).find("EmitterXPos = \"30\"") != std::string::npos, c.saves);
        // Discard answers the question the close raises while edits remain.
        answers = {QMessageBox::Discard};
        studio->close();
        studio.reset();
    }
}

TEST_F(StudioAuthoringTest, WhatTheComponentPutsInTheDesignerIsNoUnappliedChange) {
    start(offsetSnowScene());
    designer();
    // Filling the Designer's fields from the component is not an unapplied change.
    EXPECT_FALSE(studio->hasUnsavedEdits());
    studio->applyEdit("Move emitter", {{"EmitterXPos", "30"}});  // the Designer refreshes its fields
    ASSERT_EQ(studio->windows().designer().txtEmitX->text(), "30");
    ASSERT_TRUE(studio->saveSceneAs(folder.file("saved.scene")));
    EXPECT_FALSE(studio->hasUnsavedEdits());

    // A field typed but not applied is an unsaved edit until it is applied and the scene is saved.
    type("txtSwirl", "3");
    EXPECT_TRUE(studio->hasUnsavedEdits());
    pressApply();
    ASSERT_TRUE(studio->saveScene());
    EXPECT_FALSE(studio->hasUnsavedEdits()) << "the applied field still counts as unapplied";

    auto* types = designer().findChild<QComboBox*>("cmbOpt1");
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(3);  // as the author's pick: the list changes, then tells it was activated
    // Emitting activated after the index change follows what a user's pick produces; only then
    // does the change count as an edit.
    emit types->activated(3);
    EXPECT_TRUE(studio->hasUnsavedEdits());
}

TEST(RecentFiles, KeepsTheEightNewestThatStillExist) {
    TempFolder settings;
    // This repeats the fixture's settings redirection, because this test has no fixture.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.path().string()));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settings.path().string()));
    TempFolder files;
    RecentFiles recent("Sparkwell", "Sparkwell Studio test");
    std::vector<QString> paths;
    for (int k = 0; k < 10; ++k) {
        const std::string path = files.file("scene" + std::to_string(k) + ".scene");
        std::ofstream(path) << "' scene\n";
        paths.push_back(QString::fromStdString(path));
        recent.add(paths.back());
    }
    // Re-adding moves paths[4] to the front. Of the ten added, only the eight newest stay, so
    // paths[0] and paths[1] are gone and the rest follow newest first.
    recent.add(paths[4]);  // opened again: first once more
    QStringList expected = {paths[4], paths[9], paths[8], paths[7], paths[6], paths[5], paths[3], paths[2]};
    EXPECT_EQ(recent.files(), expected);

    // A second RecentFiles reads the list again from settings, and the deleted paths[9] must be
    // left out.
    std::filesystem::remove(paths[9].toStdString());
    expected.removeAll(paths[9]);
    EXPECT_EQ(RecentFiles("Sparkwell", "Sparkwell Studio test").files(), expected) << "a missing file stayed";
}

TEST_F(StudioAuthoringTest, TheRecentMenuOpensASavedScene) {
    start(offsetSnowScene());
    studio->applyEdit("Move emitter", {{"EmitterXPos", "30"}});
    ASSERT_TRUE(studio->saveSceneAs(folder.file("kept")));
    ASSERT_FALSE(studio->recentFiles().files().isEmpty());
    EXPECT_EQ(studio->recentFiles().files().front().toStdString(), folder.file("kept.scene"));

    auto* menu = studio->findChild<QMenu*>("openRecent");
    ASSERT_NE(menu, nullptr);
    // The menu fills itself when it is about to show, so the signal is emitted by hand before its
    // actions are read.
    emit menu->aboutToShow();
    ASSERT_FALSE(menu->actions().isEmpty());
    // The first entry is the scene just saved; opening it brings back its emitter at 30.
    menu->actions().front()->trigger();
    EXPECT_EQ(studio->scriptPath(), folder.file("kept.scene"));
    EXPECT_EQ(studio->control().state().EmitterXPos, 30);
}

// --- the status bar and the tooltips ---

TEST_F(StudioAuthoringTest, TheStatusBarNamesTheEngineStateAndTheParticleCount) {
    start(offsetSnowScene());
    struct Command {
        const char* menuText;
        const char* state;
    };
    // Engine items are found by their menu text, mnemonic ampersand included, and the first
    // matching action is used.
    auto engineMenu = [&](const char* text) {
        for (QAction* a : studio->findChildren<QAction*>())
            if (a->text() == text) return a;
        throw std::runtime_error(std::string("no Engine menu item ") + text);
    };
    // Each item moves the engine to the named state, and the status label pairs that state with
    // the particle count, which is 60 in every row.
    for (const Command& c : std::vector<Command>{{"&Pause", "Paused"},
                                                 {"&Resume", "Running"},
                                                 {"&Hide", "Hidden"},
                                                 {"Sho&w", "Running"},
                                                 {"S&top", "Stopped"}}) {
        engineMenu(c.menuText)->trigger();
        EXPECT_EQ(studio->engineStateText(), c.state) << c.menuText;
        EXPECT_EQ(studio->findChild<QLabel*>("engineStatus")->text(), QString("%1 \u00b7 60 particles").arg(c.state));
    }
}

TEST_F(StudioAuthoringTest, TheDesignerFieldsAndEachMovementTypeExplainThemselvesWithTheirCaptionsKept) {
    start(offsetSnowScene());
    QWidget& window = designer();
    // Each named field, whether a text box or a list, must carry a tooltip.
    for (const char* name : {"txtW", "txtEmitX", "txtPAmount", "txtPSpeed", "txtGOffset", "cmbLinGrav", "txtXSpread",
                             "cmbOpt1", "txtWind", "txtSwirl", "txtLifeAss", "txtDOffsetBuf", "txtTwinkle",
                             "txtRefreshRate", "txtPreRenderCycle", "cmbRenderMethode"}) {
        auto* field = window.findChild<QWidget*>(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_FALSE(field->toolTip().isEmpty()) << name;
    }
    auto* types = window.findChild<QComboBox*>("cmbOpt1");
    // There are fourteen movement types, each with a tooltip of its own in the item's tooltip
    // data.
    ASSERT_EQ(types->count(), 14);
    QStringList tips;
    for (int k = 0; k < types->count(); ++k) {
        const QString tip = types->itemData(k, Qt::ToolTipRole).toString();
        EXPECT_FALSE(tip.isEmpty()) << "movement type " << k;
        EXPECT_FALSE(tips.contains(tip)) << "movement type " << k << " repeats another's";
        tips << tip;
    }
    // The tooltips come in addition to the captions: the label keeps its text.
    EXPECT_EQ(window.findChild<QLabel*>("lblPSpeed")->text(), "Movement speed:");
}

}  // namespace
}  // namespace sparkwell::test
