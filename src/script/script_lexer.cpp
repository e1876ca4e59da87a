/*
 * Turns scene-script source into a flat list of tokens, each with a 1-based line and a character
 * column, closed by one EndOfScript token. The Lexer reads the bytes once and picks a path by the
 * current character: blanks are skipped, line breaks become EndOfLine, comments and continuations
 * leave no token, and strings, numbers, names and punctuation each have their own method. A number
 * token carries both its source text and a Value of the smallest kind that holds it. Any error
 * throws a LexError from inside the walk, and tokenizeScript turns it into a SyntaxError.
 */
#include "script/script_lexer.h"

#include "base/names.h"
#include "base/number_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <system_error>

namespace sparkwell {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

// Letters give 10 to 35 in either case, so 'F' is 15 and 'g' is 16; 99 marks a non-digit, which
// fails every "d < radix" test.
int digitValue(char c) {
    if (isDigit(c)) return c - '0';
    const char l = asciiLower(c);
    if (l >= 'a' && l <= 'z') return l - 'a' + 10;
    return 99;
}

struct LexError {
    SourcePosition position;
    std::string message;
};

class Lexer {
public:
    // Setting all three offsets past the mark makes the first token's column count from after it.
    Lexer(std::string_view source, std::vector<Token>& tokens) : src_(source), tokens_(tokens) {
        // An editor's UTF-8 byte-order mark is not part of the first line.
        if (src_.substr(0, 3) == "\xEF\xBB\xBF") at_ = lineStart_ = countedTo_ = 3;
    }

    void run() {
        while (at_ < src_.size()) {
            const char c = src_[at_];
            if (isBlank(c)) {
                ++at_;
            } else if (c == '\n' || (c == '\r' && peekAt(at_ + 1) == '\n')) {
                emit(Token::Kind::EndOfLine, here());
                skipLineBreak();
            } else if (c == '\'') {
                skipToLineEnd();
            } else if (c == '"') {
                lexString();
            } else if (isDigit(c) || (c == '.' && isDigit(peekAt(at_ + 1)) && !dotIsMemberAccess())) {
                lexDecimalNumber();
            } else if (c == '&' && startsRadixNumber()) {
                lexRadixNumber();
            } else if (isLetter(c)) {
                lexName();
            } else if (c == '_') {
                lexContinuation();
            } else {
                lexPunctuation(c);
            }
        }
        emit(Token::Kind::EndOfScript, here());
    }

private:
    char peekAt(std::size_t i) const { return i < src_.size() ? src_[i] : '\0'; }

    // Columns count characters, so UTF-8 continuation bytes in a string do not shift them. The
    // count goes on from the last position asked for, so a long line costs no more than a short one.
    SourcePosition here() {
        // Asked for an offset behind the count, the count restarts from the line's first byte.
        if (at_ < countedTo_) {
            countedTo_ = lineStart_;
            column_ = 1;
        }
        for (; countedTo_ < at_; ++countedTo_)
            if ((static_cast<unsigned char>(src_[countedTo_]) & 0xC0) != 0x80) ++column_;
        return {line_, column_};
    }

    [[noreturn]] void fail(SourcePosition where, std::string message) const {
        throw LexError{where, std::move(message)};
    }

    Token& emit(Token::Kind kind, SourcePosition where) {
        Token& t = tokens_.emplace_back();
        t.kind = kind;
        t.position = where;
        return t;
    }

    bool atStatementStart() const {
        // Only here does "Rem" start a comment.
        return tokens_.empty() || tokens_.back().kind == Token::Kind::EndOfLine ||
               tokens_.back().kind == Token::Kind::Colon;
    }

    // A point right after a name or a closing parenthesis reaches a member; elsewhere, after a
    // blank say, ".5" is a number ("Wait .5").
    bool dotIsMemberAccess() const {
        // "Wait .5" has a blank before the point and lexes a number; "x.5" follows a Name and
        // lexes a Dot. A non-empty token list means at least one byte was read, so at_ - 1 is in
        // range.
        if (tokens_.empty() || isBlank(src_[at_ - 1])) return false;
        const Token::Kind k = tokens_.back().kind;
        return k == Token::Kind::Name || k == Token::Kind::RightParen;
    }

    bool atLineBreak() const { return peekAt(at_) == '\n' || (peekAt(at_) == '\r' && peekAt(at_ + 1) == '\n'); }

    void skipLineBreak() {
        // CR LF is two bytes; the column count restarts at the new line's first byte.
        at_ += src_[at_] == '\r' ? 2 : 1;
        ++line_;
        lineStart_ = countedTo_ = at_;
        column_ = 1;
    }

    void skipToLineEnd() {
        while (at_ < src_.size() && !atLineBreak()) ++at_;
    }

    void lexString() {
        const SourcePosition start = here();
        std::string text;
        ++at_;
        for (;;) {
            // The error points at the opening quote; a string never spans lines.
            if (at_ >= src_.size() || atLineBreak()) fail(start, "unterminated string: the closing \" is missing");
            const char c = src_[at_++];
            if (c == '"') {
                if (peekAt(at_) != '"') break;
                // So "a""b" yields the text a"b.
                ++at_;  // "" stands for one quote
            }
            text += c;
        }
        emit(Token::Kind::String, start).text = std::move(text);
    }

    // Whatever runs on from a number into letters makes the whole run a malformed number.
    [[noreturn]] void failMalformedNumber(std::size_t start, SourcePosition where) {
        while (at_ < src_.size() && (isNameChar(src_[at_]) || src_[at_] == '.')) ++at_;
        // The rest of the run of name characters and points is consumed first, so the message
        // quotes the whole token, such as "12abc".
        fail(where, "malformed number '" + excerpt(src_.substr(start, at_ - start)) + "'");
    }

    void lexDecimalNumber() {
        const std::size_t start = at_;
        const SourcePosition where = here();
        bool whole = true;
        while (isDigit(peekAt(at_))) ++at_;
        if (peekAt(at_) == '.') {
            whole = false;
            ++at_;
            while (isDigit(peekAt(at_))) ++at_;
        }
        const char e = asciiLower(peekAt(at_));
        // The exponent needs a digit after its optional sign, so "1e" and "1e+" are malformed.
        if (e == 'e' || e == 'd') {  // D marks a double's exponent in the host's script language
            whole = false;
            ++at_;
            if (peekAt(at_) == '+' || peekAt(at_) == '-') ++at_;
            if (!isDigit(peekAt(at_))) failMalformedNumber(start, where);
            while (isDigit(peekAt(at_))) ++at_;
        }
        // "1.2.3" stops at the second point and fails here.
        if (isLetter(peekAt(at_)) || isDigit(peekAt(at_)) || peekAt(at_) == '.') failMalformedNumber(start, where);

        std::string digits(src_.substr(start, at_ - start));
        Token& t = emit(Token::Kind::Number, where);
        t.text = digits;
        // Whole literals up to 2147483647 become Int16 up to 32767, else Int32: 40000 gives
        // Int32(40000). Larger whole numbers fall through and become a Double.
        if (whole) {
            std::uint64_t v = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            if (error == std::errc() && end == digits.data() + digits.size() &&
                v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                // A literal takes the smallest kind that holds it, as in the host's script language.
                t.number = v <= 32767 ? Value::int16(static_cast<std::int16_t>(v))
                                      : Value::int32(static_cast<std::int32_t>(v));
                return;
            }
        }
        // readDecimal is given an e exponent: "1.5D3" is read as "1.5e3".
        for (char& c : digits)
            if (c == 'd' || c == 'D') c = 'e';
        double v = 0.0;
        const DecimalRead read = readDecimal(digits, v);
        // Out of range with "e-" in the text reads as zero, else it fails: 1e-400 gives 0.0, 1e400
        // an error.
        if (read == DecimalRead::TooBig || read == DecimalRead::TooSmall) {
            // Too small is zero; too big has no value.
            if (digits.find("e-") == std::string::npos) fail(where, "number out of range '" + excerpt(t.text) + "'");
            v = 0.0;
        } else if (read != DecimalRead::Ok) {
            fail(where, "malformed number '" + excerpt(t.text) + "'");
        }
        t.number = Value::dbl(v);
    }

    bool startsRadixNumber() const {
        // Looks two bytes ahead: &H needs a hex digit after it, &O an octal one.
        const char r = asciiLower(peekAt(at_ + 1));
        const int d = digitValue(peekAt(at_ + 2));
        return (r == 'h' && d < 16) || (r == 'o' && d < 8);
    }

    // &H and &O literals: a value that fits 16 bits is a 16-bit pattern (&HFFFF is -1), one that
    // fits 32 bits a 32-bit pattern.
    void lexRadixNumber() {
        const std::size_t start = at_;
        const SourcePosition where = here();
        const int radix = asciiLower(src_[at_ + 1]) == 'h' ? 16 : 8;
        at_ += 2;
        std::uint64_t v = 0;
        // Every name character is taken as a digit, so "&O79" fails as malformed at the 9.
        while (isNameChar(peekAt(at_))) {
            const int d = digitValue(src_[at_]);
            if (d >= radix) failMalformedNumber(start, where);
            v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
            ++at_;
            // Checked after each digit, so v stays far inside 64 bits before it fails.
            if (v > 0xFFFFFFFFu) {
                while (isNameChar(peekAt(at_))) ++at_;
                fail(where, "number out of range '" + excerpt(src_.substr(start, at_ - start)) + "'");
            }
        }
        Token& t = emit(Token::Kind::Number, where);
        t.text = std::string(src_.substr(start, at_ - start));
        // The bits are reinterpreted: &HFFFF gives Int16 -1, &H8000 gives -32768, &H10000 gives
        // Int32 65536 and &HFFFFFFFF gives Int32 -1.
        t.number = v <= 0xFFFFu ? Value::int16(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)))
                                : Value::int32(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }

    void lexName() {
        const std::size_t start = at_;
        const SourcePosition where = here();
        while (isNameChar(peekAt(at_))) ++at_;
        const std::string_view name = src_.substr(start, at_ - start);
        // "Rem" ignores case and is a comment only at a statement's start; elsewhere it is a plain
        // name.
        if (atStatementStart() && equalsIgnoringAsciiCase(name, "Rem")) {
            skipToLineEnd();
            return;
        }
        emit(Token::Kind::Name, where).text = std::string(name);
    }

    // "_" ending a line joins the next line to this statement. Only blanks may follow it, and
    // a next line must exist.
    void lexContinuation() {
        // Every error of this continuation points at the underscore.
        const SourcePosition where = here();
        ++at_;
        while (isBlank(peekAt(at_))) ++at_;
        if (at_ >= src_.size()) fail(where, "a line continuation '_' cannot end the script");
        if (!atLineBreak()) fail(where, "only blanks may follow the line continuation '_' on its line");
        // No EndOfLine token is emitted, which is what joins the two lines into one statement.
        skipLineBreak();
        // A continuation followed by a line break and nothing else fails too.
        if (at_ >= src_.size()) fail(where, "a line continuation '_' cannot end the script");
    }

    void lexPunctuation(char c) {
        Token::Kind kind;
        switch (c) {
        case '(': kind = Token::Kind::LeftParen; break;
        case ')': kind = Token::Kind::RightParen; break;
        case ',': kind = Token::Kind::Comma; break;
        case '.': kind = Token::Kind::Dot; break;
        case '=': kind = Token::Kind::Equals; break;
        case '+': kind = Token::Kind::Plus; break;
        case '-': kind = Token::Kind::Minus; break;
        case '&': kind = Token::Kind::Ampersand; break;
        case ':': kind = Token::Kind::Colon; break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            // Here a CR is always a lone one, since run() takes CR LF as a line break first.
            if (c == '\r') fail(here(), "a line break is CR LF or LF; a lone CR is not one");
            if (byte >= 0x21 && byte < 0x7F) fail(here(), std::string("unexpected character '") + c + "'");
            char hex[8];
            // A control or non-ASCII byte is shown as hex, such as 0xC3.
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
            fail(here(), std::string("unexpected character (byte ") + hex + ")");
        }
        }
        // The position is taken before advancing, so it points at the punctuation itself.
        emit(kind, here());
        ++at_;
    }

    std::string_view src_;
    std::vector<Token>& tokens_;
    std::size_t at_ = 0;
    // The offset of the current line's first byte, where a column recount restarts.
    std::size_t lineStart_ = 0;
    int line_ = 1;
    std::size_t countedTo_ = 0;  // the column count has reached this offset of the line
    int column_ = 1;
};

}  // namespace

// The list is cleared first; on an error it keeps the tokens emitted before the failure, and the
// error's line, column and message are returned.
std::optional<SyntaxError> tokenizeScript(std::string_view source, std::vector<Token>& tokens) {
    tokens.clear();
    try {
        Lexer(source, tokens).run();
    } catch (const LexError& e) {
        return SyntaxError{e.position.line, e.position.column, e.message};
    }
    return std::nullopt;
}

}  // namespace sparkwell
