/*
 * Checks that parsed script text drives the particle component as expected. Each test builds
 * statements from the helpers below and parses them with parseScript or parseExpression. It runs
 * them through a ScriptRunner wired to a simulated World and a temporary assets folder. It then
 * inspects engine state, the virtual clock, rendered cycles, shown messages and any RuntimeError's
 * line, column and message. Runners given a wait callback hand each Wait to that callback instead
 * of the virtual clock. Expression tests also run 100000-term chains on a small-stack thread and
 * evaluate hand-built trees.
 */
#include "script/script_runner.h"

#include "base/failure.h"
#include "script/script_parser.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// Prefix of every member access to the default component. It is 30 characters long, so a method or
// property name after it starts at column 31, and at column 36 after "Call ". These are the
// columns the runtime error cases expect.
const std::string O = "Component(\"Sparkwell\").Object.";

// An InitializeEngine call as the Designer writes it: the host's handles, then one argument a
// tab-indented continued line, then the closing call on its own line.
std::string initializeCall(const std::vector<std::string>& settingArguments, const std::string& closingCall) {
    // The host's two handles come first. With the 39 setting arguments of plainArguments, the call
    // then has the 41 arguments InitializeEngine takes, and setting argument i lands on script
    // line i + 2.
    std::string text = O + "InitializeEngine BackgroundObject.hDC,BackgroundObject.hWnd,_\r\n";
    // Stops one short of the end, so only the last argument goes without the trailing comma and
    // line continuation.
    for (std::size_t i = 0; i + 1 < settingArguments.size(); ++i) text += "\t" + settingArguments[i] + ",_\r\n";
    text += "\t" + settingArguments.back() + "\r\n";
    // The closing call gets no line break of its own; callers that add statements after it append
    // one.
    return text + "\t" + O + closingCall;
}

// World::parameters() as script text: 100 x 80 at (10, 20), emitter (50, 40), 10 particles of
// option 13, life 50, 20 ms per cycle, no pictures.
std::vector<std::string> plainArguments() {
    // Index 6 is the particle count, so the 10 here gives ParticleUpperIndex 9. Tests overwrite
    // single indexes to try other literal kinds.
    return {"100", "80", "10", "20", "50", "40", "10", "0", "0", "0", "0", "0", "0", "13", "0", "0", "0", "0", "0", "0",
            "50",  "20", "0",  "0",  "0",  "0",  "0",  "0", "0", "0", "0", "0", "0", "0",  "0", "0", "0", "0", "0"};
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    std::optional<RuntimeError> run(const std::string& source) {
        const ParseResult parsed = parseScript(source);
        if (!parsed.ok()) {
            ADD_FAILURE() << "syntax error " << parsed.error->line << ":" << parsed.error->column << " "
                          << parsed.error->message;
            return RuntimeError{0, 0, "syntax error"};
        }
        return runner.run(parsed.script);
    }
    void runClean(const std::string& source) {
        const auto error = run(source);
        // The streamed message reads through error, and it is built only when the assertion fails,
        // that is, when error holds a value.
        ASSERT_FALSE(error) << "line " << error->line << ": " << error->message;
    }
    void startPlainEngine() { runClean(initializeCall(plainArguments(), "StartParticles")); }

    // Declared before runner because members are built in declaration order, and runner's
    // initialiser reads w's parts and the path of assets.
    World w;
    TempFolder assets;
    ScriptRunner runner{w.control, w.host, w.platform, assets.path().string()};
};

TEST_F(ScriptRunnerTest, GeneratedRoutineInitialisesWithTheLiteralKindsAndStarts) {
    const std::string spark = writeSolidBmp(assets, "spark.bmp", 4, 4, rgb(250, 200, 40));
    std::vector<std::string> args = plainArguments();
    args[8] = "1.5";                      // GOffset0: a number setting keeps a Double
    args[9] = "-40000";                   // DOffset0: and a 32-bit whole number
    args[14] = "\"3\"";                   // Wind0: and text
    args[22] = "GetPath(2)+\"spark.bmp\"";  // PFile10
    args[37] = "-5";                      // RndEmitYLow0: and a 16-bit whole number
    runClean(initializeCall(args, "StartParticles"));

    EngineState& s = w.state();
    EXPECT_EQ(s.HostDC, w.host.hDC());
    EXPECT_EQ(w.control.HostWindow, w.host.hWnd());
    EXPECT_TRUE(s.Width.sameAs(Value::int16(100)));
    EXPECT_EQ(s.Height, 80);
    EXPECT_TRUE(s.XPos.sameAs(Value::int16(10)));
    // 10 particles give an upper index of 9.
    EXPECT_EQ(s.ParticleUpperIndex, 9);
    EXPECT_EQ(s.MovementOption, 13);
    EXPECT_EQ(s.MovementDelay, 20);
    EXPECT_TRUE(s.GravityOffest.sameAs(Value::dbl(1.5)));
    EXPECT_TRUE(s.DeathOffSet.sameAs(Value::int32(-40000)));
    EXPECT_TRUE(s.WindPower.sameAs(Value("3")));
    EXPECT_TRUE(s.RandomEmitYLow.sameAs(Value::int16(-5)));
    EXPECT_EQ(s.ParticleFile[0], spark);
    // Only PFile10 names a picture. The next slot keeps the literal "0", and PictureCount counts
    // just the one file.
    EXPECT_EQ(s.ParticleFile[1], "0");
    EXPECT_EQ(s.PictureCount, 1);
    EXPECT_TRUE(w.messageTexts().empty());

    EXPECT_TRUE(w.control.tmrInit().enabled()) << "StartParticles ran";
    EXPECT_EQ(w.platform.now(), 0) << "no time passes without Wait";
    EXPECT_TRUE(w.cyclesRendered.empty());
}

TEST_F(ScriptRunnerTest, PropertyAssignmentsReachTheirSettingsWhateverTheNamesCase) {
    startPlainEngine();
    std::vector<std::string> changed;
    // Records each PropertyChanged name so the last check can show one notification per
    // assignment, in order, under the setting's own spelling even where the script wrote it in
    // lower case.
    w.control.PropertyChanged = [&](const std::string& name) { changed.push_back(name); };
    writeSolidBmp(assets, "spark.bmp", 4, 4, rgb(250, 200, 40));

    runClean(O + "WindPower = \"3\"");
    EXPECT_TRUE(w.state().WindPower.sameAs(Value("3")));
    // Component keywords and the property name both match without regard to case. The Double 2.5
    // ends in WindPower as the text "2.5".
    runClean("component(\"Sparkwell\").OBJECT.windpower = 2.5");
    EXPECT_TRUE(w.state().WindPower.sameAs(Value("2.5")));
    runClean(O + "Height = 40 + 2");
    EXPECT_EQ(w.state().Height, 42);
    // The picture was written above, so the file GetPath(2) names is there; PictureCount then
    // counts it as one.
    runClean(O + "ParticleFile1 = GetPath(2) + \"spark.bmp\"");
    EXPECT_EQ(w.state().ParticleFile[0], assets.file("spark.bmp"));
    EXPECT_EQ(w.state().PictureCount, 1);

    EXPECT_EQ(changed, (std::vector<std::string>{"WindPower", "WindPower", "Height", "ParticleFile1"}));
    EXPECT_TRUE(w.messageTexts().empty());
}

TEST_F(ScriptRunnerTest, MethodNamesIgnoreCase) {
    // With PauseParticles as the closing call, the engine is initialised without tmrInit enabled,
    // so the upper-case STARTPARTICLES below is what turns it on.
    runClean(initializeCall(plainArguments(), "PauseParticles"));
    ASSERT_FALSE(w.control.tmrInit().enabled());
    runClean("component(\"Sparkwell\").object.STARTPARTICLES");
    EXPECT_TRUE(w.control.tmrInit().enabled());
}

TEST_F(ScriptRunnerTest, WaitLetsVirtualTimePassBeforeTheNextStatement) {
    // The first cycle comes 1 ms after the start, then one every 20 ms: at 1, 21 and 41 ms.
    runClean(initializeCall(plainArguments(), "StartParticles") + "\r\nWait 50\r\n" + O +
             "StopParticles\r\nWait 50");
    // Stopping at 50 ms leaves three cycles, the second Wait 50 renders nothing, and the clock
    // ends at 50 + 50 = 100.
    EXPECT_EQ(w.platform.now(), 100);
    EXPECT_EQ(w.cyclesRendered.size(), 3u) << "one CyclesRendered a cycle";
    EXPECT_FALSE(w.control.tmrInit().enabled());
}

TEST_F(ScriptRunnerTest, WaitHandsItsMillisecondsToTheHostsWayOfLettingTimePass) {
    std::vector<std::int32_t> waits;
    // This constructor takes a callback that receives each Wait's whole milliseconds, so the
    // virtual clock in w.platform stays at 0.
    ScriptRunner desktop(w.control, w.host, w.platform, [&](std::int32_t ms) { waits.push_back(ms); },
                         assets.path().string());
    const ParseResult parsed = parseScript("Wait 40\n" + O + "StopParticles\nWait 2.5");
    ASSERT_TRUE(parsed.ok());

    EXPECT_FALSE(desktop.run(parsed.script).has_value());

    // Wait 2.5 arrives as 2, because halves go to the even whole number.
    EXPECT_EQ(waits, (std::vector<std::int32_t>{40, 2}));
    EXPECT_EQ(w.platform.now(), 0) << "the host's clock, not the virtual one";
}

TEST_F(ScriptRunnerTest, AHostThatGivesUpDuringAWaitStopsTheScriptThere) {
    // A Failure thrown from the callback becomes the script's RuntimeError, placed at the Wait
    // statement.
    ScriptRunner desktop(
        w.control, w.host, w.platform, [](std::int32_t) { throw Failure("the host left the scene"); },
        assets.path().string());
    const ParseResult parsed = parseScript(O + "ShowParticles\n  Wait 10\n" + O + "HideParticles");
    ASSERT_TRUE(parsed.ok());

    const auto error = desktop.run(parsed.script);

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, 2);
    // Column 3 because the Wait line starts with two spaces.
    EXPECT_EQ(error->column, 3);
    EXPECT_EQ(error->message, "the host left the scene");
    // HideParticles after the Wait never runs, so the visibility ShowParticles set stays.
    EXPECT_TRUE(w.control.ParticlesVisible) << "the statement after the Wait ran";
}

TEST_F(ScriptRunnerTest, WaitTakesAnyNumberAsWholeMilliseconds) {
    // Worked cases: the text "40" converts to 40, and &H10 is 16. 1 & 2 joins to "12", which then
    // counts as 12. Both 1.5 and 2.5 round to 2, just as 86400000.5 rounds to 86400000.
    const std::vector<std::pair<const char*, std::int64_t>> cases = {
        {"Wait 0", 0},     {"Wait 40", 40},    {"Wait \"40\"", 40}, {"Wait 1.5", 2},
        {"Wait 2.5", 2},   {"Wait 10 + 5", 15}, {"Wait &H10", 16},  {"Wait 1 & 2", 12},
        {"Wait 86400000", 86400000},  {"Wait 86400000.5", 86400000},  // a day, the most one Wait lets pass
    };
    for (const auto& [script, ms] : cases) {
        SCOPED_TRACE(script);
        // A runner of its own: the waits of one runner add up to a day at most.
        ScriptRunner fresh{w.control, w.host, w.platform, assets.path().string()};
        // Measured as a difference because all fresh runners share w's clock, which keeps
        // advancing across cases.
        const std::int64_t before = w.platform.now();
        const auto error = fresh.run(parseScript(script).script);
        ASSERT_FALSE(error) << error->message;
        EXPECT_EQ(w.platform.now() - before, ms);
    }
}

// Each Wait may be up to a day, but not many of them: the script stops at the Wait that would
// take its waits past a day in all, before any of its time passes, and the time of the waits
// before it, also in scripts run earlier on the runner, counts.
TEST_F(ScriptRunnerTest, TheWaitsOfARunnerAddUpToADayAtMost) {
    // Leaves 86399990 ms used. Wait 5 below brings it to 86399995, and Wait 6 would reach
    // 86400001, one past a day, so the run stops with only those 5 ms passed.
    runClean("Wait 43200000\nWait 43199990");
    const std::int64_t before = w.platform.now();
    const auto error = run("Wait 5\nWait 6\n" + O + "WindPower = 3");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 2);
    EXPECT_EQ(error->message,
              "Wait 6 would let the script's waits pass 86400000 ms of virtual time in all, after 86399995 ms "
              "waited before it");
    EXPECT_EQ(w.platform.now() - before, 5);
}

TEST_F(ScriptRunnerTest, RuntimeErrorsStopAtTheirStatementAndKeepWhatRanBefore) {
    struct Case {
        std::string statement;
        int column;
        const char* message;
    };
    const std::vector<Case> cases = {
        {O + "Explode", 31, "unknown method 'Explode'"},
        {O + "WindPower 3", 31, "unknown method 'WindPower'"},
        {O + "Colour = 1", 31, "unknown property 'Colour'"},
        {O + "StartParticles = 1", 31, "unknown property 'StartParticles'"},
        {O + "ResizeAndReposition 1, 2, 3", 31, "ResizeAndReposition takes 4 arguments, not 3"},
        {O + "StartParticles 1", 31, "StartParticles takes 0 arguments, not 1"},
        {O + "UpdateFrame", 31, "UpdateFrame takes 1 argument, not 0"},
        {"Call " + O + "InitializeEngine(1, 2)", 36, "InitializeEngine takes 41 arguments, not 2"},
        {"Component(\"Other\").Object.StartParticles", 1, "no component named \"Other\""},
        {"Call component(\"sparkwell\").Object.StartParticles", 1, "no component named \"sparkwell\""},
        {"Wait \"soon\"", 6, "Wait needs a number of milliseconds, not \"soon\""},
        {"Wait GetPath(2)", 6, "Wait needs a number of milliseconds"},
        {"Wait -1", 6, "Wait cannot go back in time"},
        {"Wait 1e12", 6, "Overflow"},
        {"Wait 86400001", 6, "Wait cannot let more than 86400000 ms pass at once: 86400001 ms"},
        {"Wait 86400000.6", 6, "Wait cannot let more than 86400000 ms pass at once: 86400000.6 ms"},
        {"Wait 2000000000", 6, "Wait cannot let more than 86400000 ms pass at once: 2000000000 ms"},
        {"Wait GetPath(\"two\")", 6, "GetPath needs a number, not \"two\""},
        {"Wait 1 + \"abc\"", 8, "Type mismatch"},
        {"Wait -\"abc\"", 6, "Type mismatch"},
        {O + "WindPower = \"abc\" + 1", 49, "Type mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // A World and runner per case, so each starts at time 0 with an uninitialised engine. A
        // HostDC of 0 afterwards shows no InitializeEngine reached the engine.
        World fresh;
        ScriptRunner r(fresh.control, fresh.host, fresh.platform, assets.path().string());
        const ParseResult parsed = parseScript("Wait 10\n" + c.statement + "\nWait 20");
        ASSERT_TRUE(parsed.ok()) << parsed.error->message;
        const auto error = r.run(parsed.script);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->line, 2);
        EXPECT_EQ(error->column, c.column);
        // Matched as a substring, so the full message may carry more text around it.
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
        EXPECT_EQ(fresh.platform.now(), 10) << "the Wait before ran, the one after did not";
        EXPECT_EQ(fresh.state().HostDC, 0);
        EXPECT_TRUE(fresh.messageTexts().empty()) << "the component saw nothing of the failed statement";
    }
}

TEST_F(ScriptRunnerTest, MessagesQuoteAtMostFortyBytesOfWhatTheScriptGave) {
    const std::string longText(100000, 'x');
    // What every message quotes: the first 40 bytes followed by "...", whatever the 100000-byte
    // text was.
    const std::string x40 = std::string(40, 'x') + "...";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Wait \"" + longText + "\"", "Wait needs a number of milliseconds, not \"" + x40 + "\""},
        {"Wait GetPath(\"" + longText + "\")", "GetPath needs a number, not \"" + x40 + "\""},
        {"Component(\"" + longText + "\").Object.StartParticles", "no component named \"" + x40 + "\""},
        {O + longText, "unknown method '" + x40 + "'"},
        {O + longText + " = 1", "unknown property '" + x40 + "'"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script.substr(0, 60));
        const auto error = run(script);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message, message);
    }
}

TEST_F(ScriptRunnerTest, FailingArgumentOnAContinuedLineNamesThatLineAndNothingOfTheCallRuns) {
    std::vector<std::string> args = plainArguments();
    args[27] = "\"x\" + 1";  // setting arguments start on line 2
    const auto error = run(initializeCall(args, "StartParticles"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, 29);
    EXPECT_EQ(error->column, 6);
    EXPECT_EQ(error->message, "Type mismatch");
    EXPECT_EQ(w.state().HostDC, 0) << "InitializeEngine did not run";
    EXPECT_FALSE(w.control.tmrInit().enabled()) << "nor the statement after it";
}

// --- expressions --------------------------------------------------------------------------------

class ScriptExpressionTest : public ScriptRunnerTest {
protected:
    // The value of expression, or the runtime error's message after "error: ".
    std::string valueOf(const std::string& expression, Value& result) {
        const ExpressionParseResult parsed = parseExpression(expression);
        if (!parsed.ok()) return "syntax error: " + parsed.error->message;
        // Evaluates with the fixture's runner, so GetPath and the BackgroundObject handles come
        // from its assets folder and World.
        if (const auto error = runner.evaluate(parsed.expression, result)) return "error: " + error->message;
        return "";
    }
};

TEST_F(ScriptExpressionTest, PlusAndAmpersandFollowTheHostRules) {
    struct Case {
        const char* expression;
        Value expected;
        const char* error;  // when it has no value
    };
    const std::string folder = assets.path().string() + "/";
    // Worked cases: 32767 + 1 widens to a 32-bit whole number, and number plus numeric text adds
    // as a Double. True counts as -1, so True + 1 is 0 and -True is 1. + binds tighter than &, so
    // 1 + 2 & 3 + 4 is "3" & "7", and 1 & 2 + "3" is "1" & 5, giving "15".
    const std::vector<Case> cases = {
        {"1 + 2", Value::int16(3), nullptr},
        {"32767 + 1", Value::int32(32768), nullptr},
        {"1 + 1.5", Value::dbl(2.5), nullptr},
        {"\"a\" + \"b\"", Value("ab"), nullptr},
        {"\"1\" + \"2\"", Value("12"), nullptr},
        {"1 + \"2\"", Value::dbl(3), nullptr},
        {"\"2\" + 1", Value::dbl(3), nullptr},
        {"True + 1", Value::int16(0), nullptr},
        {"1 + \"abc\"", {}, "Type mismatch"},
        {"\"abc\" + 1", {}, "Type mismatch"},
        {"True + \"x\"", {}, "Type mismatch"},
        {"1 & 2", Value("12"), nullptr},
        {"\"a\" & 1.5", Value("a1.5"), nullptr},
        {"\"a\" & True & False", Value("aTrueFalse"), nullptr},
        {"1 + 2 & 3 + 4", Value("37"), nullptr},
        {"\"1\" & 2 & 3 + 1", Value("124"), nullptr},
        {"(\"1\" & 2 & 3) + 1", Value::dbl(124), nullptr},
        {"\"1\" + \"2\" + 3", Value::dbl(15), nullptr},
        {"\"a\" + \"b\" & 1 + \"c\"", {}, "Type mismatch"},
        {"1 & 2 + \"3\"", Value("15"), nullptr},
        {"-\"5\"", Value::dbl(-5), nullptr},
        {"-True", Value::int16(1), nullptr},
        {"-32768", Value::int32(-32768), nullptr},
        {"GetPath(2) + \"spark.bmp\"", Value(folder + "spark.bmp"), nullptr},
        {"GetPath(\"2\") & 7", Value(folder + "7"), nullptr},
        {"BackgroundObject.hDC", Value::int32(w.host.hDC()), nullptr},
        {"BackgroundObject.hWnd & \"\"", Value(std::to_string(w.host.hWnd())), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        Value result;
        const std::string outcome = valueOf(c.expression, result);
        if (c.error) {
            EXPECT_EQ(outcome, std::string("error: ") + c.error);
        } else {
            EXPECT_EQ(outcome, "");
            EXPECT_TRUE(result.sameAs(c.expected)) << "kind " << static_cast<int>(result.kind()) << " text "
                                                   << result.toText();
        }
    }
}

// Runs body on a thread with a 1 MiB stack, where recursion down a chain of 100000 terms would
// overflow, as it might not on the main thread's larger stack.
void onSmallStack(std::function<void()> body) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{1} << 20), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create wants. It
    // calls the std::function it is handed through the void pointer.
    const auto start = [](void* f) -> void* {
        (*static_cast<std::function<void()>*>(f))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, start, &body), 0);
    // Joining before returning keeps body alive for the whole run, since the thread uses its
    // address.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

std::string repeated(const std::string& text, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += text;
    return s;
}

// T op T op ... T with count terms, the one at index odd (if any) replaced by oddTerm.
std::string chainOf(const std::string& term, char op, int count, int odd = -1, const std::string& oddTerm = "") {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // The operator goes only between terms, so count terms give count - 1 operators. With term
        // "1" and '+', term i starts at column 2i + 1.
        if (i > 0) s += op;
        s += i == odd ? oddTerm : term;
    }
    return s;
}

TEST_F(ScriptExpressionTest, LongChainsAreParsedEvaluatedAndFreedWithoutDeepRecursion) {
    struct Case {
        const char* what;
        std::string expression;
        Value expected;
        int errorColumn;  // when it has no value: of the operator at fault
    };
    // In the last case, term 50000 is the text "x" and starts at column 100001. So the + before
    // it, where the running sum of 50000 meets text, is at column 100000. The first sum, 100000,
    // no longer fits 16 bits and so comes out as a 32-bit whole number.
    const std::vector<Case> cases = {
        {"numbers added", chainOf("1", '+', 100000), Value::int32(100000), 0},
        {"numbers joined", chainOf("1", '&', 100000), Value(std::string(100000, '1')), 0},
        {"texts added", chainOf("\"ab\"", '+', 100000), Value(repeated("ab", 100000)), 0},
        {"the operator at fault deep in the chain", chainOf("1", '+', 100000, 50000, "\"x\""), {}, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value result;
        std::optional<RuntimeError> error;
        bool parsed = false;
        onSmallStack([&] {
            const ExpressionParseResult r = parseExpression(c.expression);
            parsed = r.ok();
            // Evaluation runs on the small stack as well, so evaluating, like parsing, is held to
            // the 1 MiB stack.
            if (parsed) error = runner.evaluate(r.expression, result);
        });  // and the tree is freed there too
        ASSERT_TRUE(parsed);
        if (c.errorColumn) {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->column, c.errorColumn);
            EXPECT_EQ(error->message, "Type mismatch");
        } else {
            ASSERT_FALSE(error) << error->message;
            EXPECT_TRUE(result.sameAs(c.expected)) << result.toText().substr(0, 60);
        }
    }
}

// Wraps a value as an Expression by setting only its literal field.
Expression literalOf(Value v) {
    Expression e;
    e.literal = std::move(v);
    return e;
}

// Builds an Add node whose right operand is a literal, so nested calls grow to the left as (a + b)
// + c.
Expression sum(Expression a, Value b) {
    Expression e;
    e.kind = Expression::Kind::Add;
    e.operands = {std::move(a), literalOf(std::move(b))};
    return e;
}

Expression sum(Value a, Value b) { return sum(literalOf(std::move(a)), std::move(b)); }

TEST_F(ScriptExpressionTest, EmptyOperandOfPlusCountsAsNothing) {
    // The trees are built directly so an operand can be an empty Value. An empty operand yields
    // the other one unchanged, and two empties give the 16-bit 0. "5" + empty stays the text "5",
    // which then adds to 1 as the Double 6.
    const std::vector<std::pair<Expression, Value>> cases = {
        {sum(Value("a"), Value()), Value("a")},
        {sum(Value(), Value("a")), Value("a")},
        {sum(Value(), Value::int16(4)), Value::int16(4)},
        {sum(Value::dbl(1.5), Value()), Value::dbl(1.5)},
        {sum(Value(), Value()), Value::int16(0)},
        {sum(sum(Value("5"), Value()), Value::int16(1)), Value::dbl(6)},
        {sum(sum(Value("a"), Value()), Value("b")), Value("ab")},
    };
    for (const auto& [expression, expected] : cases) {
        // canonicalText renders the hand-built tree so a failing case can be told apart.
        SCOPED_TRACE(canonicalText(expression));
        Value result;
        ASSERT_FALSE(runner.evaluate(expression, result));
        EXPECT_TRUE(result.sameAs(expected)) << result.toText();
    }
}

TEST(ScriptRunnerSetup, GetPathIsTheAssetsFolderWithOneSeparator) {
    // A folder already ending in / gets no second one, and an empty folder becomes the current
    // directory "./".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/srv/scene/assets", "/srv/scene/assets/"},
        {"/srv/scene/assets/", "/srv/scene/assets/"},
        {"", "./"},
    };
    for (const auto& [folder, expected] : cases) {
        SCOPED_TRACE(folder);
        World w;
        ScriptRunner runner(w.control, w.host, w.platform, folder);
        const ExpressionParseResult parsed = parseExpression("GetPath(2)");
        ASSERT_TRUE(parsed.ok());
        Value result;
        ASSERT_FALSE(runner.evaluate(parsed.expression, result));
        EXPECT_TRUE(result.sameAs(Value(expected))) << result.toText();
    }
}

TEST(ScriptRunnerSetup, OnlyTheConfiguredComponentNameIsFound) {
    World w;
    // The last argument names the component that scripts must address. With "Snow" configured, the
    // default name in O is no longer found.
    ScriptRunner runner(w.control, w.host, w.platform, "/assets", "Snow");
    const ParseResult good = parseScript("Component(\"Snow\").Object.PauseParticles");
    ASSERT_TRUE(good.ok());
    EXPECT_FALSE(runner.run(good.script));
    // The paused engine's log line shows the call reached the component.
    EXPECT_NE(w.log().find(": Engine paused"), std::string::npos);

    const ParseResult other = parseScript(O + "PauseParticles");
    ASSERT_TRUE(other.ok());
    const auto error = runner.run(other.script);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "no component named \"Sparkwell\"");
}

TEST(ScriptRunnerSetup, DemoScenesRunWithTheirPicturesFound) {
    // Every .scene file in the demo subfolder of the folder the SPARKWELL_ASSETS macro names is
    // checked.
    const std::filesystem::path demo = std::filesystem::path(SPARKWELL_ASSETS) / "demo";
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demo)) {
        if (entry.path().extension() != ".scene") continue;
        ++scenes;
        SCOPED_TRACE(entry.path().filename().string());
        // Read in binary mode so the script text, line breaks included, reaches the parser
        // unchanged.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const ParseResult parsed = parseScript(text.str());
        ASSERT_TRUE(parsed.ok()) << parsed.error->line << ":" << parsed.error->column << " " << parsed.error->message;

        // Each scene gets a World of its own, with the demo folder as assets so GetPath finds its
        // pictures.
        World w;
        ScriptRunner runner(w.control, w.host, w.platform, demo.string());
        const auto error = runner.run(parsed.script);
        EXPECT_FALSE(error) << error->line << ": " << error->message;
        EXPECT_TRUE(w.messageTexts().empty());
        EXPECT_GE(w.state().PictureCount, 1);
        // Either timer running counts as a started scene.
        EXPECT_TRUE(w.control.tmrInit().enabled() || w.control.tmrPreRender().enabled()) << "the scene started";
    }
    // Guards against passing with no scene checked at all.
    EXPECT_GT(scenes, 0) << "no scene scripts in " << demo;
}

}  // namespace
}  // namespace sparkwell::test
