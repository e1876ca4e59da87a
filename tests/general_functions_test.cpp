/*
 * Checks two helpers that take the platform as an argument. FileExists says yes only for a path
 * that names an existing file that is not a folder, whatever its permissions. It answers a plain
 * no, without raising or reporting, when the platform's attribute query throws. FileNameOfPath
 * returns the text after the last backslash or forward slash, and an empty string when the path
 * has no separator or ends with one. Every test also checks that the platform recorded no message
 * boxes.
 */
#include "control/general_functions.h"

#include "platform/headless/headless_platform.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

namespace fs = std::filesystem;

TEST(FileExists, TrueOnlyForAnExistingFile) {
    test::TempFolder folder;
    const std::string file = folder.file("spark.bmp");
    std::ofstream(file) << "x";
    const std::string readOnly = folder.file("locked.bmp");
    std::ofstream(readOnly) << "x";
    // Leaves only owner read, so a file that cannot be written must still count as existing.
    fs::permissions(readOnly, fs::perms::owner_read, fs::perm_options::replace);
    fs::create_directory(folder.file("pics"));

    struct Case {
        const char* label;
        std::string path;
        bool exists;
    };
    // The empty path and the string "0" are both expected to give no, next to a real folder and a
    // missing file.
    const std::vector<Case> cases = {
        {"file", file, true},
        {"read-only file", readOnly, true},
        {"folder", folder.file("pics"), false},
        {"missing", folder.file("absent.bmp"), false},
        {"empty path", "", false},
        {"the none setting", "0", false},
    };
    HeadlessPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FileExists(platform, c.path), c.exists);
    }
    EXPECT_TRUE(platform.messages().empty());
}

// A backend whose attribute query breaks: the answer is still a plain no.
class BrokenAttributesPlatform : public HeadlessPlatform {
public:
    // Throws on every query; FileExists must catch it and return false rather than let it escape
    // or show a message.
    std::optional<std::uint32_t> fileAttributes(const std::string&) const override {
        throw std::runtime_error("attribute query broke");
    }
};

TEST(FileExists, NeverFails) {
    BrokenAttributesPlatform platform;
    EXPECT_FALSE(FileExists(platform, "anything.bmp"));
    EXPECT_TRUE(platform.messages().empty());
}

TEST(FileNameOfPath, TakesThePieceAfterTheLastBackslashOrSlash) {
    struct Case {
        const char* path;
        const char* name;
    };
    // Mixed separators: the last of either kind wins, so in C:\Pics/more\dots.v2.bmp the final
    // backslash leaves dots.v2.bmp; a bare name with no separator gives an empty string.
    const std::vector<Case> cases = {
        {"C:\\Pics\\spark.bmp", "spark.bmp"},
        {"\\spark.bmp", "spark.bmp"},
        {"\\\\server\\share\\snow flake.bmp", "snow flake.bmp"},
        {"C:\\Pics/more\\dots.v2.bmp", "dots.v2.bmp"},
        {"C:\\Pics\\sub/spark.bmp", "spark.bmp"},
        {"/home/author/pics/spark.bmp", "spark.bmp"},
        {"pics/", ""},
        {"spark.bmp", ""},
        {"C:\\Pics\\", ""},
        {"\\", ""},
        {"C:/Pics/spark.bmp", "spark.bmp"},
        {"", ""},
    };
    HeadlessPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNameOfPath(platform, c.path), c.name);
    }
    EXPECT_TRUE(platform.messages().empty());
}

}  // namespace
}  // namespace sparkwell
