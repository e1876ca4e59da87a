#pragma once
#include "script/script_ast.h"
#include "script/script_lexer.h"

#include <optional>
#include <string_view>

namespace sparkwell {

// A whole scene script, read before anything of it runs: on a syntax error, script is empty.
struct ParseResult {
    Script script;
    std::optional<SyntaxError> error;
    bool ok() const { return !error; }
};

// Reads a scene script: statements one a line or separated by ':', each a call of the
// component's method (with or without Call and parentheses), a property assignment, or Wait.
ParseResult parseScript(std::string_view source);

struct ExpressionParseResult {
    Expression expression;
    std::optional<SyntaxError> error;
    bool ok() const { return !error; }
};

// Reads one expression of the script language, alone on its line (a value given on a command
// line, say).
ExpressionParseResult parseExpression(std::string_view source);

}  // namespace sparkwell
