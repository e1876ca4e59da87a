#include "script/script_runner.h"

#include "base/failure.h"
#include "control/particle_control.h"
#include "script/component_methods.h"
#include "platform/headless/headless_platform.h"

#include <string>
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
    if (v.isText()) return "\"" + excerpt(v.textValue()) + "\"";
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

ScriptRunner::ScriptRunner(ParticleControl& control, const BackgroundObject& host, Platform& platform, LetTimePass letTimePass,
                           std::string assetsFolder, std::string componentName)
    : control_(control),
      host_(host),
      platform_(platform),
      letTimePass_(std::move(letTimePass)),
      assetsFolder_(std::move(assetsFolder)),
      componentName_(std::move(componentName)) {
    if (assetsFolder_.empty()) assetsFolder_ = ".";
    if (assetsFolder_.back() != '/') assetsFolder_ += '/';
}

ScriptRunner::ScriptRunner(ParticleControl& control, const BackgroundObject& host, HeadlessPlatform& platform,
                           std::string assetsFolder, std::string componentName)
    : ScriptRunner(control, host, platform, [&platform](std::int32_t ms) { platform.advance(ms); },
                   std::move(assetsFolder), std::move(componentName)) {}

std::optional<RuntimeError> ScriptRunner::run(const Script& script) {
    for (const Statement& s : script.statements)
        if (auto error = guarded(s)) return error;
    return std::nullopt;
}

std::optional<RuntimeError> ScriptRunner::guarded(const Statement& s) {
    try {
        execute(s);
    } catch (const ScriptFault& f) {
        return RuntimeError{f.position.line, f.position.column, f.message};
    } catch (const Failure& f) {
        // A failure that left the component's own routines unhandled still stops only the script.
        return RuntimeError{s.position.line, s.position.column, f.what()};
    }
    return std::nullopt;
}

std::optional<RuntimeError> ScriptRunner::runStatement(const Statement& s, std::int32_t& waitMs) {
    waitMs = 0;
    deferredWait_ = &waitMs;
    struct Reset {
        std::int32_t*& target;
        ~Reset() { target = nullptr; }
    } reset{deferredWait_};
    return guarded(s);
}

std::optional<RuntimeError> ScriptRunner::evaluate(const Expression& expression, Value& result) {
    try {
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
        if (!n.isNumeric()) fault(e.position, "GetPath needs a number, not " + shown(n));
        return Value::text(assetsFolder_);
    }
    case Expression::Kind::Negate: {
        const Value operand = valueOf(e.operands.at(0));
        try {
            return Value::int16(0) - operand;
        } catch (const Failure& f) {
            fault(e.position, f.what());
        }
    }
    case Expression::Kind::Add:
    case Expression::Kind::Concatenate: return valueOfChain(e);
    }
    fault(e.position, "unknown kind of expression");
}

// A chain of "+" and "&" leans left as deep as it is long: its left side is walked in a loop,
// then the operators apply from the innermost out, each operand taken in turn from the left.
// An operator's failure is reported at the operator.
Value ScriptRunner::valueOfChain(const Expression& e) {
    std::vector<const Expression*> chain;  // outermost first
    const Expression* leftmost = &e;
    for (; leftmost->kind == Expression::Kind::Add || leftmost->kind == Expression::Kind::Concatenate;
         leftmost = &leftmost->operands.at(0))
        chain.push_back(leftmost);
    Value result = valueOf(*leftmost);
    // Text that the operators only lengthen grows in place: a Value made at every step would
    // copy the text and check it for a number, each costing its whole length.
    std::string joined;
    bool joining = false;  // joined holds the result so far; result is out of date
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        const Expression& op = **at;
        const Value right = valueOf(op.operands.at(1));
        try {
            if (op.kind == Expression::Kind::Concatenate ||
                ((joining || result.isText()) && (right.isText() || right.isEmpty()))) {
                if (!joining) joined = result.toText();
                joined += right.toText();
                joining = true;
            } else {
                if (joining) result = Value::text(std::move(joined));
                joining = false;
                result = plus(result, right);
            }
        } catch (const Failure& f) {
            fault(op.position, f.what());
        }
    }
    return joining ? Value::text(std::move(joined)) : result;
}

void ScriptRunner::checkComponent(const Statement& s) {
    const Value name = valueOf(s.componentName);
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
        if (whole < 0) fault(s.value.position, "Wait cannot go back in time: " + shown(ms) + " ms");
        if (whole > kMaxVirtualTimeMs) {
            fault(s.value.position, "Wait cannot let more than " + std::to_string(kMaxVirtualTimeMs) +
                                        " ms pass at once: " + shown(ms) + " ms");
        }
        if (!letTimePass_ && deferredWait_ == nullptr) fault(s.position, "Wait: time cannot pass on this host");
        // Each Wait within a day is not enough: many of them would run for years.
        if (waitedMs_ + whole > kMaxVirtualTimeMs) {
            fault(s.value.position, "Wait " + shown(ms) + " would let the script's waits pass " +
                                        std::to_string(kMaxVirtualTimeMs) + " ms of virtual time in all, after " +
                                        std::to_string(waitedMs_) + " ms waited before it");
        }
        waitedMs_ += whole;
        if (deferredWait_ != nullptr) {
            *deferredWait_ = whole;
            return;
        }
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
        if (!method) fault(s.memberPosition, "unknown method '" + excerpt(s.member) + "'");
        if (s.arguments.size() != static_cast<std::size_t>(method->arity)) {
            fault(s.memberPosition, std::string(method->name) + " takes " + std::to_string(method->arity) +
                                        (method->arity == 1 ? " argument" : " arguments") + ", not " +
                                        std::to_string(s.arguments.size()));
        }
        std::vector<Value> arguments;
        arguments.reserve(s.arguments.size());
        for (const Expression& a : s.arguments) arguments.push_back(valueOf(a));
        method->invoke(control_, arguments);
        return;
    }
    case Statement::Kind::Assign: {
        checkComponent(s);
        const std::string& name = s.member;
        if (!ParticleControl::IsProperty(name)) fault(s.memberPosition, "unknown property '" + excerpt(name) + "'");
        const Value value = valueOf(s.value);
        if (!control_.SetProperty(name, value)) fault(s.memberPosition, "unknown property '" + excerpt(name) + "'");
        return;
    }
    }
}

}  // namespace sparkwell
