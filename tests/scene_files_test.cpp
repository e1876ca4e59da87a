/*
 * Tests the size limit on scene scripts. A script of exactly kMaxSceneScriptBytes loads whole,
 * while one byte more, or a far larger sparse file, is refused with a message giving its size and
 * the limit.
 */
#include "host/scene_files.h"

#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace sparkwell::test {
namespace {

// A script of exactly size bytes: comment lines, then "Wait 7".
std::string writeScriptOfSize(const TempFolder& folder, std::uintmax_t size) {
    const std::string path = folder.file("big.scene");
    const std::string last = "Wait 7";
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    // Pads with comment lines of up to 1000 bytes until only room for Wait 7 remains. For size 10,
    // room is 4, so one line of an apostrophe, two blanks and a line break is written, and the
    // 6-byte statement brings the total to 10.
    while (text.size() + last.size() < size) {
        const std::size_t room = static_cast<std::size_t>(size) - last.size() - text.size();
        const std::size_t line = std::min<std::size_t>(room, 1000);  // "'" and blanks, then the line break
        text += "'" + std::string(line - 1, ' ');
        text.back() = '\n';
    }
    text += last;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SceneFiles, AScriptUpToTheLargestAcceptedSizeLoads) {
    TempFolder folder;
    const std::string path = writeScriptOfSize(folder, kMaxSceneScriptBytes);
    ASSERT_EQ(std::filesystem::file_size(path), kMaxSceneScriptBytes);

    const LoadedScript loaded = loadSceneScript(path);

    // One statement shows every padding line was read as a comment and the Wait at the very end
    // was reached.
    ASSERT_EQ(loaded.script.statements.size(), 1u) << "the whole file was read";
    EXPECT_EQ(canonicalText(loaded.script.statements[0]), "Wait Int16(7)");
}

TEST(SceneFiles, ALargerScriptIsRefusedWithItsSize) {
    TempFolder folder;
    const std::string justOver = writeScriptOfSize(folder, kMaxSceneScriptBytes + 1);
    // Sparse: reading it whole would take 16 GiB.
    const std::string huge = folder.file("huge.scene");
    std::ofstream(huge, std::ios::binary) << "Wait 1";
    // Extending the file makes it 1 << 34 = 17179869184 bytes, so the refusal must come from the
    // file's size, not from reading it.
    std::filesystem::resize_file(huge, std::uintmax_t{16} << 30);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {justOver, justOver + ": the script is 1048577 bytes; the largest accepted is 1048576 bytes"},
        {huge, huge + ": the script is 17179869184 bytes; the largest accepted is 1048576 bytes"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        try {
            loadSceneScript(path);
            ADD_FAILURE() << "loaded";
        } catch (const SceneFileError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
}  // namespace sparkwell::test
