#pragma once
#include "base/value.h"
#include "script/script_ast.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparkwell {

// A scene script that cannot be read: where, and why.
struct SyntaxError {
    int line = 0;
    int column = 0;
    std::string message;
};

struct Token {
    enum class Kind : std::uint8_t {
        Name,  // a keyword or a member name; keywords are recognised by the parser, ignoring case
        String,
        Number,
        LeftParen,
        RightParen,
        Comma,
        Dot,
        Equals,
        Plus,
        Minus,
        Ampersand,
        Colon,
        EndOfLine,
        EndOfScript,
    };

    Kind kind = Kind::EndOfScript;
    SourcePosition position;
    std::string text;  // Name: as written; String: the content with doubled quotes undone
    Value number;      // Number: the literal's value, of the literal's kind
};

// Splits source into tokens. Comments (' and Rem) and line continuations (_ at a line's end)
// leave no token; a line break that ends a statement is an EndOfLine token, and the list
// always ends with EndOfScript. On a lexical error, tokens holds what came before it.
std::optional<SyntaxError> tokenizeScript(std::string_view source, std::vector<Token>& tokens);

}  // namespace sparkwell
