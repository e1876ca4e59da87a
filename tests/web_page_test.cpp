/*
 * Tests SHA-256 hashing, the frame hash and the web page that the run command exports. sha256Of
 * feeds a message to Sha256 in fixed-size pieces, so checking known digests also shows that the
 * result does not depend on how the input is split. The page tests check the page against the
 * command line itself. One run writes the page with --out, a second prints the frame hash with
 * --frame-hash, and headless Chromium opens the page at a #at= moment and dumps its document.
 * elementText then pulls the expected element's text out of that document. These tests are skipped
 * when pageEnginePath reports no engine or no chromium command is found.
 */
#include "base/sha256.h"
#include "cli/command_line.h"
#include "export/web_page.h"
#include "host/frame_hash.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell {
namespace {
using test::TempFolder;

// The last piece may be shorter, and std::min clips it to the bytes left. piece must be nonzero,
// or i never advances.
std::string sha256Of(const std::string& bytes, std::size_t piece) {
    Sha256 hash;
    for (std::size_t i = 0; i < bytes.size(); i += piece)
        hash.add(reinterpret_cast<const std::uint8_t*>(bytes.data()) + i, std::min(piece, bytes.size() - i));
    return hash.hex();
}

TEST(FrameHash, Sha256OfKnownMessagesFedInAnyPieces) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Piece sizes of 1, 63, 64, 777 and 2^20 cover single bytes, just under and exactly SHA-256's
    // 64-byte block, an uneven size, and the whole message in one call.
    for (const Case& c : cases)
        for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{777}, std::size_t{1} << 20})
            EXPECT_EQ(sha256Of(c.message, piece), c.digest) << c.message.size() << " bytes in pieces of " << piece;
}

TEST(FrameHash, IsTheHashOfTheRgbaRowsFromTheTop) {
    Image frame;
    frame.width = 2;
    frame.height = 2;
    frame.pixels = {rgb(1, 2, 3), rgb(4, 5, 6), rgb(7, 8, 9), rgb(250, 251, 252)};
    // Pixels are taken row by row from the top, each as R, G, B and an alpha byte of 255.
    const std::string rgba = {1, 2, 3, '\xff', 4, 5, 6, '\xff', 7, 8, 9, '\xff', '\xfa', '\xfb', '\xfc', '\xff'};
    EXPECT_EQ(frameSha256(frame), sha256Of(rgba, 64));
}

TEST(WebPage, WithoutTheEngineTheCommandSaysHowToGetIt) {
    // This test runs only where no engine is built, since it checks the error path.
    if (pageEnginePath()) GTEST_SKIP() << "the page's engine is built here";
    TempFolder folder;
    std::ostringstream out, err;
    // Exit code 2, a single newline-terminated line naming Emscripten, and no page file left
    // behind.
    EXPECT_EQ(commandLineMain({"run", "--out", folder.file("effect.html"), "--quiet"}, out, err), 2);
    EXPECT_NE(err.str().find("Emscripten"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line: " << err.str();
    EXPECT_FALSE(std::filesystem::exists(folder.file("effect.html")));
}

// What a command prints on standard output, or a test failure.
std::string commandOutput(const std::string& command) {
    std::string text;
    // popen captures the command's standard output. If the pipe cannot be opened, the empty text
    // is returned.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// The page's document after it ran to ms, from headless Chromium, without network.
std::string pageAt(const TempFolder& folder, const std::string& page, std::int64_t ms) {
    // timeout bounds the browser at 180 seconds. The user data folder inside the temporary folder
    // keeps the browser profile out of the user's home, and discarding stderr leaves only the
    // dumped document in the output.
    return commandOutput("timeout 180 chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                         folder.file("chromium") + " --dump-dom 'file://" + page + "#at=" + std::to_string(ms) +
                         "' 2>/dev/null");
}

// The text of the element whose opening tag holds attributes, up to the next tag.
std::string elementText(const std::string& dom, const std::string& attributes) {
    // The attributes are matched as raw text. The result runs from the '>' that closes that tag to
    // the next '<'.
    const std::size_t at = dom.find(attributes);
    if (at == std::string::npos) return "<none in the page>";
    const std::size_t from = dom.find('>', at + attributes.size());
    if (from == std::string::npos) return "<none in the page>";
    return dom.substr(from + 1, dom.find('<', from) - from - 1);
}

bool haveBrowserAndEngine() { return pageEnginePath() && std::system("command -v chromium >/dev/null 2>&1") == 0; }

TEST(WebPage, ShowsTheFramesTheCommandLineRenders) {
    if (!haveBrowserAndEngine()) GTEST_SKIP() << "needs the page's engine (Emscripten) and chromium";
    TempFolder folder;
    {
        // A Wait, which the page's moment counts in and --duration does not.
        std::ofstream scene(folder.file("changing.scene"));
        std::ifstream sparks(std::string(SPARKWELL_ASSETS) + "/demo/sparks.scene");
        // and properties written while it runs.
        scene << sparks.rdbuf() << "\nWait 300\nComponent(\"Sparkwell\").Object.WindPower = 4\n"
              << "Component(\"Sparkwell\").Object.SwirlPower = \"3\"\n";
    }
    struct Case {
        std::string scene;
        std::uint64_t seed;
        std::int64_t durationMs;
        std::int64_t scriptMs;  // the script's own Waits
    };
    const std::string demo = std::string(SPARKWELL_ASSETS) + "/demo/";
    const std::vector<Case> cases = {
        {demo + "snow.scene", 1, 700, 0},
        {demo + "sparks.scene", 42, 1500, 0},
        {demo + "stars.scene", 7, 2300, 0},
        {folder.file("changing.scene"), 3, 900, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene + " seed " + std::to_string(c.seed) + " at " + std::to_string(c.durationMs));
        const std::string page = folder.file("effect.html");
        std::ostringstream out, err, hashOut, hashErr;
        // The page is written with --duration 3000, longer than any case's moment, and the page is
        // then asked for the moment it should show.
        ASSERT_EQ(commandLineMain({"run", c.scene, "--assets", demo, "--seed", std::to_string(c.seed), "--duration",
                                   "3000", "--out", page, "--quiet"},
                                  out, err),
                  0)
            << err.str();
        ASSERT_EQ(commandLineMain({"run", c.scene, "--assets", demo, "--seed", std::to_string(c.seed), "--duration",
                                   std::to_string(c.durationMs), "--frame-hash", "--quiet"},
                                  hashOut, hashErr),
                  0)
            << hashErr.str();
        // The page's moment includes the script's own Waits, so changing.scene is opened at 300 +
        // 900 = 1200 ms to match a 900 ms hash run.
        const std::string dom = pageAt(folder, page, c.scriptMs + c.durationMs);
        // The --frame-hash output ends with a newline, while the element text does not, so one is
        // appended before comparing.
        EXPECT_EQ(elementText(dom, "id=\"frame-sha256\"") + "\n", hashOut.str());
    }
}

TEST(WebPage, AFailingScriptShowsTheReportTheCommandLinePrints) {
    if (!haveBrowserAndEngine()) GTEST_SKIP() << "needs the page's engine (Emscripten) and chromium";
    TempFolder folder;
    const std::string script = folder.file("failing.scene");
    std::ofstream(script) << "Wait 100\nComponent(\"Sparkwell\").Object.NoSuchMethod 1\n";
    const std::string page = folder.file("failing.html");
    std::ostringstream out, err;
    // A failing script makes the command exit with 1. Its report is the first line of standard
    // error and must carry the file:line prefix of the failing statement.
    EXPECT_EQ(commandLineMain({"run", script, "--size", "64x48", "--out", page, "--quiet"}, out, err), 1);
    const std::string report = err.str().substr(0, err.str().find('\n'));
    ASSERT_NE(report.find("failing.scene:2: "), std::string::npos) << err.str();
    // 200 ms is past the script's 100 ms Wait, so the failing call has already run when the
    // document is dumped.
    const std::string dom = pageAt(folder, page, 200);
    // The matched text spans the title element, so the text taken is that of the failure box's
    // text element, and it must equal the printed report.
    EXPECT_EQ(elementText(dom, "class=\"box failure\"><div class=\"title\">sparkwell</div><div class=\"text\""),
              report);
}

}  // namespace
}  // namespace sparkwell
