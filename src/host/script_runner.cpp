/*
 * Runs parsed scripts against one particle component: valueOf evaluates expressions, and execute
 * carries out Wait, Call and Assign, with checkComponent guarding the last two. Errors inside are
 * thrown as ScriptFault with the position of the part at fault, and run and evaluate turn them
 * into a RuntimeError. Engine Failures are turned the same way, at the operator or statement where
 * they surface. Wait hands its milliseconds to a letTimePass callback, which the headless
 * constructor binds to advancing that platform.
 */
#include "host/script_runner.h"

#include "base/failure.h"
#include "control/particle_control.h"
#include "host/component_methods.h"
#include "host/host_surface.h"
#include "platform/headless/headless_platform.h"

#include <utility>
#include <vector>

namespace sparkwell {
namespace {

// A failure of the script itself, at the part of it that failed.
struct ScriptFault {
    SourcePosition position;
    std::string message;
};

[[noreturn]] void fault(SourcePosition at, std::string message) { throw ScriptFault{at, std::move(message)}; }

// How a value reads in a message: text in quotes, anything else in its text form.
std::string shown(const Value& v) {
    // Text is quoted as it is, without doubling the quotes inside.
    if (v.isText()) return "\"" + v.textValue() + "\"";
    if (v.isNull()) return "Null";
    return v.toText();
}

// The host language's "+": it adds numbers, joins two texts, adds a number to numeric text,
// and lets an Empty operand beside text count as nothing.
Value plus(const Value& a, const Value& b) {
    if (a.isText() && b.isText()) return Value::text(a.textValue() + b.textValue());
    if (a.isEmpty() && b.isText()) return b;
    if (a.isText() && b.isEmpty()) return a;
    return a + b;  // numeric text counts as a number; other text is a Type mismatch
}

}  // namespace

ScriptRunner::ScriptRunner(ParticleControl& control, HostSurface& host, Platform& platform, LetTimePass letTimePass,
                           std::string assetsFolder, std::string componentName)
    : control_(control),
      host_(host),
      platform_(platform),
      letTimePass_(std::move(letTimePass)),
      assetsFolder_(std::move(assetsFolder)),
      componentName_(std::move(componentName)) {
    // Example: "" becomes "./" and "assets" becomes "assets/". The empty check comes first, so
    // back() always has a character.
    if (assetsFolder_.empty()) assetsFolder_ = ".";
    if (assetsFolder_.back() != '/') assetsFolder_ += '/';
}

ScriptRunner::ScriptRunner(ParticleControl& control, HostSurface& host, HeadlessPlatform& platform,
                           std::string assetsFolder, std::string componentName)
    : ScriptRunner(control, host, platform, [&platform](std::int32_t ms) { platform.advance(ms); },
                   std::move(assetsFolder), std::move(componentName)) {}

std::optional<RuntimeError> ScriptRunner::run(const Script& script) {
    // Statements before a failure keep their effects.
    for (const Statement& s : script.statements) {
        try {
            execute(s);
        } catch (const ScriptFault& f) {
            // A ScriptFault keeps the position of the part that failed rather than that of the
            // statement.
            return RuntimeError{f.position.line, f.position.column, f.message};
        } catch (const Failure& f) {
            // A failure that left the component's own routines unhandled still stops only the script.
            return RuntimeError{s.position.line, s.position.column, f.what()};
        }
    }
    return std::nullopt;
}

std::optional<RuntimeError> ScriptRunner::evaluate(const Expression& expression, Value& result) {
    try {
        // Only ScriptFault is caught here; operator Failures arrive already turned into faults by
        // valueOf.
        result = valueOf(expression);
    } catch (const ScriptFault& f) {
        return RuntimeError{f.position.line, f.position.column, f.message};
    }
    return std::nullopt;
}

Value ScriptRunner::valueOf(const Expression& e) {
    switch (e.kind) {
    case Expression::Kind::Literal: return e.literal;
    case Expression::Kind::HostDC: return Value::int32(host_.hDC());
    case Expression::Kind::HostWindow: return Value::int32(host_.hWnd());
    case Expression::Kind::GetPath: {
        const Value n = valueOf(e.operands.at(0));
        // Any numeric argument gives the same folder; the number only has to be numeric.
        if (!n.isNumeric()) fault(e.position, "GetPath needs a number, not " + shown(n));
        return Value::text(assetsFolder_);
    }
    default: break;
    }
    // Operators: their operands first, then the operation, whose failure is the operator's.
    std::vector<Value> operands;
    operands.reserve(e.operands.size());
    // Operands are evaluated left to right outside the try, so a fault inside an operand keeps its
    // own position.
    for (const Expression& operand : e.operands) operands.push_back(valueOf(operand));
    try {
        switch (e.kind) {
        // Negation is computed as Int16 zero minus the operand, so it follows Value's subtraction.
        case Expression::Kind::Negate: return Value::int16(0) - operands.at(0);
        case Expression::Kind::Add: return plus(operands.at(0), operands.at(1));
        // Both sides go through toText, so 1 & 2 gives "12".
        case Expression::Kind::Concatenate: return Value::text(operands.at(0).toText() + operands.at(1).toText());
        default: break;
        }
    } catch (const Failure& f) {
        fault(e.position, f.what());
    }
    // Reached only by a kind that no case handles.
    fault(e.position, "unknown kind of expression");
}

void ScriptRunner::checkComponent(const Statement& s) {
    const Value name = valueOf(s.componentName);
    // The name must be text and match exactly; a number or another spelling faults at the
    // statement.
    if (!name.isText() || name.textValue() != componentName_)
        fault(s.position, "no component named " + shown(name));
}

void ScriptRunner::execute(const Statement& s) {
    switch (s.kind) {
    case Statement::Kind::Wait: {
        const Value ms = valueOf(s.value);
        if (!ms.isNumeric()) fault(s.value.position, "Wait needs a number of milliseconds, not " + shown(ms));
        std::int32_t whole = 0;
        try {
            whole = ms.toInt32();  // nearest, as the host's script language makes a whole number
        } catch (const Failure& f) {
            fault(s.value.position, std::string(f.what()) + ": Wait " + shown(ms));
        }
        // The sign is checked after rounding to a whole number.
        if (whole < 0) fault(s.value.position, "Wait cannot go back in time: " + shown(ms) + " ms");
        // Problems with the value fault at the value's position; a missing or failing time source
        // faults at the statement.
        if (!letTimePass_) fault(s.position, "Wait: time cannot pass on this host");
        try {
            letTimePass_(whole);
        } catch (const Failure& f) {
            fault(s.position, f.what());
        }
        return;
    }
    case Statement::Kind::Call: {
        checkComponent(s);
        const ComponentMethod* method = findComponentMethod(s.member);
        if (!method) fault(s.memberPosition, "unknown method '" + s.member + "'");
        // Arity is checked before any argument is evaluated, so a wrong count is reported even
        // when an argument would fault.
        if (s.arguments.size() != static_cast<std::size_t>(method->arity)) {
            fault(s.memberPosition, std::string(method->name) + " takes " + std::to_string(method->arity) +
                                        (method->arity == 1 ? " argument" : " arguments") + ", not " +
                                        std::to_string(s.arguments.size()));
        }
        std::vector<Value> arguments;
        arguments.reserve(s.arguments.size());
        for (const Expression& a : s.arguments) arguments.push_back(valueOf(a));
        // Failures raised by the method itself are left for run() to report at the statement.
        method->invoke(control_, arguments);
        return;
    }
    case Statement::Kind::Assign: {
        checkComponent(s);
        const std::string& name = s.member;
        // The name is checked before the value is evaluated, so an unknown property is reported
        // ahead of a faulty value.
        if (!ParticleControl::IsProperty(name)) fault(s.memberPosition, "unknown property '" + s.member + "'");
        const Value value = valueOf(s.value);
        // A refusal from SetProperty is also reported as an unknown property.
        if (!control_.SetProperty(name, value)) fault(s.memberPosition, "unknown property '" + s.member + "'");
        return;
    }
    }
}

}  // namespace sparkwell
