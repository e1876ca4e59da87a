/*
 * Renders parsed expressions, statements and scripts as canonical text, one spelling per tree, so
 * that two parses can be compared by their strings. Literals carry their kind and binary operators
 * are fully parenthesised, so values and groupings that differ give different text.
 */
#include "host/script_ast.h"

#include <charconv>

namespace sparkwell {
namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Quotes inside are doubled: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Shortest round-trip digits with a point, whatever the thread's decimal separator.
std::string plainDouble(double v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    // to_chars writes no terminator, so the string is cut at result.ptr.
    return std::string(buffer, result.ptr);
}

std::string literalText(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty: return "Empty";
    case Value::Kind::Null: return "Null";
    case Value::Kind::Boolean: return v.toBoolean() ? "True" : "False";
    // Int16(5) and Int32(5) differ, so changing only a literal's kind counts as a change.
    case Value::Kind::Int16: return "Int16(" + v.toText() + ")";
    case Value::Kind::Int32: return "Int32(" + v.toText() + ")";
    case Value::Kind::Single: return "Single(" + plainDouble(v.toDouble()) + ")";
    case Value::Kind::Double: return "Double(" + plainDouble(v.toDouble()) + ")";
    case Value::Kind::Text: return quoted(v.textValue());
    }
    return {};
}

}  // namespace

std::string canonicalText(const Expression& e) {
    switch (e.kind) {
    case Expression::Kind::Literal: return literalText(e.literal);
    case Expression::Kind::Negate: return "-" + canonicalText(e.operands.at(0));
    case Expression::Kind::Add:
        // Grouping stays visible: ((a + b) + c) and (a + (b + c)) are different texts. at() throws
        // when an operand is missing.
        return "(" + canonicalText(e.operands.at(0)) + " + " + canonicalText(e.operands.at(1)) + ")";
    case Expression::Kind::Concatenate:
        return "(" + canonicalText(e.operands.at(0)) + " & " + canonicalText(e.operands.at(1)) + ")";
    case Expression::Kind::GetPath: return "GetPath(" + canonicalText(e.operands.at(0)) + ")";
    case Expression::Kind::HostDC: return "BackgroundObject.hDC";
    case Expression::Kind::HostWindow: return "BackgroundObject.hWnd";
    }
    return {};
}

std::string canonicalText(const Statement& s) {
    // Call and Assign name their target through the component expression; Wait uses only its
    // value.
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
        // Each line is prefixed with its source line, so moving a statement changes the script's
        // text but not the statement's own text.
        text += std::to_string(s.position.line) + ": " + canonicalText(s);
    }
    return text;
}

}  // namespace sparkwell
