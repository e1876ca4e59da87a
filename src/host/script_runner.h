#pragma once
#include "control/value.h"
#include "host/script_ast.h"

#include <optional>
#include <string>

namespace sparkwell {

class HeadlessPlatform;
class HostSurface;
class ParticleControl;

// Why a script stopped: where the failing part stands (the argument, operator or name at
// fault, or the statement) and what went wrong.
struct RuntimeError {
    int line = 0;
    int column = 0;
    std::string message;
};

// Runs parsed scene scripts against one component on the headless host. Statements run in
// order; the first failure stops the script, and what ran before it stays done.
class ScriptRunner {
public:
    // assetsFolder is what GetPath gives (with a '/' added); componentName is the only name
    // Component(...) finds.
    ScriptRunner(ParticleControl& control, HostSurface& host, HeadlessPlatform& platform, std::string assetsFolder,
                 std::string componentName = "Sparkwell");

    std::optional<RuntimeError> run(const Script& script);

    // One expression's value, or why it has none.
    std::optional<RuntimeError> evaluate(const Expression& expression, Value& result);

private:
    Value valueOf(const Expression& e);
    void execute(const Statement& s);
    void checkComponent(const Statement& s);

    ParticleControl& control_;
    HostSurface& host_;
    HeadlessPlatform& platform_;
    std::string assetsFolder_;
    std::string componentName_;
};

}  // namespace sparkwell
