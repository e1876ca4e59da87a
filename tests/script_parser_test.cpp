/*
 * Tests parseScript, which turns scene script text into statements (calls on the component's
 * Object, property assignments and Waits) or into an error at a line and column; parseExpression
 * for a lone value and excerpt for quoting source in messages are tested as well. Most checks
 * compare canonicalText, which prints each statement after its line number, tags each literal with
 * its type and parenthesises each operator, so one string pins down the whole tree. Other tests
 * build the routine format the Designer puts on the clipboard, push nesting past the parser's
 * bound, and check how messages cut long source text.
 */
#include "script/script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sparkwell::test {
namespace {

// The tree as canonical text, or the error as "error LINE:COLUMN message".
std::string shapeOf(std::string_view source) {
    // A failed parse is turned into a string too, so one EXPECT_EQ covers accepted and refused
    // sources alike, and a mismatch shows the error's position.
    const ParseResult r = parseScript(source);
    if (!r.ok())
        return "error " + std::to_string(r.error->line) + ":" + std::to_string(r.error->column) + " " + r.error->message;
    return canonicalText(r.script);
}

// The component-and-Object prefix most cases write before a member name.
const std::string kObject = "Component(\"Sparkwell\").Object.";

TEST(ScriptParser, AcceptedScriptsHaveTheseShapes) {
    struct Case {
        const char* what;
        std::string source;
        std::string shape;
    };
    const std::string O = kObject;
    // Literal typing in these shapes: 32767 stays Int16, 32768 needs Int32, and 2147483648 falls
    // to Double; &HFFFF is a 16-bit pattern, so it reads as Int16(-1). The number before each
    // statement is the line it starts on, so two statements joined by colons both read 1.
    const std::vector<Case> cases = {
        {"a call without parentheses passes its arguments in order",
         O + "UpdateFrameInternal 1, \"two\", 3.5, True",
         "1: Call " + O + "UpdateFrameInternal(Int16(1), \"two\", Double(3.5), True)"},
        {"parentheses without Call hold the argument list", O + "ResizeAndReposition(1, 2, 3, 4)",
         "1: Call " + O + "ResizeAndReposition(Int16(1), Int16(2), Int16(3), Int16(4))"},
        {"a single parenthesised argument without Call is just that argument",
         O + "UpdateFrame (1) + 2, 3\n" + O + "UpdateFrame(7)",
         "1: Call " + O + "UpdateFrame((Int16(1) + Int16(2)), Int16(3))\n2: Call " + O + "UpdateFrame(Int16(7))"},
        {"Call with arguments, with empty parentheses and without; empty parentheses without Call",
         "Call " + O + "ResizeAndReposition(1, 2, 3, 4)\nCall " + O + "StartParticles()\nCall " + O +
             "StartParticles\n" + O + "StartParticles()\n" + O + "StartParticles",
         "1: Call " + O + "ResizeAndReposition(Int16(1), Int16(2), Int16(3), Int16(4))\n2: Call " + O +
             "StartParticles()\n3: Call " + O + "StartParticles()\n4: Call " + O + "StartParticles()\n5: Call " + O +
             "StartParticles()"},
        {"property assignment", O + "WindPower = \"3\"", "1: " + O + "WindPower = \"3\""},
        {"Wait with a number and with an expression", "Wait 250\nWait (1 + 2)",
         "1: Wait Int16(250)\n2: Wait (Int16(1) + Int16(2))"},
        {"keywords ignore case; member names stay as written",
         "cALL component(\"Sparkwell\").oBJECT.startparticles()\nWAIT backgroundobject.HDC\n"
         "wait BACKGROUNDOBJECT.hwnd & TRUE & false & getpath(1)",
         "1: Call " + O + "startparticles()\n2: Wait BackgroundObject.hDC\n"
         "3: Wait (((BackgroundObject.hWnd & True) & False) & GetPath(Int16(1)))"},
        {"a whole-number literal takes the smallest of 16 bits, 32 bits and Double",
         O + "M 32767, 32768, 2147483647, 2147483648, 0, 007",
         "1: Call " + O + "M(Int16(32767), Int32(32768), Int32(2147483647), Double(2147483648), Int16(0), Int16(7))"},
        {"decimal literals are Double", O + "M 1.5, .5, 5., 1e3, 1E+3, 2.5e-1, 1d2, 1D-2, 1e-400",
         "1: Call " + O +
             "M(Double(1.5), Double(0.5), Double(5), Double(1000), Double(1000), Double(0.25), Double(100), "
             "Double(0.01), Double(0))"},
        {"a point after a blank starts a number, one right after a name reaches a member",
         "Wait .5\n" + O + "UpdateFrame .25",
         "1: Wait Double(0.5)\n2: Call " + O + "UpdateFrame(Double(0.25))"},
        {"hexadecimal and octal literals are 16-bit or 32-bit patterns", O + "M &H10, &HFFFF, &H10000, &O17, &hff",
         "1: Call " + O + "M(Int16(16), Int16(-1), Int32(65536), Int16(15), Int16(255))"},
        {"strings with doubled quotes, apostrophes and Rem inside",
         O + "M \"a\"\"b\", \"\", \"it's\", \"x ' y\", \"Rem\"",
         "1: Call " + O + "M(\"a\"\"b\", \"\", \"it's\", \"x ' y\", \"Rem\")"},
        {"signs: minus nests, plus leaves nothing", "Wait -5 & --5 & -32768 & +5 & +\"x\" & -BackgroundObject.hDC",
         "1: Wait (((((-Int16(5) & --Int16(5)) & -Int32(32768)) & Int16(5)) & \"x\") & -BackgroundObject.hDC)"},
        {"minus binds before +, + before &, both left to right",
         O + "M \"a\" & 1 + 2, -1 + 2, (\"a\" & 1) + 2, 1 + 2 + 3, 1 & 2 & 3, 1 + (2 + 3)",
         "1: Call " + O +
             "M((\"a\" & (Int16(1) + Int16(2))), (-Int16(1) + Int16(2)), ((\"a\" & Int16(1)) + Int16(2)), "
             "((Int16(1) + Int16(2)) + Int16(3)), ((Int16(1) & Int16(2)) & Int16(3)), "
             "(Int16(1) + (Int16(2) + Int16(3))))"},
        {"the host's names", O + "M GetPath(2)+\"spark.bmp\", BackgroundObject.hDC, BackgroundObject.hWnd",
         "1: Call " + O + "M((GetPath(Int16(2)) + \"spark.bmp\"), BackgroundObject.hDC, BackgroundObject.hWnd)"},
        {"comments with an apostrophe and with Rem",
         "' a comment line with \"an open quote\nWait 1 ' after a statement\nRem the whole line, even \"this\n"
         "rem: Wait 9\nWait 2 : REM Wait 3\nWait 4:Rem\n  Rem indented",
         "2: Wait Int16(1)\n5: Wait Int16(2)\n6: Wait Int16(4)"},
        {"Rem after a point is a member name", O + "Rem = 1", "1: " + O + "Rem = Int16(1)"},
        {"statements separated by colons, empty ones skipped", ":Wait 1::Wait 2:",
         "1: Wait Int16(1)\n1: Wait Int16(2)"},
        {"CR LF and LF line ends, blank lines", "Wait 1\r\nWait 2\n\r\n\nWait 3\r\n",
         "1: Wait Int16(1)\n2: Wait Int16(2)\n5: Wait Int16(3)"},
        {"continuation after blanks, directly after a comma, and before a comma",
         O + "UpdateFrameInternal 1,_\n\t2, _  \r\n\t3 _\n, 4\nWait 5",
         "1: Call " + O + "UpdateFrameInternal(Int16(1), Int16(2), Int16(3), Int16(4))\n5: Wait Int16(5)"},
        {"a continuation onto a blank line ends there", "Wait 1 _\n\nWait 2", "1: Wait Int16(1)\n3: Wait Int16(2)"},
        {"an editor's byte-order mark", "\xEF\xBB\xBFWait 1", "1: Wait Int16(1)"},
        {"an empty script", "", ""},
        {"a script of comments and blank lines", "' one\n\nRem two\r\n", ""},
        {"the component's name is an expression", "Component(\"Spark\" & \"well\").Object.StartParticles",
         "1: Call Component((\"Spark\" & \"well\")).Object.StartParticles()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shapeOf(c.source), c.shape);
    }
}

// The routine format the Designer puts on the clipboard: comment frame, one InitializeEngine
// over continued tab-indented lines, the closing call, CR LF between lines and none at the end.
std::string generatedRoutine(const std::vector<std::string>& settingArguments, const std::string& closingCall) {
    std::vector<std::string> lines = {"'---BEGINNING OF ROUTINE---", "'Routine created on D",
                                      "'Please copy all image files to the external folder of your project", "'---",
                                      ""};
    lines.push_back(kObject + "InitializeEngine BackgroundObject.hDC,BackgroundObject.hWnd,_");
    // settingArguments must not be empty, since back() is read after this loop. Every argument but
    // the last ends with ,_ so the call continues; the last has none, which ends the statement.
    for (std::size_t i = 0; i + 1 < settingArguments.size(); ++i) lines.push_back("\t" + settingArguments[i] + ",_");
    lines.push_back("\t" + settingArguments.back());
    // With no continuation before it, the tab-indented closing call parses as a second statement.
    lines.push_back("\t" + kObject + closingCall);
    lines.emplace_back();
    lines.push_back("'---END OF ROUTINE---");
    std::string text;
    // Lines are joined with CR LF, and the last gets no line end.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

// 39 setting arguments; together with the two host handles in front, the call has 41.
std::vector<std::string> zeroArguments() { return std::vector<std::string>(39, "0"); }

TEST(ScriptParser, GeneratedRoutineIsOneCallOfFortyOneArgumentsThenTheClosingCall) {
    std::vector<std::string> args = zeroArguments();
    args[0] = "640";
    args[7] = " 1.5 ";  // field texts go out untrimmed
    args[22] = "GetPath(2)+\"spark.bmp\"";
    args[38] = "-3";
    const ParseResult r = parseScript(generatedRoutine(args, "StartParticles"));
    ASSERT_TRUE(r.ok()) << r.error->line << ":" << r.error->column << " " << r.error->message;
    // Comment and blank lines make no statements, so the whole routine is just these two.
    ASSERT_EQ(r.script.statements.size(), 2u);

    const Statement& init = r.script.statements[0];
    EXPECT_EQ(init.position.line, 6);
    EXPECT_EQ(init.member, "InitializeEngine");
    ASSERT_EQ(init.arguments.size(), 41u);
    // The first two arguments are the host handles, read as their own expression kinds, not as
    // member accesses.
    EXPECT_EQ(init.arguments[0].kind, Expression::Kind::HostDC);
    EXPECT_EQ(init.arguments[1].kind, Expression::Kind::HostWindow);
    // Setting argument k is call argument k + 2: args[0] becomes argument 2, and args[7], with its
    // blanks skipped, becomes argument 9.
    EXPECT_EQ(canonicalText(init.arguments[2]), "Int16(640)");
    EXPECT_EQ(canonicalText(init.arguments[9]), "Double(1.5)");
    EXPECT_EQ(canonicalText(init.arguments[24]), "(GetPath(Int16(2)) + \"spark.bmp\")");
    EXPECT_EQ(init.arguments[24].position.line, 29);
    // The minus stays a sign applied to Int16(3), not a negative literal.
    EXPECT_EQ(canonicalText(init.arguments[40]), "-Int16(3)");

    EXPECT_EQ(canonicalText(r.script.statements[1]), "Call " + kObject + "StartParticles()");
    EXPECT_EQ(r.script.statements[1].position.line, 46);
}

TEST(ScriptParser, ErrorInAContinuedLineNamesThatLine) {
    std::vector<std::string> args = zeroArguments();
    args[24] = "1.000.5";  // a field of 1,000.5 with its commas made points
    const ParseResult r = parseScript(generatedRoutine(args, "OpenDesignModule"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->line, 31);
    EXPECT_EQ(r.error->column, 2);
    EXPECT_NE(r.error->message.find("malformed number '1.000.5'"), std::string::npos) << r.error->message;
}

TEST(ScriptParser, RejectedScriptsNameLineColumnAndReason) {
    struct Case {
        const char* what;
        std::string source;
        int line;
        int column;
        const char* message;
    };
    const std::string O = kObject;
    // Columns are 1-based and count characters, a tab as one. In Wait "abc the error is the
    // opening quote at column 6. For the unclosed list, Call plus the prefix and member name fill
    // 54 columns, so '(' is column 55, and the text ends after column 65, putting the error at 66.
    // In the string case, a two-byte character takes one column, putting '*' at 10.
    const std::vector<Case> cases = {
        {"unterminated string", "Wait \"abc", 1, 6, "unterminated string"},
        {"a doubled quote does not close a string", "Wait 1 : Wait \"a\"\"", 1, 15, "unterminated string"},
        {"a string ends with its line", O + "WindPower = \"3\n\"", 1, 43, "unterminated string"},
        {"unclosed argument list", "Call " + O + "ResizeAndReposition(1, 2, 3, 4", 1, 66,
         "expected ')' to close the '(' at line 1, column 55"},
        {"unclosed Component(", "Component(\"Sparkwell\".Object.StartParticles", 1, 22, "expected ')'"},
        {"unopened ')'", "Wait 1)", 1, 7, "expected the end of the statement, found ')'"},
        {"continuation at the end of the script", "Wait 1 _", 1, 8, "cannot end the script"},
        {"continuation and line break at the end of the script", "Wait 1 _\r\n", 1, 8, "cannot end the script"},
        {"a comment after a continuation", "Wait 1 _ ' why\nWait 2", 1, 8, "only blanks may follow"},
        {"a bare string", "\"abc\"", 1, 1, "expected a statement"},
        {"a bare number", "5", 1, 1, "expected a statement"},
        {"a bare host handle", "BackgroundObject.hDC", 1, 1, "unknown statement 'BackgroundObject'"},
        {"a bare GetPath", "GetPath(1)", 1, 1, "unknown statement 'GetPath'"},
        {"a bare parenthesis", "(1)", 1, 1, "expected a statement"},
        {"Dim", "Dim x", 1, 1, "unknown statement 'Dim'"},
        {"If", "If True Then Wait 1", 1, 1, "unknown statement 'If'"},
        {"Set", "Set o = " + O + "StartParticles", 1, 1, "unknown statement 'Set'"},
        {"a variable", "x = 5", 1, 1, "unknown statement 'x'"},
        {"running a command", "Shell \"rm -rf /\"", 1, 1, "unknown statement 'Shell'"},
        {"opening a file", "Open \"f\" For Output As 1", 1, 1, "unknown statement 'Open'"},
        {"a bad statement after good ones", "Wait 1\nWait 2\nKill \"f\"", 3, 1, "unknown statement 'Kill'"},
        {"a member of nothing", "StartParticles", 1, 1, "unknown statement 'StartParticles'"},
        {"Wait alone", "Wait", 1, 5, "Wait needs a number of milliseconds"},
        {"Wait before a colon", "Wait : Wait 1", 1, 6, "Wait needs a number of milliseconds"},
        {"Wait before a comment", "Wait ' soon", 1, 12, "Wait needs a number of milliseconds"},
        {"'=' opening a statement", "= 5", 1, 1, "misplaced '='"},
        {"'=' after Call", "Call " + O + "WindPower = 5", 1, 46, "misplaced '='"},
        {"'=' among arguments", O + "UpdateFrame 1 = 2", 1, 45, "misplaced '='"},
        {"'=' after Wait", "Wait = 5", 1, 6, "misplaced '='"},
        {"a second '='", O + "WindPower = 1 = 2", 1, 45, "misplaced '='"},
        {"'=' on the object", "Component(\"Sparkwell\").Object = 1", 1, 31, "misplaced '='"},
        {"a name that is not a value", "Wait x", 1, 6, "unknown name 'x'"},
        {"Component without .Object", "Component(\"Sparkwell\").StartParticles", 1, 24, "expected 'Object'"},
        {"Call without a component", "Call Wait 1", 1, 6, "after Call"},
        {"Call with bare arguments", "Call " + O + "UpdateFrame 1", 1, 48, "'(' around the arguments of Call"},
        {"no member name", O, 1, 31, "expected a method or property name"},
        {"an assignment without a value", O + "WindPower =", 1, 42, "expected a value, found the end of the script"},
        {"an argument list followed by more", O + "ResizeAndReposition(1, 2, 3, 4) + 1", 1, 63,
         "expected the end of the statement, found '+'"},
        {"a member that is a number", "Component(\"Sparkwell\").Object.5", 1, 31,
         "expected a method or property name, found the number 5"},
        {"an empty argument", O + "UpdateFrameInternal 1,,2,3", 1, 53, "expected a value, found ','"},
        {"two statements without a colon", "Wait 1 Wait 2", 1, 8, "expected the end of the statement, found 'Wait'"},
        {"an operator the scripts do not have", "Wait 1 * 2", 1, 8, "unexpected character '*'"},
        {"binary minus", "Wait 5 - 1", 1, 8, "expected the end of the statement, found '-'"},
        {"a number running into letters", "Wait 12abc", 1, 6, "malformed number '12abc'"},
        {"an exponent without digits", "Wait 1e", 1, 6, "malformed number '1e'"},
        {"two decimal points", "Wait 1.2.3", 1, 6, "malformed number '1.2.3'"},
        {"a digit outside the radix", "Wait &HFG", 1, 6, "malformed number '&HFG'"},
        {"a Double beyond range", "Wait 1e999", 1, 6, "number out of range"},
        {"a hexadecimal beyond 32 bits", "Wait &H100000000", 1, 6, "number out of range"},
        {"GetPath without its argument", "Wait GetPath", 1, 13, "expected '(' and a number after GetPath"},
        {"GetPath with two arguments", "Wait GetPath(1, 2)", 1, 15, "expected ')'"},
        {"GetPath with none", "Wait GetPath()", 1, 14, "expected a value, found ')'"},
        {"a BackgroundObject property it does not have", "Wait BackgroundObject.hPal", 1, 23,
         "BackgroundObject has only hDC and hWnd"},
        {"a lone CR", "Wait 1\rWait 2", 1, 7, "lone CR"},
        {"an error on a continued line", O + "UpdateFrameInternal 1,_\n\t2,_\n\t)", 3, 2, "expected a value, found ')'"},
        {"a byte outside ASCII", "Wait 1 \xC3\xA9", 1, 8, "unexpected character (byte 0xC3)"},
        {"columns count characters, not bytes", "Wait \"\xC3\xA9\" *", 1, 10, "unexpected character '*'"},
        {"a tab is one column", "\tWait x", 1, 7, "unknown name 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParseResult r = parseScript(c.source);
        ASSERT_FALSE(r.ok()) << canonicalText(r.script);
        EXPECT_EQ(r.error->line, c.line);
        EXPECT_EQ(r.error->column, c.column);
        // Messages are matched as substrings, so each case names only the part that matters, such
        // as after Call.
        EXPECT_NE(r.error->message.find(c.message), std::string::npos) << r.error->message;
        // This holds even when earlier statements parsed well, as in the case with two good Waits
        // before Kill.
        EXPECT_TRUE(r.script.statements.empty()) << "a script with an error has nothing to run";
    }
}

// "Wait T op T op ... T" with count terms.
std::string chain(const std::string& term, char op, int count) {
    // With op '+' and three terms of 1 this gives Wait 1+1+1, with no blanks around the operator.
    std::string s = "Wait " + term;
    for (int i = 1; i < count; ++i) s += op + term;
    return s;
}

TEST(ScriptParser, ExpressionsNestedBeyondTheBoundAreRefusedNotOverflowingTheStack) {
    // Each source nests 100000 levels and must be stopped at the parser's bound with an error. The
    // last case opens its parentheses only after 1000 terms, so the bound must hold wherever the
    // nesting begins.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"parentheses", "Wait " + std::string(100000, '(') + "1" + std::string(100000, ')')},
        {"signs", "Wait " + std::string(100000, '-') + "1"},
        {"GetPath in GetPath", [] {
             // Each GetPath( opens a level just as a bare parenthesis does.
             std::string s = "Wait ";
             for (int i = 0; i < 100000; ++i) s += "GetPath(";
             return s + "1" + std::string(100000, ')');
         }()},
        {"deep parentheses at the end of a long chain",
         chain("1", '+', 1000) + " & " + std::string(100000, '(') + "1" + std::string(100000, ')')},
    };
    for (const auto& [what, source] : cases) {
        SCOPED_TRACE(what);
        const ParseResult r = parseScript(source);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error->message.find("nested too deeply"), std::string::npos) << r.error->message;
    }
    // What real scripts nest stays well inside the bound.
    EXPECT_TRUE(parseScript("Wait " + std::string(50, '(') + "1" + std::string(50, ')')).ok());
}

TEST(ScriptParser, AChainOfPlusOrAmpersandNestsNothingHoweverLong) {
    struct Case {
        const char* what;
        std::string term;       // as written
        std::string termShape;  // as canonical text
        char op;
        int count;
    };
    // A long chain must not count toward the nesting bound, so 100000 terms still parse; a
    // parenthesised or signed term adds depth only while that term is read.
    const std::vector<Case> cases = {
        {"201 terms of +", "1", "Int16(1)", '+', 201},
        {"201 terms of &", "1", "Int16(1)", '&', 201},
        {"100000 terms of +", "1", "Int16(1)", '+', 100000},
        {"100000 terms of &", "\"a\"", "\"a\"", '&', 100000},
        {"parenthesised terms nest only while each is read", "(1)", "Int16(1)", '+', 100000},
        {"signed terms likewise", "-1", "-Int16(1)", '&', 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParseResult r = parseScript(chain(c.term, c.op, c.count));
        ASSERT_TRUE(r.ok()) << r.error->message;
        ASSERT_EQ(r.script.statements.size(), 1u);
        // Left to right: ((T op T) op T) ...
        const std::string op = std::string(" ") + c.op + " ";
        // The expected tree nests to the left. Three terms give ((Int16(1) + Int16(1)) +
        // Int16(1)): count - 1 open parentheses first, then each further term closes one.
        std::string shape = std::string(static_cast<std::size_t>(c.count - 1), '(') + c.termShape;
        for (int i = 1; i < c.count; ++i) shape += op + c.termShape + ")";
        // EXPECT_TRUE over == keeps a failure from printing both strings, which for 100000 terms
        // exceed a megabyte each.
        EXPECT_TRUE(canonicalText(r.script.statements[0].value) == shape) << "the tree has another shape";
    }
}

TEST(ScriptParser, MessagesQuoteAtMostFortyBytesOfTheSource) {
    const std::string longName(100000, 'x');
    const std::string x40(40, 'x');
    struct Case {
        const char* what;
        std::string source;
        std::string message;
    };
    // A quote keeps at most 40 bytes of the source and adds ... only when something was cut; the
    // hexadecimal case keeps &H and 38 digits, 40 bytes in all.
    const std::vector<Case> cases = {
        {"a name of 40 characters is quoted whole", "Wait " + x40,
         "unknown name '" + x40 + "': a script has no variables"},
        {"one of 41 is cut", "Wait " + x40 + "y", "unknown name '" + x40 + "...': a script has no variables"},
        {"an unknown statement", longName, "unknown statement '" + x40 + "...'"},
        {"a name where another token belongs", "Wait 1 " + longName,
         "expected the end of the statement, found '" + x40 + "...'"},
        {"a number where another token belongs", "Wait 1 " + std::string(100000, '0') + "1",
         "expected the end of the statement, found the number " + std::string(40, '0') + "..."},
        {"a BackgroundObject property", "Wait BackgroundObject." + longName,
         "BackgroundObject has only hDC and hWnd, not '" + x40 + "...'"},
        {"a number running into letters", "Wait 1" + longName, "malformed number '1" + std::string(39, 'x') + "...'"},
        {"a decimal number beyond range", "Wait 1" + std::string(100000, '0'),
         "number out of range '1" + std::string(39, '0') + "...'"},
        {"a hexadecimal number beyond range", "Wait &H" + std::string(100000, 'F'),
         "number out of range '&H" + std::string(38, 'F') + "...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParseResult r = parseScript(c.source);
        ASSERT_FALSE(r.ok());
        // The whole message is compared here, so the wording around each quote is fixed as well.
        EXPECT_EQ(r.error->message, c.message);
    }
}

TEST(ScriptParser, AnExcerptNeverSplitsACharacter) {
    const std::string e = "\xC3\xA9";            // two bytes
    const std::string smiley = "\xF0\x9F\x98\x80";  // four
    std::string accents;
    for (int i = 0; i < 30; ++i) accents += e;
    // The cut keeps whole multi-byte characters. a plus 19 two-byte characters is 39 bytes, and
    // the next would make 41, so only 39 bytes are kept. 38 z and a four-byte character would need
    // 42, so only the z stay. Exactly 40 bytes that fit are kept with no ellipsis.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {accents.substr(0, 40), accents.substr(0, 40)},
        {accents, accents.substr(0, 40) + "..."},       // the cut falls between two characters
        {"a" + accents, "a" + accents.substr(0, 38) + "..."},  // it would fall inside one
        {std::string(38, 'z') + smiley + "z", std::string(38, 'z') + "..."},
        {std::string(37, 'z') + smiley + "z", std::string(37, 'z') + "..."},  // the last byte of four
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(excerpt(text), shown);
    }
}

TEST(ScriptParser, LoneExpressionReadsOneValue) {
    const ExpressionParseResult good = parseExpression("GetPath(2) + \"a.bmp\"");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(canonicalText(good.expression), "(GetPath(Int16(2)) + \"a.bmp\")");

    // parseExpression takes exactly one value: a list, a statement, empty text, or a value
    // followed by a colon is each refused.
    for (const char* bad : {"1, 2", "Wait 1", "", "1 :"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseExpression(bad).ok());
    }
}

}  // namespace
}  // namespace sparkwell::test
