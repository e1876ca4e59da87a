#pragma once
#include "base/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sparkwell {

// Where something stands in a scene script: 1-based line and column (a tab is one column).
struct SourcePosition {
    int line = 0;
    int column = 0;
};

// An expression of a scene script. Grouping parentheses and unary plus leave no node: the
// tree's shape already says what they said.
struct Expression {
    enum class Kind : std::uint8_t {
        Literal,      // literal: a string, a number of the literal's kind, True or False
        Negate,       // -operands[0]
        Add,          // operands[0] + operands[1]
        Concatenate,  // operands[0] & operands[1]
        GetPath,      // GetPath(operands[0])
        HostDC,       // BackgroundObject.hDC
        HostWindow,   // BackgroundObject.hWnd
    };

    Kind kind = Kind::Literal;
    SourcePosition position;  // of the literal, the operator or the name
    Value literal;
    std::vector<Expression> operands;

    Expression() = default;
    Expression(const Expression&) = default;
    Expression(Expression&&) noexcept = default;
    Expression& operator=(const Expression&) = default;
    Expression& operator=(Expression&&) noexcept = default;
    // A chain of "+" or "&" is as deep as it is long (1 + 2 + 3 is (1 + 2) + 3), so the tree is
    // taken apart down its first operands without recursion.
    ~Expression();
};

// One statement. The object of Call and Assign is always Component(componentName).Object.
struct Statement {
    enum class Kind : std::uint8_t {
        Call,    // Component(...).Object.member arguments
        Assign,  // Component(...).Object.member = value
        Wait,    // Wait value
    };

    Kind kind = Kind::Call;
    SourcePosition position;  // of the statement's first token
    Expression componentName;
    std::string member;  // the method or property name as written; looked up ignoring case
    SourcePosition memberPosition;
    std::vector<Expression> arguments;  // Call
    Expression value;                   // Assign, Wait
};

struct Script {
    std::vector<Statement> statements;
};

// A canonical rendering of the tree, for tests and diagnostics: one statement a line as
// "LINE: statement", every call written with Call and parentheses, every binary operation in
// parentheses, numbers tagged with their kind (Int16(5), Int32(40000), Double(1.5)).
std::string canonicalText(const Script& script);
std::string canonicalText(const Statement& statement);
std::string canonicalText(const Expression& expression);

// Source text as a message quotes it: whole up to 40 bytes, else its first 40 bytes (never half
// a UTF-8 character) and "...", so that a huge token cannot make a huge message.
std::string excerpt(std::string_view text);

}  // namespace sparkwell
