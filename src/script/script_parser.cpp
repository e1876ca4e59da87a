/*
 * Turns scene-script source into a Script or a single Expression: tokenizeScript runs first, then
 * a recursive-descent Parser walks the token list with a cursor, at_, that only moves forward.
 * parseWith wraps each use in a try. A ParseError thrown anywhere deep in the descent unwinds to
 * it, and it throws away any partial result and reports the error's line and column as a
 * SyntaxError. Statements are Call, Wait, or Component(...).Object.Member with '=' or bare
 * arguments. In expressions, unary signs bind tightest, then "+", then "&". parseConcatenation and
 * parseUnary share one depth counter, nesting_, which caps how deep the recursion goes.
 */
#include "script/script_parser.h"

#include "base/names.h"

#include <string>
#include <utility>
#include <vector>

namespace sparkwell {
namespace {

// Scripts come from outside: a bound on nesting (parentheses, GetPath's argument, signs) keeps
// parsing, running and freeing the tree far from the end of the stack, whatever the script
// holds. A chain of "+" or "&" nests nothing however long it is: it is read in a loop, and
// everything that walks the tree walks a chain's left side in a loop.
constexpr int kMaxNesting = 200;

// Thrown by fail and caught only in parseWith, which turns it into a SyntaxError.
struct ParseError {
    SourcePosition position;
    std::string message;
};

// Names a token for error messages; names and numbers show their own text through excerpt, and
// strings are never quoted back.
std::string describe(const Token& t) {
    switch (t.kind) {
    case Token::Kind::Name: return "'" + excerpt(t.text) + "'";
    case Token::Kind::String: return "a string";
    case Token::Kind::Number: return "the number " + excerpt(t.text);
    case Token::Kind::LeftParen: return "'('";
    case Token::Kind::RightParen: return "')'";
    case Token::Kind::Comma: return "','";
    case Token::Kind::Dot: return "'.'";
    case Token::Kind::Equals: return "'='";
    case Token::Kind::Plus: return "'+'";
    case Token::Kind::Minus: return "'-'";
    case Token::Kind::Ampersand: return "'&'";
    case Token::Kind::Colon: return "':'";
    case Token::Kind::EndOfLine: return "the end of the line";
    case Token::Kind::EndOfScript: return "the end of the script";
    }
    // Every Kind has a case above, so this is reached only by a value outside the enumeration.
    return "?";
}

// Used by expectClose to point back at an unmatched '('.
std::string where(SourcePosition p) { return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column); }

class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

    // Blank lines and ':' between statements are skipped, so "::" or a leading newline adds no
    // statement. After each statement, expectStatementEnd only checks the next token and does not
    // consume it; this loop skips that token on the next pass.
    Script parseScript() {
        Script script;
        while (peek().kind != Token::Kind::EndOfScript) {
            if (peek().kind == Token::Kind::EndOfLine || peek().kind == Token::Kind::Colon) {
                ++at_;
                continue;
            }
            script.statements.push_back(parseStatement());
            expectStatementEnd();
        }
        return script;
    }

    // Line ends around the value are skipped, so "5\n" reads as 5. Any other token after the
    // expression fails, including a second value or ':'.
    Expression parseLoneExpression() {
        while (peek().kind == Token::Kind::EndOfLine) ++at_;
        Expression e = parseExpression();
        while (peek().kind == Token::Kind::EndOfLine) ++at_;
        if (peek().kind != Token::Kind::EndOfScript) failExpected(peek(), "the end of the value");
        return e;
    }

private:
    // No method ever consumes EndOfScript, and the lexer always ends the list with it, so at_
    // never runs past the end of tokens_.
    const Token& peek() const { return tokens_[at_]; }
    const Token& take() { return tokens_[at_++]; }
    bool peekIs(Token::Kind k) const { return peek().kind == k; }
    // Keywords match ignoring ASCII case, so "WAIT" and "wait" are both Wait; member names keep
    // their case as written.
    bool peekIsName(std::string_view keyword) const { return peekIs(Token::Kind::Name) && equalsIgnoringAsciiCase(peek().text, keyword); }
    bool atStatementEnd() const {
        return peekIs(Token::Kind::EndOfLine) || peekIs(Token::Kind::Colon) || peekIs(Token::Kind::EndOfScript);
    }

    [[noreturn]] static void fail(const Token& t, std::string message) {
        throw ParseError{t.position, std::move(message)};
    }
    // An '=' anywhere but after a property name gets its own message: it is the usual slip.
    [[noreturn]] static void failExpected(const Token& t, const std::string& expected) {
        if (t.kind == Token::Kind::Equals)
            fail(t, "misplaced '=': only Component(...).Object.Property = value assigns");
        fail(t, "expected " + expected + ", found " + describe(t));
    }

    const Token& expect(Token::Kind k, const std::string& expected) {
        if (!peekIs(k)) failExpected(peek(), expected);
        return take();
    }
    void expectClose(const Token& open) {
        if (!peekIs(Token::Kind::RightParen))
            failExpected(peek(), "')' to close the '(' at " + where(open.position));
        ++at_;
    }
    void expectStatementEnd() {
        if (!atStatementEnd()) failExpected(peek(), "the end of the statement");
    }

    // Call needs a parenthesised argument list or nothing at all. A statement that starts with
    // Component becomes an Assign when '=' follows the member, and a call with bare arguments
    // otherwise. Wait takes any expression; only its emptiness is checked here.
    Statement parseStatement() {
        const Token& first = peek();
        if (peekIsName("Call")) {
            ++at_;
            if (!peekIsName("Component")) failExpected(peek(), "Component(...).Object.Method after Call");
            Statement s = parseTarget(Statement::Kind::Call, first.position);
            if (peekIs(Token::Kind::LeftParen)) {
                s.arguments = parseParenthesisedList(take());
            } else if (!atStatementEnd()) {
                failExpected(peek(), "'(' around the arguments of Call");
            }
            return s;
        }
        if (peekIsName("Wait")) {
            ++at_;
            // A Wait with nothing after it gets this message instead of the generic "expected a
            // value".
            if (atStatementEnd()) fail(peek(), "Wait needs a number of milliseconds");
            Statement s;
            s.kind = Statement::Kind::Wait;
            s.position = first.position;
            s.value = parseExpression();
            return s;
        }
        if (peekIsName("Component")) {
            // The kind starts as Call and switches to Assign only when '=' follows the member
            // name.
            Statement s = parseTarget(Statement::Kind::Call, first.position);
            if (peekIs(Token::Kind::Equals)) {
                ++at_;
                s.kind = Statement::Kind::Assign;
                s.value = parseExpression();
            } else {
                s.arguments = parseBareArguments();
            }
            return s;
        }
        // An unknown leading name such as "Print" is reported by its text. Any other token gets
        // the generic message, and since failExpected never returns, nothing follows.
        if (first.kind == Token::Kind::Name) fail(first, "unknown statement '" + excerpt(first.text) + "'");
        failExpected(first, "a statement (Call, Wait or Component(...).Object)");
    }

    // Component(name).Object.Member
    Statement parseTarget(Statement::Kind kind, SourcePosition start) {
        Statement s;
        s.kind = kind;
        s.position = start;
        // The caller has already seen "Component". Its argument is a whole expression, so
        // Component("Spark" & "well") parses.
        ++at_;  // Component
        const Token& open = expect(Token::Kind::LeftParen, "'(' and a name after Component");
        s.componentName = parseExpression();
        expectClose(open);
        expect(Token::Kind::Dot, "'.Object' after Component(...)");
        // "Object" is matched ignoring case, like a keyword.
        if (!peekIsName("Object")) failExpected(peek(), "'Object' after Component(...).");
        ++at_;
        expect(Token::Kind::Dot, "'.' and a method or property name after Component(...).Object");
        const Token& member = expect(Token::Kind::Name, "a method or property name");
        s.member = member.text;
        s.memberPosition = member.position;
        return s;
    }

    // "(" [expression {"," expression}] ")", the opening parenthesis already taken.
    std::vector<Expression> parseParenthesisedList(const Token& open) {
        std::vector<Expression> items;
        // "()" is handled before the loop. After a ',' an expression is required, so "(1,)" fails
        // at the ')'.
        if (peekIs(Token::Kind::RightParen)) {
            ++at_;
            return items;
        }
        for (;;) {
            items.push_back(parseExpression());
            if (peekIs(Token::Kind::Comma)) {
                ++at_;
                continue;
            }
            expectClose(open);
            return items;
        }
    }

    // The arguments of a call without Call. "M(1, 2)" and "M()" are argument lists; a single
    // parenthesised argument is just that argument and may go on as an expression: "M (1) + 2, 3".
    std::vector<Expression> parseBareArguments() {
        std::vector<Expression> args;
        if (atStatementEnd()) return args;
        if (peekIs(Token::Kind::LeftParen)) {
            const Token& open = take();
            std::vector<Expression> items = parseParenthesisedList(open);
            if (items.size() != 1) {
                expectStatementEnd();
                return items;
            }
            // The single item becomes the left operand, so any "+" or "&" after the ')' extends
            // it.
            args.push_back(parseConcatenation(std::move(items.front())));
        } else {
            args.push_back(parseExpression());
        }
        while (peekIs(Token::Kind::Comma)) {
            ++at_;
            args.push_back(parseExpression());
        }
        return args;
    }

    Expression parseExpression() { return parseConcatenation(std::nullopt); }

    // Raises nesting_ on construction and lowers it in the destructor, so the count stays right
    // even when fail throws. Each parenthesis costs two levels, one in parseConcatenation and one
    // in parseUnary; with the two taken by the outermost expression, 99 nested parentheses fit and
    // the 100th fails.
    class NestingGuard {
    public:
        NestingGuard(Parser& p, const Token& at) : p_(p) {
            if (++p_.nesting_ > kMaxNesting) fail(at, "expression nested too deeply");
        }
        ~NestingGuard() { --p_.nesting_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        Parser& p_;
    };

    // The node takes the operator's position, so a failure of the operator is reported at the '+'
    // or '&'.
    static Expression binary(Expression::Kind kind, const Token& op, Expression left, Expression right) {
        Expression e;
        e.kind = kind;
        e.position = op.position;
        e.operands.reserve(2);
        e.operands.push_back(std::move(left));
        e.operands.push_back(std::move(right));
        return e;
    }

    // The host's precedence: unary signs bind tightest, then "+", then "&"; both go left to right.
    Expression parseConcatenation(std::optional<Expression> first) {
        const NestingGuard guard(*this, peek());
        Expression left = parseAddition(std::move(first));
        while (peekIs(Token::Kind::Ampersand)) {
            const Token& op = take();
            left = binary(Expression::Kind::Concatenate, op, std::move(left), parseAddition(std::nullopt));
        }
        return left;
    }

    Expression parseAddition(std::optional<Expression> first) {
        // A first operand given by parseBareArguments stands in for the first unary, so its
        // parenthesised value is not read again.
        Expression left = first ? std::move(*first) : parseUnary();
        while (peekIs(Token::Kind::Plus)) {
            const Token& op = take();
            left = binary(Expression::Kind::Add, op, std::move(left), parseUnary());
        }
        return left;
    }

    // Each sign recurses, so "--1" becomes Negate(Negate(1)), and every sign costs one level of
    // nesting.
    Expression parseUnary() {
        const NestingGuard guard(*this, peek());
        if (peekIs(Token::Kind::Minus)) {
            const Token& op = take();
            Expression e;
            e.kind = Expression::Kind::Negate;
            e.position = op.position;
            e.operands.push_back(parseUnary());
            return e;
        }
        if (peekIs(Token::Kind::Plus)) {  // the host's unary plus changes nothing, text included
            ++at_;
            return parseUnary();
        }
        return parsePrimary();
    }

    static Expression literal(const Token& t, Value v) {
        Expression e;
        e.kind = Expression::Kind::Literal;
        e.position = t.position;
        e.literal = std::move(v);
        return e;
    }

    // t stays valid after ++at_ because tokens_ is never changed while parsing. The only names
    // accepted as values are True, False, GetPath and BackgroundObject, all matched ignoring case.
    Expression parsePrimary() {
        const Token& t = peek();
        switch (t.kind) {
        case Token::Kind::String: ++at_; return literal(t, Value::text(t.text));
        case Token::Kind::Number: ++at_; return literal(t, t.number);
        // Parentheses leave no node of their own; the inner expression is returned as it is.
        case Token::Kind::LeftParen: {
            ++at_;
            Expression inner = parseConcatenation(std::nullopt);
            expectClose(t);
            return inner;
        }
        case Token::Kind::Name: break;
        // failExpected never returns, so only a Name gets past the switch.
        default: failExpected(t, "a value");
        }
        ++at_;
        if (equalsIgnoringAsciiCase(t.text, "True")) return literal(t, Value::boolean(true));
        if (equalsIgnoringAsciiCase(t.text, "False")) return literal(t, Value::boolean(false));
        if (equalsIgnoringAsciiCase(t.text, "GetPath")) {
            // GetPath requires parentheses; its argument may be any expression, "&" chains
            // included.
            const Token& open = expect(Token::Kind::LeftParen, "'(' and a number after GetPath");
            Expression e;
            e.kind = Expression::Kind::GetPath;
            e.position = t.position;
            e.operands.push_back(parseConcatenation(std::nullopt));
            expectClose(open);
            return e;
        }
        if (equalsIgnoringAsciiCase(t.text, "BackgroundObject")) {
            // BackgroundObject must be followed by '.' and then hDC or hWnd, matched ignoring
            // case.
            expect(Token::Kind::Dot, "'.hDC' or '.hWnd' after BackgroundObject");
            const Token& property = expect(Token::Kind::Name, "hDC or hWnd after BackgroundObject.");
            Expression e;
            e.position = t.position;
            if (equalsIgnoringAsciiCase(property.text, "hDC")) {
                e.kind = Expression::Kind::HostDC;
            } else if (equalsIgnoringAsciiCase(property.text, "hWnd")) {
                e.kind = Expression::Kind::HostWindow;
            } else {
                fail(property, "BackgroundObject has only hDC and hWnd, not '" + excerpt(property.text) + "'");
            }
            return e;
        }
        fail(t, "unknown name '" + excerpt(t.text) + "': a script has no variables");
    }

    // Held by reference: parseWith keeps the vector alive for as long as the Parser is used.
    const std::vector<Token>& tokens_;
    std::size_t at_ = 0;
    int nesting_ = 0;
};

// Result needs a default constructor and an optional error member. On a lexical error no parsing
// happens, and the partial tokens are dropped.
template <class Result, class Body>
Result parseWith(std::string_view source, Body body) {
    Result result;
    std::vector<Token> tokens;
    if (auto error = tokenizeScript(source, tokens)) {
        result.error = std::move(error);
        return result;
    }
    try {
        Parser parser(tokens);
        body(parser, result);
    } catch (const ParseError& e) {
        // Clears whatever the body may already have set, so a failed parse gives an empty script
        // or expression alongside the error.
        result = Result{};
        result.error = SyntaxError{e.position.line, e.position.column, e.message};
    }
    return result;
}

}  // namespace

ParseResult parseScript(std::string_view source) {
    return parseWith<ParseResult>(source, [](Parser& p, ParseResult& r) { r.script = p.parseScript(); });
}

ExpressionParseResult parseExpression(std::string_view source) {
    return parseWith<ExpressionParseResult>(source,
                                            [](Parser& p, ExpressionParseResult& r) { r.expression = p.parseLoneExpression(); });
}

}  // namespace sparkwell
