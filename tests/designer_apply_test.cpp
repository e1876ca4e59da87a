/*
 * Tests for the Designer's Apply and "Create SL Routine" buttons, driven through a headless window
 * by typing into named text fields, picking list items and clicking buttons. Validation walks the
 * 27 fields in a fixed order and stops at the first that is not a number: one warning box, focus
 * on that field, nothing written and a "NOT applied" line. A valid apply converts and writes each
 * setting, corrects an oversized amount or too-short delay with a box, and puts its log line in
 * front of the log. Overflowing conversions stop with an E2 error. Hooks on the message box unload
 * or replace the Designer while a box is open.
 */
#include "windows/designer/frm_debug.h"
#include "windows/designer/movement_option_text.h"
#include "platform/headless/headless_widgets.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Each call asks w.windows for the Designer again rather than keeping one, so after an unload it
// reaches the window of whatever Designer designer() then returns; the reference dynamic_cast
// throws std::bad_cast if that window is not headless.
HeadlessWindow& designerWindow(World& w) { return dynamic_cast<HeadlessWindow&>(w.windows.designer().window()); }

// Throwing with the field's name instead of returning null makes a misspelt name fail the test
// with a readable reason rather than a null dereference.
HeadlessTextBox& field(World& w, const std::string& name) {
    auto* found = designerWindow(w).get<HeadlessTextBox>(name);
    if (found == nullptr) throw std::runtime_error("the Designer has no text field " + name);
    return *found;
}

HeadlessDropDownList& list(World& w, const std::string& name) {
    auto* found = designerWindow(w).get<HeadlessDropDownList>(name);
    if (found == nullptr) throw std::runtime_error("the Designer has no list " + name);
    return *found;
}

// Clicking the button runs the whole handler, message boxes and log line included, unlike the
// direct ValidateSettings call in the test that accepts shown settings.
void pressApply(World& w) { designerWindow(w).get<HeadlessButton>("cmdApply")->click(); }

// The plain setup, shown in the Designer, with no message boxes so far.
void initialized(World& w) {
    // Any boxes the setup showed are dropped so that the message counts asserted later cover only
    // the apply.
    w.initialize();
    w.platform.clearMessages();
}

// Both lines end in CRLF; the tests expect kApplied + before, so each new line is placed in front
// of the existing log.
const char* const kApplied = "D: New settings applied\r\n";
const char* const kNotApplied = "D: New settings NOT applied: invalid settings\r\n";

// The 27 text fields in the order they are checked, each with its message.
const std::vector<std::pair<const char*, const char*>> kValidation = {
    {"txtW", "Width should be a numeric value."},
    {"txtH", "Height should be a numeric value."},
    {"txtX", "X-position should be a numeric value."},
    {"txtY", "Y-position should be a numeric value."},
    {"txtEmitX", "Emitter X-pos should be a numeric value."},
    {"txtEmitY", "Emitter Y-pos should be a numeric value."},
    {"txtXSpread", "X-movement amplification should be a numeric value."},
    {"txtYSpread", "Y-movement amplification should be a numeric value."},
    {"txtPAmount", "The amount of particles should be a numeric value."},
    {"txtPSpeed", "Movement speed should be a numeric value."},
    {"txtGOffset", "Gravity offset should be a numeric value."},
    {"txtDOffsetBuf", "Death offset should be a numeric value."},
    {"txtTwinkle", "Twinkle intensity should be a numeric value."},
    {"txtWind", "Wind intensity should be a numeric value."},
    {"txtSwirl", "Swirl amount should be a numeric value."},
    {"txtPreRenderCycle", "The amount of prerender cycles should be a numeric value."},
    {"txtLifeRnd", "Life randomness should be a numeric value."},
    {"txtLifeAss", "The assured life time span should be a numeric value."},
    {"txtPart1", "Rebirth 3 life span should be a numeric value."},
    {"txtPart2", "Rebirth 2 life span should be a numeric value."},
    {"txtPart3", "Rebirth 1 life span  should be a numeric value."},
    {"txtRndEmitXLow", "Rnd X-pos lower limit should be a numeric value."},
    {"txtRndEmitXUp", "Rnd X-pos upper limit should be a numeric value."},
    {"txtRndEmitYLow", "Rnd Y-pos lower limit should be a numeric value."},
    {"txtRndEmitYUp", "Rnd U-pos upper limit should be a numeric value."},
    {"txtRenderCycle", "The amount of render cycles should be a numeric value."},
    {"txtRefreshRate", "Movement delay should be a numeric value."},
};

// --- validation --------------------------------------------------------------------------------

TEST(DesignerValidation, FirstFieldThatIsNoNumberIsReportedFocusedAndNothingIsWritten) {
    // Each field takes a turn as the failing one. With failing = 2 (txtX), txtW and txtH get "1",
    // txtX gets "" and every later field gets "xyz", so a second box would show if validation did
    // not stop at the first bad field.
    for (std::size_t failing = 0; failing < kValidation.size(); ++failing) {
        const auto& [name, message] = kValidation[failing];
        SCOPED_TRACE(name);
        World w;
        initialized(w);
        // Numbers before the failing field, no numbers from it on: only its message may show.
        for (std::size_t i = 0; i < kValidation.size(); ++i) {
            // Even positions fail with an empty text and odd ones with letters, so both kinds of
            // non-number are covered across the loop.
            if (i < failing) field(w, kValidation[i].first).type("1");
            else if (i == failing) field(w, name).type(failing % 2 == 0 ? "" : "abc");
            else field(w, kValidation[i].first).type("xyz");
        }
        // Taken after typing, so the log comparison proves the apply added exactly one line.
        const std::string before = w.log();

        pressApply(w);

        ASSERT_EQ(w.platform.messages().size(), 1u);
        const RecordedMessage& m = w.platform.messages()[0];
        // Style 48 is the warning box; only the failing field's own text may appear.
        EXPECT_EQ(m.style, 48);
        EXPECT_EQ(m.title, "Value not valid...");
        EXPECT_EQ(m.text, message);
        EXPECT_EQ(designerWindow(w).focused, designerWindow(w).find(name));
        EXPECT_EQ(w.log(), kNotApplied + before);
        // These are the plain setup's values: CommandCode 0 means no rectangle change was posted,
        // and ParticleUpperIndex 9 is ten particles less one, matching the amount cases below
        // where "1" gives 0.
        const EngineState& s = w.state();
        EXPECT_EQ(s.CommandCode, 0);
        EXPECT_EQ(s.EmitterXPos, 50);
        EXPECT_EQ(s.ParticleUpperIndex, 9);
        EXPECT_EQ(s.MovementDelay, 20);
        EXPECT_EQ(s.LifeAssurance, 50.0f);
    }
}

// Padding blanks, an &H prefix, an exponent and a negative fraction all count as numbers, and a
// passing check moves no focus.
TEST(DesignerValidation, ShownSettingsPassWithoutAMessage) {
    World w;
    initialized(w);
    field(w, "txtTwinkle").type(" 12 ");
    field(w, "txtWind").type("&H10");
    field(w, "txtSwirl").type("1E+3");
    field(w, "txtGOffset").type("-0.5");
    EXPECT_TRUE(w.windows.designer().ValidateSettings());
    EXPECT_TRUE(w.messageTexts().empty());
    EXPECT_EQ(designerWindow(w).focused, nullptr);
}

// --- apply -------------------------------------------------------------------------------------

TEST(DesignerApply, WritesEveryFieldByItsConversionAndLeavesTheTypedTexts) {
    World w;
    initialized(w);
    const std::vector<std::pair<const char*, const char*>> typed = {
        {"txtEmitX", "2.5"},        {"txtEmitY", "3.5"},      {"txtXSpread", "1.50"},  {"txtYSpread", "0.25"},
        {"txtPSpeed", "0.1234567891"}, {"txtGOffset", "0.05"}, {"txtDOffsetBuf", "-2"}, {"txtTwinkle", "&H10"},
        {"txtWind", "1e1"},         {"txtSwirl", "1.5"},      {"txtPreRenderCycle", "3"}, {"txtLifeRnd", "7"},
        {"txtLifeAss", "60.5"},     {"txtPart1", "4"},        {"txtPart2", "5"},       {"txtPart3", "6"},
        {"txtRndEmitXLow", "-3"},   {"txtRndEmitXUp", "30"},  {"txtRndEmitYLow", "0.5"}, {"txtRndEmitYUp", "-4"},
        {"txtRenderCycle", "12"},   {"txtPAmount", "25"},     {"txtRefreshRate", "16.5"},
    };
    // Width, height, x and y are not typed, so they keep the shown values and no rectangle change
    // is posted.
    for (const auto& [name, text] : typed) field(w, name).type(text);
    ASSERT_TRUE(list(w, "cmbLinGrav").pick("True"));
    ASSERT_TRUE(list(w, "cmbOpt1").pick(MovementOptionItem(10)));
    ASSERT_TRUE(list(w, "cmbAfterRenderCycle").pick("Freeze"));
    ASSERT_TRUE(list(w, "cmbRenderMethode").pick("Copy"));
    // Captured after typing and picking, so the final log comparison covers the apply alone.
    const std::string before = w.log();

    pressApply(w);

    EXPECT_TRUE(w.messageTexts().empty());
    EXPECT_EQ(w.log(), kApplied + before);
    const EngineState& s = w.state();
    // 2.5 becomes 2 and 3.5 becomes 4: conversion to whole numbers rounds halves to the even
    // neighbour.
    EXPECT_EQ(s.EmitterXPos, 2) << "halves go to the even neighbour";
    EXPECT_EQ(s.EmitterYPos, 4);
    EXPECT_EQ(s.SpreadY, 0.25f);
    // Compared against a float literal because the setting is stored narrowed to float, not as the
    // typed double.
    EXPECT_EQ(s.ParticleSpeed, 0.1234567891f);
    // "&H10" is hexadecimal, giving 16.
    EXPECT_EQ(s.TwinkelIntensity, 16);
    EXPECT_EQ(s.SwirlPower, 1.5f);
    EXPECT_EQ(s.PreRenderCyclesAmount, 3);
    // PreRenderEnabled is derived from the amount of 3, not typed.
    EXPECT_EQ(s.PreRenderEnabled, 1);
    EXPECT_EQ(s.LifeRandomness, 7.0f);
    EXPECT_EQ(s.LifeAssurance, 60.5f);
    EXPECT_EQ(s.RebirthDelay1, 4);
    EXPECT_EQ(s.RebirthDelay2, 5);
    EXPECT_EQ(s.RebirthDelay3, 6);
    EXPECT_EQ(s.RandomEmitXUp, 30);
    EXPECT_EQ(s.RandomEmitYUp, -4);
    // The upper index is the amount less one: 25 gives 24.
    EXPECT_EQ(s.ParticleUpperIndex, 24);
    // "16.5" rounds to the even 16.
    EXPECT_EQ(s.MovementDelay, 16);
    EXPECT_TRUE(s.LinearGravity);
    EXPECT_EQ(s.MovementOption, 10);
    EXPECT_EQ(s.ActionAfterRenderCycle, 1);
    EXPECT_EQ(s.RenderingMethode, "8913094") << "\"Copy\" draws source AND destination";
    // Number settings keep the author's text as it was typed.
    const std::vector<std::pair<const Value*, const char*>> texts = {
        {&s.SpreadX, "1.50"},         {&s.GravityOffest, "0.05"},     {&s.DeathOffSet, "-2"}, {&s.WindPower, "1e1"},
        {&s.RandomEmitXLow, "-3"},    {&s.RandomEmitYLow, "0.5"},     {&s.RenderCycleAmount, "12"},
    };
    // These settings stay text Values holding the typed string; WindPower shows that such a text
    // still converts to its number, 10.
    for (const auto& [value, text] : texts) {
        EXPECT_TRUE(value->isText()) << text;
        EXPECT_EQ(value->textValue(), text);
    }
    EXPECT_EQ(s.WindPower.toDouble(), 10.0);
    // Nothing is refreshed: the fields still read what was typed.
    for (const auto& [name, text] : typed) EXPECT_EQ(field(w, name).text(), text) << name;
    // The rectangle was not touched, and unchanged it asks the relay for nothing.
    EXPECT_TRUE(s.Width.sameAs(Value::int16(100)));
    // Height is a plain number, so it is compared directly, while the other three rectangle
    // settings are Values checked with sameAs.
    EXPECT_EQ(s.Height, 80);
    EXPECT_EQ(s.CommandCode, 0);
}

// Both lists are switched one way and back in the same World, so each value is shown to be written
// by the apply and not left from the setup.
TEST(DesignerApply, ListsSetTheirSettings) {
    World w;
    initialized(w);
    ASSERT_TRUE(list(w, "cmbAfterRenderCycle").pick("Freeze"));
    ASSERT_TRUE(list(w, "cmbLinGrav").pick("True"));
    pressApply(w);
    EXPECT_EQ(w.state().ActionAfterRenderCycle, 1);
    EXPECT_TRUE(w.state().LinearGravity);
    ASSERT_TRUE(list(w, "cmbAfterRenderCycle").pick("Clear"));
    ASSERT_TRUE(list(w, "cmbLinGrav").pick("False"));
    pressApply(w);
    EXPECT_EQ(w.state().ActionAfterRenderCycle, 0);
    EXPECT_FALSE(w.state().LinearGravity);

    // Each item's setting is stored as a decimal text; one World is reused, so every apply
    // replaces the previous method.
    const std::vector<std::pair<const char*, const char*>> methods = {
        {"Normal", "15597702"}, {"Xor", "6684742"}, {"Inverse", "4457256"}, {"And", "13369376"}, {"Copy", "8913094"},
    };
    for (const auto& [item, text] : methods) {
        ASSERT_TRUE(list(w, "cmbRenderMethode").pick(item));
        pressApply(w);
        EXPECT_EQ(w.state().RenderingMethode, text) << item;
    }
    EXPECT_TRUE(w.messageTexts().empty());
}

// No initialize here: RenderingMethode "0" is set first and UpdateDesignModule refreshes the
// Designer from it, leaving the method list with no match.
TEST(DesignerApply, DrawingMethodWithNothingSelectedStaysAsItWas) {
    World w;
    w.state().RenderingMethode = "0";  // no item matches: the list keeps no selection
    w.windows.designer().UpdateDesignModule();
    // All 27 fields get "1" so validation passes whatever the refresh put in them.
    for (auto* name : {"txtW", "txtH", "txtX", "txtY", "txtEmitX", "txtEmitY", "txtXSpread", "txtYSpread", "txtPAmount",
                       "txtPSpeed", "txtGOffset", "txtDOffsetBuf", "txtTwinkle", "txtWind", "txtSwirl",
                       "txtPreRenderCycle", "txtLifeRnd", "txtLifeAss", "txtPart1", "txtPart2", "txtPart3",
                       "txtRndEmitXLow", "txtRndEmitXUp", "txtRndEmitYLow", "txtRndEmitYUp", "txtRenderCycle",
                       "txtRefreshRate"})
        field(w, name).type("1");
    ASSERT_EQ(list(w, "cmbRenderMethode").selectedIndex(), -1);
    pressApply(w);
    // With selectedIndex -1 the apply skips the method and keeps the earlier text.
    EXPECT_EQ(w.state().RenderingMethode, "0");
    EXPECT_TRUE(w.log().starts_with(kApplied));
}

// Cases run in one World, each apply overwriting the last: "0.6" rounds to 1 and enables, "0.5"
// rounds to the even 0 and does not, and a negative amount is stored as typed but stays disabled.
TEST(DesignerApply, PreRenderingIsEnabledByAPositiveAmount) {
    struct Case {
        const char* text;
        int amount;
        int enabled;
    };
    const std::vector<Case> cases = {{"3", 3, 1}, {"0", 0, 0}, {"-2", -2, 0}, {"0.6", 1, 1}, {"0.5", 0, 0}, {"1", 1, 1}};
    World w;
    initialized(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        field(w, "txtPreRenderCycle").type(c.text);
        pressApply(w);
        EXPECT_EQ(w.state().PreRenderCyclesAmount, c.amount);
        EXPECT_EQ(w.state().PreRenderEnabled, c.enabled);
    }
}

// "9999.4" is forced too although it would round to 9999: the limit is checked on the number
// before rounding.
TEST(DesignerApply, AmountAbove9999IsForcedInTheFieldButNotYetInTheEngine) {
    for (const char* text : {"10000", "9999.4"}) {
        SCOPED_TRACE(text);
        World w;
        initialized(w);
        field(w, "txtPAmount").type(text);
        field(w, "txtRefreshRate").type("30");
        std::string fieldShown, logShown;
        // The hook records the field and log at the moment the box shows, proving both were
        // corrected before it.
        w.platform.onMessage([&](const RecordedMessage&) {
            fieldShown = field(w, "txtPAmount").text();
            logShown = w.log();
        });
        const std::string before = w.log();

        pressApply(w);

        ASSERT_EQ(w.platform.messages().size(), 1u);
        const RecordedMessage& m = w.platform.messages()[0];
        EXPECT_EQ(m.style, 64);
        EXPECT_EQ(m.title, "Too much particles...");
        EXPECT_EQ(m.text, "The maximum amount of particles is 9999.");
        EXPECT_EQ(fieldShown, "9999") << "the field is corrected before the message";
        EXPECT_EQ(logShown, "D: Particle amount forced to 9999\r\n" + before);
        // This apply keeps the old upper index, 9, although the field now reads "9999".
        EXPECT_EQ(w.state().ParticleUpperIndex, 9);
        EXPECT_EQ(w.state().MovementDelay, 30) << "the apply goes on";
        EXPECT_EQ(w.log(), std::string(kApplied) + "D: Particle amount forced to 9999\r\n" + before);

        // The hook is removed so the second apply's field reads are not overwritten; its "9999" is
        // taken as 9998 with no new box.
        w.platform.onMessage(nullptr);
        pressApply(w);
        EXPECT_EQ(w.state().ParticleUpperIndex, 9998) << "the corrected field is taken over next time";
        EXPECT_EQ(w.platform.messages().size(), 1u);
    }
}

TEST(DesignerApply, AmountUpTo9999IsTakenAsItIs) {
    // Anything up to 9999 is stored as the amount less one: "0" gives -1 and "-32767" gives
    // -32768, the lowest 16-bit value.
    const std::vector<std::pair<const char*, int>> cases = {{"9999", 9998}, {"1", 0}, {"0", -1}, {"-32767", -32768}};
    for (const auto& [text, upper] : cases) {
        SCOPED_TRACE(text);
        World w;
        initialized(w);
        field(w, "txtPAmount").type(text);
        pressApply(w);
        EXPECT_EQ(w.state().ParticleUpperIndex, upper);
        EXPECT_TRUE(w.messageTexts().empty());
        EXPECT_EQ(field(w, "txtPAmount").text(), text);
    }
}

// The check uses the unrounded number: "0.99" is forced although it would round to 1, while "1.5"
// passes and rounds to 2.
TEST(DesignerApply, DelayBelowOneIsForcedToOne) {
    struct Case {
        const char* text;
        bool forced;
        int delay;
    };
    const std::vector<Case> cases = {
        {"0.5", true, 1}, {"0.99", true, 1}, {"0", true, 1}, {"-3", true, 1}, {"1", false, 1}, {"1.5", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        World w;
        initialized(w);
        field(w, "txtRefreshRate").type(c.text);
        std::string fieldShown, logShown;
        int delayShown = 0;
        // Recording at the box shows the field, the log line and the setting itself were all set
        // to 1 before it appeared.
        w.platform.onMessage([&](const RecordedMessage&) {
            fieldShown = field(w, "txtRefreshRate").text();
            logShown = w.log();
            delayShown = w.state().MovementDelay;
        });
        const std::string before = w.log();

        pressApply(w);

        EXPECT_EQ(w.state().MovementDelay, c.delay);
        if (!c.forced) {
            EXPECT_TRUE(w.messageTexts().empty());
            EXPECT_EQ(w.log(), kApplied + before);
            continue;
        }
        ASSERT_EQ(w.platform.messages().size(), 1u);
        const RecordedMessage& m = w.platform.messages()[0];
        EXPECT_EQ(m.style, 64);
        EXPECT_EQ(m.title, "Invalid value...");
        EXPECT_EQ(m.text, "The movement delay must be at least 1 mS.");
        EXPECT_EQ(fieldShown, "1");
        EXPECT_EQ(delayShown, 1);
        EXPECT_EQ(logShown, "D: Movement delay forced to 1 mS\r\n" + before);
        EXPECT_EQ(w.log(), std::string(kApplied) + "D: Movement delay forced to 1 mS\r\n" + before);
    }
}

// Width, x and y are compared as text and height as a number: "80.0" for height posts nothing,
// while "100.0" for width and " 20" for y post code 6.
TEST(DesignerApply, RectangleChangeIsPostedOnlyWhenAFieldDiffers) {
    struct Case {
        const char* what;
        const char* name;
        const char* text;
        int code;
    };
    const std::vector<Case> cases = {
        {"all four as shown", "txtW", "100", 0},
        {"height 479", "txtH", "479", 6},
        {"height typed as 80.0 is the same number", "txtH", "80.0", 0},
        {"width typed as 100.0 is another text", "txtW", "100.0", 6},
        {"width 101", "txtW", "101", 6},
        {"x 11", "txtX", "11", 6},
        {"y with a blank", "txtY", " 20", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        initialized(w);
        field(w, c.name).type(c.text);
        pressApply(w);
        EXPECT_EQ(w.state().CommandCode, c.code);
        // The relay resizes; the apply itself writes none of the four.
        EXPECT_TRUE(w.state().Width.sameAs(Value::int16(100)));
        EXPECT_EQ(w.state().Height, 80);
        EXPECT_TRUE(w.state().XPos.sameAs(Value::int16(10)));
        EXPECT_TRUE(w.state().YPos.sameAs(Value::int16(20)));
        EXPECT_TRUE(w.log().starts_with(kApplied));
    }
}

// A conversion that overflows ends the apply with an E2 box: fields written before it keep their
// values, later ones and the lists do not, and no log line is added.
TEST(DesignerApply, ConversionFailureStopsWithE2AfterTheEarlierWrites) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> typed;
        std::function<bool(const EngineState&)> writtenBefore;
        std::function<bool(const EngineState&)> notWrittenAfter;
    };
    // Overflow sources: 40000 exceeds 16 bits, 1e39 exceeds a float, 32767.5 rounds to 32768, and
    // amount -32768 gives upper index -32769.
    const std::vector<Case> cases = {
        {"twinkle 40000",
         {{"txtDOffsetBuf", "3"}, {"txtTwinkle", "40000"}, {"txtWind", "7"}},
         [](const EngineState& s) { return s.DeathOffSet.textValue() == "3"; },
         [](const EngineState& s) { return s.TwinkelIntensity == 0 && s.WindPower.sameAs(Value::int16(0)); }},
        {"speed beyond a float",
         {{"txtYSpread", "0.5"}, {"txtPSpeed", "1e39"}, {"txtGOffset", "2"}},
         [](const EngineState& s) { return s.SpreadY == 0.5f; },
         [](const EngineState& s) { return s.ParticleSpeed == 0.0f && s.GravityOffest.sameAs(Value::int16(0)); }},
        {"upper y limit just past 16 bits",
         {{"txtRndEmitYLow", "4"}, {"txtRndEmitYUp", "32767.5"}, {"txtRenderCycle", "9"}},
         [](const EngineState& s) { return s.RandomEmitYLow.textValue() == "4"; },
         [](const EngineState& s) { return s.RandomEmitYUp == 0 && s.RenderCycleAmount.sameAs(Value::int16(0)); }},
        {"amount whose upper index falls below 16 bits",
         {{"txtRenderCycle", "9"}, {"txtPAmount", "-32768"}, {"txtRefreshRate", "30"}},
         [](const EngineState& s) { return s.RenderCycleAmount.textValue() == "9"; },
         [](const EngineState& s) { return s.ParticleUpperIndex == 9 && s.MovementDelay == 20; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        initialized(w);
        // A changed height makes the apply post code 6 before any conversion, showing that request
        // survives the later failure.
        field(w, "txtH").type("479");
        for (const auto& [name, text] : c.typed) field(w, name).type(text);
        // Freeze is picked so that ActionAfterRenderCycle still at 0 proves the lists were never
        // reached.
        ASSERT_TRUE(list(w, "cmbAfterRenderCycle").pick("Freeze"));
        const std::string before = w.log();

        pressApply(w);

        EXPECT_EQ(w.messageTexts(), std::vector<std::string>{unexpectedErrorText("E2", "Overflow")});
        // Style 16 is the critical-error box, unlike the 48 and 64 of the expected messages.
        EXPECT_EQ(w.platform.messages()[0].style, 16);
        EXPECT_TRUE(c.writtenBefore(w.state()));
        EXPECT_TRUE(c.notWrittenAfter(w.state()));
        EXPECT_EQ(w.state().ActionAfterRenderCycle, 0) << "the lists come later still";
        EXPECT_EQ(w.state().CommandCode, 6) << "the rectangle change posted first still runs";
        EXPECT_EQ(w.log(), before);
    }
}

// Whatever an author types into whichever field, the apply ends in a message or a line.
TEST(DesignerApply, AnyTextInAnyFieldEndsInAMessageOrALogLine) {
    // Empty and signs alone, overflowing exponents, hex and octal prefixes, words, non-ASCII
    // bytes, a NUL and 400-digit numbers.
    const std::vector<std::string> texts = {
        "", " ", "-", "+", ".", ",", "e", "1e", "1e999", "-1e999", "&H", "&HFFFF", "&HFFFFFFFF", "&O777", "&Q1",
        "nan", "inf", "Infinity", "0x10", "1,5", "1.2.3", "\xef\xbc\x91\xef\xbc\x92", "\xff\xfe", "12abc", "True",
        "-0", "1d2", "$5", std::string(1, '\0'), std::string(400, '9'), "-" + std::string(400, '9'), "0." + std::string(400, '0') + "1",
    };
    for (const auto& [name, message] : kValidation) {
        SCOPED_TRACE(name);
        World w;
        initialized(w);
        const std::string original = field(w, name).text();
        for (const std::string& text : texts) {
            SCOPED_TRACE("\"" + text.substr(0, 20) + "\"");
            w.platform.clearMessages();
            field(w, name).type(text);
            const std::string before = w.log();
            pressApply(w);
            for (const std::string& shown : w.messageTexts()) {
                // Accepted boxes are the field's own validation text, any E2 error and the two
                // forced-value notices.
                const bool known = shown == message || shown.starts_with(unexpectedErrorText("E2", "")) ||
                                   shown == "The maximum amount of particles is 9999." ||
                                   shown == "The movement delay must be at least 1 mS.";
                EXPECT_TRUE(known) << shown;
            }
            const std::string after = w.log();
            // The log either stays as it was or gains an applied or not-applied line at its front.
            EXPECT_TRUE(after == before || after.starts_with(kApplied) || after.starts_with(kNotApplied));
            // Restoring the field and resetting amount and delay to values that pass and force
            // nothing keeps each text judged on its own.
            field(w, name).type(original);
            field(w, "txtPAmount").type("10");
            field(w, "txtRefreshRate").type("20");
        }
    }
}

// A message box is modal but lets other events run; the Designer may be gone when it returns.
TEST(DesignerApply, DesignerUnloadedWhileAMessageIsOpenIsLeftAlone) {
    for (const char* name : {"txtPAmount", "txtRefreshRate", "txtSwirl"}) {
        SCOPED_TRACE(name);
        World w;
        initialized(w);
        // "20000" shows the amount box, "x" in txtSwirl the validation box and "0" in
        // txtRefreshRate the delay box.
        field(w, name).type(std::string(name) == "txtPAmount" ? "20000" : std::string(name) == "txtSwirl" ? "x" : "0");
        // The hook unloads the Designer from inside the open box, as another event could.
        w.platform.onMessage([&](const RecordedMessage&) { w.windows.unloadDesigner(); });
        pressApply(w);
        EXPECT_EQ(w.platform.messages().size(), 1u);
        // The apply ended there, and no line of it brought a hidden Designer back.
        EXPECT_FALSE(w.windows.hasDesigner());
        // An empty log means no line was written after the box returned.
        EXPECT_EQ(w.log(), "");
    }
}

// The same for "Create SL Routine": an invalid field's box that saw the window go leaves no
// "NOT created" line, and the clipboard as it was.
TEST(DesignerApply, RoutineRefusedWhileItsBoxSawTheDesignerUnloadedLeavesNoLine) {
    World w;
    initialized(w);
    field(w, "txtWind").type("x");
    w.platform.setClipboardText("before");
    w.platform.onMessage([&](const RecordedMessage&) { w.windows.unloadDesigner(); });
    // The routine button is reached through the Designer's member rather than by name, so the
    // click starts from that Designer.
    w.windows.designer().cmdMakeSLRoutine->click();
    EXPECT_EQ(w.platform.messages().size(), 1u);
    EXPECT_FALSE(w.windows.hasDesigner());
    EXPECT_EQ(w.log(), "");
    // The refused routine must leave the clipboard text exactly as set beforehand.
    EXPECT_EQ(w.platform.clipboardText(), "before");
}

// While a box is open the host may unload the Designer and make a new one, which the allocator
// may place where the old one was. The handler that showed the box must still see that its own
// window is gone: no line, no setting, no focus and no field of the new window is its to touch.
TEST(DesignerApply, ANewDesignerMadeWhileAMessageIsOpenIsLeftAsItWasMade) {
    struct Case {
        const char* what;
        const char* field;
        const char* text;
        const char* button;
    };
    const std::vector<Case> cases = {
        {"invalid field on apply", "txtSwirl", "x", "cmdApply"},
        {"invalid field on routine", "txtWind", "x", "cmdMakeSLRoutine"},
        {"amount forced to 9999", "txtPAmount", "20000", "cmdApply"},
        {"delay forced to 1", "txtRefreshRate", "0", "cmdApply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        initialized(w);
        field(w, c.field).type(c.text);
        w.platform.setClipboardText("before");
        const std::int16_t upper = w.state().ParticleUpperIndex;
        const std::int16_t option = w.state().MovementOption;
        // Kept only to compare addresses with the new Designer for the trace; it is not used after
        // the old window is gone.
        const frmDebug* asked = &w.windows.designer();

        const frmDebug* fresh = nullptr;
        std::vector<std::string> freshTexts;
        w.platform.onMessage([&](const RecordedMessage&) {
            // The guard makes the hook act on the first box only, so the new Designer is made
            // once.
            if (fresh != nullptr) return;
            w.windows.unloadDesigner();
            fresh = &w.windows.designer();
            // The new window's field texts are recorded right after it is made, as the baseline
            // the handler must not change.
            for (const HeadlessWindow::Entry& e : designerWindow(w).entries())
                if (auto* box = dynamic_cast<HeadlessTextBox*>(e.widget)) freshTexts.push_back(box->text());
        });
        // designerWindow is resolved before the click, so the button pressed belongs to the old
        // Designer.
        designerWindow(w).get<HeadlessButton>(c.button)->click();

        ASSERT_NE(fresh, nullptr);
        SCOPED_TRACE(fresh == asked ? "the new Designer sits where the old one was" : "the new Designer sits elsewhere");
        EXPECT_EQ(w.platform.messages().size(), 1u);
        EXPECT_EQ(w.log(), "") << "the new Designer's log starts empty and stays so";
        EXPECT_EQ(w.state().ParticleUpperIndex, upper);
        EXPECT_EQ(w.state().MovementOption, option) << "the apply went no further than its box";
        EXPECT_EQ(w.state().CommandCode, 0);
        EXPECT_EQ(w.platform.clipboardText(), "before");
        EXPECT_EQ(designerWindow(w).focused, nullptr);
        std::vector<std::string> textsNow;
        for (const HeadlessWindow::Entry& e : designerWindow(w).entries())
            if (auto* box = dynamic_cast<HeadlessTextBox*>(e.widget)) textsNow.push_back(box->text());
        // Every text field of the new Designer must still read what it read when it was made.
        EXPECT_EQ(textsNow, freshTexts);
    }
}

}  // namespace
}  // namespace sparkwell::test
