/*
 * Exercises the headless widget set under gtest: each test builds a HeadlessPlatform, opens a
 * window from it and adds widgets by name, then drives them through the returned references and
 * checks which handlers fire and what state they read back. Two tests cast down to the headless
 * types to reach pick and close, which the plain interfaces do not offer. The dialog test queues
 * answers on the platform before asking, then checks what the platform recorded about each
 * request.
 */
#include "platform/headless/headless_platform.h"
#include "platform/headless/headless_widgets.h"
#include "base/failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

TEST(HeadlessWidgets, TextBoxRaisesItsHandlerOnlyWhenTheTextChanges) {
    HeadlessPlatform platform;
    auto window = platform.createWindow("form");
    TextBox& box = window->addTextBox("txtField", false);
    std::vector<std::string> seen;
    box.onChange([&] { seen.push_back(box.text()); });
    box.setText("a");
    box.setText("a");  // the same text: nothing changed, nothing raised
    // Going from "a" to "" is a real change, so the empty text is the second entry seen.
    box.setText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", ""}));
}

TEST(HeadlessWidgets, LogBoxGrowsAtBothEndsAndReadsAsOneText) {
    HeadlessPlatform platform;
    auto window = platform.createWindow("form");
    TextBox& log = window->addTextBox("txtStatic", true);
    int changes = 0;
    log.onChange([&] { ++changes; });
    log.insertAtStart("first\r\n");
    log.insertAtStart("second\r\n");
    EXPECT_EQ(log.text(), "second\r\nfirst\r\n");
    log.appendAtEnd("\r\nbottom");
    log.insertAtStart("third\r\n");
    EXPECT_EQ(log.text(), "third\r\nsecond\r\nfirst\r\n\r\nbottom");
    // Two inserts, one append and one more insert: each of the four growth calls raises the
    // handler once.
    EXPECT_EQ(changes, 4);
    log.setText("");
    EXPECT_EQ(log.text(), "");
    // Many lines on top read back in the same order a rebuilt string would give.
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const std::string line = std::to_string(i) + "\r\n";
        log.insertAtStart(line);
        // Prepending to the expected string mirrors insertAtStart, so the final text starts with
        // "999\r\n" and ends with "0\r\n".
        expected = line + expected;
    }
    EXPECT_EQ(log.text(), expected);
}

TEST(HeadlessWidgets, DropDownSelectionRaisesOnChangeAndRefusesAnIndexOutsideTheItems) {
    HeadlessPlatform platform;
    auto window = platform.createWindow("form");
    auto& list = *dynamic_cast<HeadlessDropDownList*>(&window->addDropDownList("cmbList"));
    list.addItem("False");
    list.addItem("True");
    EXPECT_EQ(list.selectedIndex(), -1);
    std::vector<int> seen;
    list.onSelect([&] { seen.push_back(list.selectedIndex()); });
    list.setSelectedIndex(1);
    // Selecting index 1 again raises nothing; pick("False") then selects index 0, and
    // pick("Maybe") matches no item, returns false and raises nothing.
    list.setSelectedIndex(1);
    EXPECT_TRUE(list.pick("False"));
    EXPECT_FALSE(list.pick("Maybe"));
    list.setSelectedIndex(-1);
    EXPECT_EQ(seen, (std::vector<int>{1, 0, -1}));
    // With two items, 2 and 100 are past the end and -2 is below the -1 that means no selection;
    // each throws and leaves the selection at -1.
    for (int bad : {2, -2, 100}) {
        EXPECT_THROW(list.setSelectedIndex(bad), Failure) << bad;
        EXPECT_EQ(list.selectedIndex(), -1);
    }
}

TEST(HeadlessWidgets, ADisabledButtonIgnoresPressesAndFocusFollowsTheLastWidget) {
    HeadlessPlatform platform;
    auto window = platform.createWindow("form");
    Button& button = window->addButton("cmdGo", "Go");
    TextBox& a = window->addTextBox("txtA", false);
    TextBox& b = window->addTextBox("txtB", false);
    int clicks = 0;
    button.onClick([&] { ++clicks; });
    button.click();
    button.setEnabled(false);
    button.click();
    EXPECT_EQ(clicks, 1);
    a.setFocus();
    // Focusing b takes focus from a, so at most one of them holds it.
    b.setFocus();
    EXPECT_FALSE(a.hasFocus());
    EXPECT_TRUE(b.hasFocus());
    EXPECT_EQ(window->find("txtA"), &a);
    EXPECT_EQ(window->find("nothing"), nullptr);
}

TEST(HeadlessWidgets, AHandlerMayUnloadTheWindowOfItsOwnButton) {
    HeadlessPlatform platform;
    std::unique_ptr<Window> window = platform.createWindow("form");
    Button& exit = window->addButton("cmdExit", "Exit");
    // The handler destroys the window that owns the clicked button, so click must not touch the
    // button once the handler returns.
    exit.onClick([&] { window.reset(); });
    exit.click();  // under the sanitizers a touch of the freed button would show here
    EXPECT_EQ(window, nullptr);

    window = platform.createWindow("form");
    auto* headless = dynamic_cast<HeadlessWindow*>(window.get());
    window->onCloseRequest([&] { window.reset(); });
    // close raises the close-request handler, which here frees the window during the call.
    headless->close();
    EXPECT_EQ(window, nullptr);
}

TEST(HeadlessWidgets, OpenFileDialogAnswersInOrderThenCancels) {
    HeadlessPlatform platform;
    platform.answerOpenFile("/pics/a.bmp");
    platform.answerOpenFile(std::nullopt);
    OpenFileRequest request;
    request.title = ": Please select an image file...";
    request.filters = {{"All Picture Files", "*.bmp"}};
    EXPECT_EQ(platform.openFileDialog(request), std::optional<std::string>("/pics/a.bmp"));
    // Answers are used in the order queued; the queued nullopt reads as a cancel.
    EXPECT_EQ(platform.openFileDialog(request), std::nullopt);
    // With the queue empty, the dialog also answers nullopt.
    EXPECT_EQ(platform.openFileDialog(request), std::nullopt);
    // Every call is recorded, including the one made after the answers ran out.
    ASSERT_EQ(platform.openFileRequests().size(), 3u);
    EXPECT_EQ(platform.openFileRequests()[0].title, ": Please select an image file...");
    // The test never sets selectedFilter, yet the recorded request is expected to hold 1.
    EXPECT_EQ(platform.openFileRequests()[0].selectedFilter, 1);
}

}  // namespace
}  // namespace sparkwell
