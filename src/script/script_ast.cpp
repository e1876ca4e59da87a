#include "script/script_ast.h"

#include "base/number_text.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace sparkwell {
namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Shortest round-trip digits with a point, whatever the thread's decimal separator.
std::string plainDouble(double v) {
    return shortestText(v);
}

std::string literalText(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty: return "Empty";
    case Value::Kind::Null: return "Null";
    case Value::Kind::Boolean: return v.toBoolean() ? "True" : "False";
    case Value::Kind::Int16: return "Int16(" + v.toText() + ")";
    case Value::Kind::Int32: return "Int32(" + v.toText() + ")";
    case Value::Kind::Single: return "Single(" + plainDouble(v.toDouble()) + ")";
    case Value::Kind::Double: return "Double(" + plainDouble(v.toDouble()) + ")";
    case Value::Kind::Text: return quoted(v.textValue());
    }
    return {};
}

// Appends the text of e. The left side of a chain of "+" and "&" is walked in a loop, since a
// long chain is as deep as it is long.
void appendText(std::string& out, const Expression& e) {
    std::vector<const Expression*> chain;  // outermost first
    const Expression* leftmost = &e;
    for (; leftmost->kind == Expression::Kind::Add || leftmost->kind == Expression::Kind::Concatenate;
         leftmost = &leftmost->operands.at(0))
        chain.push_back(leftmost);
    out.append(chain.size(), '(');
    switch (leftmost->kind) {
    case Expression::Kind::Literal: out += literalText(leftmost->literal); break;
    case Expression::Kind::Negate:
        out += '-';
        appendText(out, leftmost->operands.at(0));
        break;
    case Expression::Kind::GetPath:
        out += "GetPath(";
        appendText(out, leftmost->operands.at(0));
        out += ')';
        break;
    case Expression::Kind::HostDC: out += "BackgroundObject.hDC"; break;
    case Expression::Kind::HostWindow: out += "BackgroundObject.hWnd"; break;
    default: break;
    }
    for (auto op = chain.rbegin(); op != chain.rend(); ++op) {
        out += (*op)->kind == Expression::Kind::Add ? " + " : " & ";
        appendText(out, (*op)->operands.at(1));
        out += ')';
    }
}

}  // namespace

Expression::~Expression() {
    // Each turn keeps the first operand's operands and lets the rest go: the first operand,
    // now without operands, and any second one, whose depth the parser's nesting bound limits.
    while (!operands.empty()) {
        std::vector<Expression> inner = std::move(operands.front().operands);
        operands = std::move(inner);
    }
}

std::string canonicalText(const Expression& e) {
    std::string text;
    appendText(text, e);
    return text;
}

std::string excerpt(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) return std::string(text);
    std::size_t cut = kLongest;
    // Back over the continuation bytes of a character the cut would split (one has at most three).
    for (int i = 0; i < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string canonicalText(const Statement& s) {
    const std::string target = "Component(" + canonicalText(s.componentName) + ").Object." + s.member;
    switch (s.kind) {
    case Statement::Kind::Call: {
        std::string text = "Call " + target + "(";
        for (std::size_t i = 0; i < s.arguments.size(); ++i) {
            if (i > 0) text += ", ";
            text += canonicalText(s.arguments[i]);
        }
        return text + ")";
    }
    case Statement::Kind::Assign: return target + " = " + canonicalText(s.value);
    case Statement::Kind::Wait: return "Wait " + canonicalText(s.value);
    }
    return {};
}

std::string canonicalText(const Script& script) {
    std::string text;
    for (const Statement& s : script.statements) {
        if (!text.empty()) text += '\n';
        text += std::to_string(s.position.line) + ": " + canonicalText(s);
    }
    return text;
}

}  // namespace sparkwell
