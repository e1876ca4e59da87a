/*
 * Drives the Qt widget backend through its own Window, TextBox, Button, DropDownList, Frame, Label
 * and PictureBox objects and checks each one against the Qt widget behind it, reached with
 * qttest::real or qtWidgetOf. Every test gets a fresh QtPlatform and a hidden window named frmTest
 * from the fixture. Tests that send real key or mouse events call showActive first. The checks
 * pair what the backend reports (text, selection, handlers raised, focus) with what the toolkit
 * holds (QLineEdit text, QComboBox index, geometry, focus chain). Several tests also change the Qt
 * widget directly, to show that such changes raise the same handlers as the backend's setters.
 */
#include "qt_support.h"

#include "base/failure.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sparkwell {
namespace {

using qttest::real;

// Each test gets a new platform and one window built from it. The window starts hidden, so only
// tests that need real input events show it; tests that call the backend's setters work on the
// hidden window.
class QtWidgetsTest : public ::testing::Test {
protected:
    // platform is declared before window, so it already exists when the initializer uses it.
    // Members are destroyed in reverse order, so the window also goes before the platform.
    QtWidgetsTest() : window(platform.createWindow("frmTest")) {}

    // Shown and active, so keys and clicks reach it as a user's would.
    void showActive() {
        // The wait for exposure comes after activate so that QTest events sent next reach a window
        // the toolkit has already put on screen.
        window->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&real(*window)));
    }

    QtPlatform platform;
    std::unique_ptr<Window> window;
};

TEST_F(QtWidgetsTest, TypingRaisesTheChangeHandlerOncePerChangeAsASetDoes) {
    TextBox& box = window->addTextBox("txtW", false);
    std::vector<std::string> seen;
    // The handler reads box.text() when it runs, so seen records the text after each change, not
    // just the number of calls.
    box.onChange([&] { seen.push_back(box.text()); });
    showActive();
    auto& edit = real<QLineEdit>(box);

    // keyClicks sends one key at a time, so typing "12" gives two changes, "1" then "12", not one
    // for the whole string.
    QTest::keyClicks(&edit, "12");
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "12"}));
    EXPECT_EQ(box.text(), "12");

    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(seen.back(), "1");

    // A set raises the same handler, and the field shows it; the same text again raises nothing.
    seen.clear();
    // The same text is set twice, and only the first set differs from what the field holds, so
    // seen gets a single entry.
    box.setText("abc");
    box.setText("abc");
    EXPECT_EQ(seen, std::vector<std::string>{"abc"});
    EXPECT_EQ(edit.text().toStdString(), "abc");

    // Setting the widget's text as the toolkit would (a paste, an undo) counts as the user's.
    edit.setText(QStringLiteral("xyz"));
    edit.setText(QStringLiteral("xyz"));
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", "xyz"}));
}

TEST_F(QtWidgetsTest, EnterInAFieldPressesNoButtonAndClosesNothing) {
    TextBox& box = window->addTextBox("txtW", false);
    Button& exit = window->addButton("cmdExit", "Exit");
    int presses = 0;
    exit.onClick([&] { ++presses; });
    int closeRequests = 0;
    window->onCloseRequest([&] { ++closeRequests; });
    showActive();
    // Focus goes to the field after showing, so the keys below land in it and not on the button.
    box.setFocus();
    auto& edit = real<QLineEdit>(box);

    // Return and Enter are the keys a default button answers, and Escape is the one that can close
    // a dialog; all three are sent to the field.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(&edit, key);

    EXPECT_EQ(presses, 0);
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(window->visible());
    // Neither flag may be set, because a QPushButton that is default, or autoDefault while it has
    // focus, is pressed by Enter in a dialog.
    EXPECT_FALSE(real<QPushButton>(exit).isDefault());
    EXPECT_FALSE(real<QPushButton>(exit).autoDefault());
}

TEST_F(QtWidgetsTest, UserSelectionRaisesTheSelectHandlerOnceAndSetsMatchIt) {
    DropDownList& list = window->addDropDownList("cmbOpt1");
    for (const char* item : {"0", "1", "2"}) list.addItem(item);
    // combo is the toolkit widget behind list; each check compares the backend's selectedIndex
    // with the combo's currentIndex.
    auto& combo = real<QComboBox>(list);
    EXPECT_EQ(list.selectedIndex(), -1);
    EXPECT_EQ(combo.currentIndex(), -1) << "the toolkit's selection of the first item is undone";
    std::vector<int> seen;
    list.onSelect([&] { seen.push_back(list.selectedIndex()); });

    // A change made on the combo itself counts as the user's selection. The first raises onSelect
    // with 2; the repeat changes nothing and raises nothing.
    combo.setCurrentIndex(2);
    EXPECT_EQ(seen, std::vector<int>{2});
    combo.setCurrentIndex(2);
    EXPECT_EQ(seen, std::vector<int>{2});

    // Backend sets raise the same handler once per actual change: setting 0 twice adds 0 once, and
    // -1 clears both sides, which gives seen {2, 0, -1}.
    list.setSelectedIndex(0);
    list.setSelectedIndex(0);
    EXPECT_EQ(combo.currentIndex(), 0);
    list.setSelectedIndex(-1);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(seen, (std::vector<int>{2, 0, -1}));

    // 3 is one past the last of three items, -2 is below the -1 that means no selection, and 100
    // is far out of range. Each must throw Failure and leave the list, the combo and the handlers
    // as they were.
    for (const int bad : {3, -2, 100}) {
        SCOPED_TRACE(bad);
        try {
            list.setSelectedIndex(bad);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "Invalid property value");
        }
        EXPECT_EQ(list.selectedIndex(), -1);
        EXPECT_EQ(combo.currentIndex(), -1);
    }
    // There are still three entries: the rejected indices raised no select handler, and the item
    // list is untouched.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(list.items(), (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(QtWidgetsTest, ButtonsAnswerClicksOnlyWhileEnabled) {
    Button& button = window->addButton("cmdGo", "Go");
    int clicks = 0;
    button.onClick([&] { ++clicks; });
    showActive();
    // userClick goes through the toolkit's mouse events and click() through the backend. While the
    // button is enabled both reach the handler, which gives 2.
    qttest::userClick(real<QPushButton>(button));
    button.click();
    EXPECT_EQ(clicks, 2);
    // Disabling is passed on to the QPushButton, so the same two clicks after it leave the count
    // at 2.
    button.setEnabled(false);
    EXPECT_FALSE(real<QPushButton>(button).isEnabled());
    qttest::userClick(real<QPushButton>(button));
    button.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button.enabled());
    button.setCaption("Stop");
    EXPECT_EQ(real<QPushButton>(button).text().toStdString(), "Stop");
}

TEST_F(QtWidgetsTest, LogGrowsAtBothEndsReadingBackExactlyWhileTheViewShowsLines) {
    // The second argument true makes a multiline field, backed by a read-only QPlainTextEdit
    // instead of a QLineEdit.
    TextBox& log = window->addTextBox("txtStatic", true);
    auto& edit = real<QPlainTextEdit>(log);
    EXPECT_TRUE(edit.isReadOnly());
    int changes = 0;
    log.onChange([&] { ++changes; });

    // insertAtStart puts text above what is there and appendAtEnd puts it below. text() gives back
    // the CRLF breaks exactly as given, while the widget holds plain newlines. Each of the three
    // calls raises onChange once.
    log.insertAtStart("D: first\r\n");
    log.insertAtStart("D: second\r\n");
    log.appendAtEnd("\r\nD: bottom");
    EXPECT_EQ(log.text(), "D: second\r\nD: first\r\n\r\nD: bottom");
    EXPECT_EQ(edit.toPlainText().toStdString(), "D: second\nD: first\n\nD: bottom");
    EXPECT_EQ(changes, 3);

    log.setText("");
    EXPECT_EQ(edit.toPlainText().toStdString(), "");
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string line = "D: line " + std::to_string(i) + "\r\n";
        log.insertAtStart(line);
        expected = line + expected;
    }
    EXPECT_EQ(log.text(), expected);
    EXPECT_EQ(edit.document()->blockCount(), 2001) << "2000 lines and the empty one after the last break";
    // The first block is the last line inserted; its trailing break is not part of the block's
    // text.
    EXPECT_EQ(edit.document()->firstBlock().text().toStdString(), "D: line 1999");
}

TEST_F(QtWidgetsTest, LabelsFramesAndPicturesShowWhatTheyHold) {
    Frame& frame = window->addFrame("Frame1", "Particle Files", nullptr, Place{8, 8, 300, 120});
    Label& label = window->addLabel("lblPFile0", "Root pariticle:", &frame, Place{64, 40, 85, 17});
    // The trailing true makes this label bold, as the font checks below show; label is given no
    // such argument and stays regular.
    Label& heading = window->addLabel("lblHeading", "Heading", nullptr, Place{8, 140, 100, 17}, true);
    PictureBox& preview = window->addPictureBox("picPart0", &frame, Place{8, 24, 49, 49});

    EXPECT_EQ(real<QGroupBox>(frame).title().toStdString(), "Particle Files");
    EXPECT_EQ(real<QLabel>(label).text().toStdString(), "Root pariticle:");
    EXPECT_EQ(real<QLabel>(label).parentWidget(), &real<QGroupBox>(frame)) << "placed inside its frame";
    EXPECT_EQ(real<QLabel>(label).geometry(), QRect(64, 40, 85, 17));
    EXPECT_FALSE(real<QLabel>(label).font().bold());
    EXPECT_TRUE(real<QLabel>(heading).font().bold());

    label.setCaption("X radius:");
    EXPECT_EQ(real<QLabel>(label).text().toStdString(), "X radius:");
    frame.setCaption("Mask Files");
    EXPECT_EQ(real<QGroupBox>(frame).title().toStdString(), "Mask Files");

    auto& shown = real<QLabel>(preview);
    EXPECT_TRUE(shown.pixmap().isNull());
    // A 98 x 49 picture goes into a 49 x 49 box. Fitting it with its proportions kept gives about
    // 49 x 24 or 49 x 25, so the width is at most 49 and within 1 of twice the height.
    const Image big{98, 49, std::vector<Pixel>(98 * 49, rgb(255, 0, 0))};
    preview.setPicture(big);
    ASSERT_FALSE(shown.pixmap().isNull());
    EXPECT_LE(shown.pixmap().width(), 49) << "scaled into the box";
    EXPECT_NEAR(shown.pixmap().width(), 2 * shown.pixmap().height(), 1) << "its proportions kept";
    EXPECT_EQ(shown.pixmap().toImage().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(preview.picture()->width, 98) << "the picture itself is kept whole";
    // std::nullopt clears both the shown pixmap and the stored picture.
    preview.setPicture(std::nullopt);
    EXPECT_TRUE(shown.pixmap().isNull());
    EXPECT_FALSE(preview.picture().has_value());

    int clicks = 0;
    preview.onClick([&] { ++clicks; });
    showActive();
    // The picture answers a click on the toolkit's label as well as the backend's click(); each is
    // counted once.
    qttest::userClick(shown);
    preview.click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(QtWidgetsTest, WidgetsSitAtTheirPlacesAndTakeTheirNaturalSizeWhenGivenNone) {
    Button& placed = window->addButton("cmdApply", "Apply Files", nullptr, Place{712, 472, 97, 33});
    // A Place with zero width and height asks for the widget's own size hint, placed at the given
    // corner, here 10, 20.
    Button& natural = window->addButton("cmdNatural", "Natural", nullptr, Place{10, 20, 0, 0});
    EXPECT_EQ(real<QPushButton>(placed).geometry(), QRect(712, 472, 97, 33));
    const QSize hint = real<QPushButton>(natural).sizeHint();
    EXPECT_EQ(real<QPushButton>(natural).geometry(), QRect(QPoint(10, 20), hint));

    // setClientSize sets the size of the real window widget itself, here 821 x 511.
    window->setClientSize(821, 511);
    EXPECT_EQ(real(*window).size(), QSize(821, 511));
    // find returns the same object that addButton handed back, and nullptr for a name no widget
    // has.
    EXPECT_EQ(window->find("cmdApply"), &placed);
    EXPECT_EQ(window->find("nothing"), nullptr);
}

TEST_F(QtWidgetsTest, TabOrderIsTheOrderOfCreationAcrossFrames) {
    // txtA, cmdA and cmbC sit in the frame, and txtB and cmdD sit outside it. The chain follows
    // creation order, not parents, so cmbC comes after txtB, and the label is no stop.
    Frame& frame = window->addFrame("Frame1", "Files", nullptr, Place{8, 8, 400, 100});
    window->addTextBox("txtA", false, &frame, Place{8, 20, 100, 19});
    window->addLabel("lblSkipped", "not a stop", &frame, Place{8, 44, 100, 17});
    window->addButton("cmdA", "...", &frame, Place{120, 20, 17, 17});
    window->addTextBox("txtB", false, nullptr, Place{8, 120, 100, 19});
    window->addDropDownList("cmbC", &frame, Place{150, 20, 60, 21});
    window->addButton("cmdD", "Exit", nullptr, Place{8, 150, 60, 25});
    const std::vector<std::string> stops = {"txtA", "cmdA", "txtB", "cmbC", "cmdD"};

    QWidget* at = qtWidgetOf(*window->find("txtA"));
    std::vector<std::string> walked;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        walked.push_back(at->objectName().toStdString());
        // nextInFocusChain also passes through widgets that take no Tab focus, such as the label.
        // The do-while steps past each of them to reach the next stop.
        do at = at->nextInFocusChain();
        while (!(at->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(walked, stops);
}

TEST_F(QtWidgetsTest, FocusIsTheWindowsFocusedFieldEvenWhileHidden) {
    TextBox& a = window->addTextBox("txtA", false);
    TextBox& b = window->addTextBox("txtB", false);
    // While the window is hidden, setFocus records which field it will focus, and the later call
    // for b replaces the earlier one for a.
    a.setFocus();
    b.setFocus();
    EXPECT_FALSE(a.hasFocus());
    EXPECT_TRUE(b.hasFocus());
    showActive();
    // Once the window is shown, focusing a also moves the toolkit's keyboard focus to its
    // QLineEdit.
    a.setFocus();
    EXPECT_TRUE(a.hasFocus());
    EXPECT_TRUE(real<QLineEdit>(a).hasFocus());
}

TEST_F(QtWidgetsTest, WindowsStartHiddenAndShowHideAndTitleAsAsked) {
    EXPECT_FALSE(window->visible());
    // A new window's title is the name it was created with until setTitle changes it.
    EXPECT_EQ(window->title(), "frmTest");
    // The leading space is kept: the title reaches the toolkit unchanged.
    window->setTitle(" Sparkwell 1.0 File Selector Module");
    EXPECT_EQ(real(*window).windowTitle().toStdString(), " Sparkwell 1.0 File Selector Module");
    window->show();
    EXPECT_TRUE(window->visible());
    EXPECT_TRUE(real(*window).isWindow());
    EXPECT_FALSE(real(*window).isModal());
    window->hide();
    EXPECT_FALSE(window->visible());
}

// A click on "Exit" unloads the very window the button belongs to, from inside the button's
// own mouse event; the close box does the same from inside the window's close event.
TEST_F(QtWidgetsTest, AHandlerMayUnloadItsOwnWindowFromAUsersClickOrTheCloseBox) {
    Button& exit = window->addButton("cmdExit", "Exit");
    // The handler destroys the Window that owns the button whose click is being handled; the test
    // then expects window to be null with no crash.
    exit.onClick([&] { window.reset(); });
    showActive();
    qttest::userClick(real<QPushButton>(exit));
    EXPECT_EQ(window, nullptr);
    // Deferred deletes are run here so that the first window's toolkit objects are gone before a
    // new window is made in the same member.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    window = platform.createWindow("frmTest");
    window->addTextBox("txtA", false);
    // With a close-request handler set, the close box asks it instead of closing by itself; this
    // handler destroys the window.
    window->onCloseRequest([&] { window.reset(); });
    showActive();
    // The QPointer is taken while window still exists, because real(*window) cannot be called
    // after the handler resets it. The pointer turns null once the QWidget is deleted.
    QPointer<QWidget> widget = &real(*window);
    widget->close();
    EXPECT_EQ(window, nullptr) << "the close box asked the owner, which unloaded it";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull()) << "the toolkit deletes it once its event is over";
}

TEST_F(QtWidgetsTest, CloseBoxWithoutAnOwnerToAskJustHides) {
    // With no close-request handler, the close box only hides the window and leaves it usable:
    // show makes it visible again.
    showActive();
    real(*window).close();
    EXPECT_FALSE(window->visible());
    window->show();
    EXPECT_TRUE(window->visible());
}

}  // namespace
}  // namespace sparkwell
