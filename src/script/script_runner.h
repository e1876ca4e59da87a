#pragma once
#include "base/value.h"
#include "script/background_object.h"
#include "script/script_ast.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sparkwell {

class HeadlessPlatform;
class ParticleControl;
class Platform;

// The most virtual time one request lets pass, a script's Wait or the command line's
// --duration, and one run in all: a day, far beyond any scene.
inline constexpr std::int32_t kMaxVirtualTimeMs = 86'400'000;

// Why a script stopped: where the failing part stands (the argument, operator or name at
// fault, or the statement) and what went wrong.
struct RuntimeError {
    int line = 0;
    int column = 0;
    std::string message;
};

// Runs parsed scene scripts against one component on a host. Statements run in order; the
// first failure stops the script, and what ran before it stays done.
class ScriptRunner {
public:
    // Lets ms milliseconds pass on the host's clock, running the timers due meanwhile. A
    // Failure it throws stops the script at the Wait (how a host abandons a script).
    using LetTimePass = std::function<void(std::int32_t ms)>;

    // assetsFolder is what GetPath gives (with a '/' added); componentName is the only name
    // Component(...) finds.
    ScriptRunner(ParticleControl& control, const BackgroundObject& host, Platform& platform, LetTimePass letTimePass,
                 std::string assetsFolder, std::string componentName = "Sparkwell");
    // On the headless host, Wait lets virtual time pass.
    ScriptRunner(ParticleControl& control, const BackgroundObject& host, HeadlessPlatform& platform, std::string assetsFolder,
                 std::string componentName = "Sparkwell");

    Platform& platform() { return platform_; }

    std::optional<RuntimeError> run(const Script& script);

    // One statement, for a host that keeps the script's place itself and lets time pass in
    // its own steps (a timeline): a Wait is checked as one that runs is, counts as waited, and
    // gives its length in waitMs instead of letting the time pass; any other statement gives 0.
    std::optional<RuntimeError> runStatement(const Statement& statement, std::int32_t& waitMs);
    // The milliseconds every Wait run so far asked for; a host that puts a run back to an
    // earlier moment puts this back with it.
    std::int64_t waitedMs() const { return waitedMs_; }
    void setWaitedMs(std::int64_t ms) { waitedMs_ = ms; }

    // One expression's value, or why it has none.
    std::optional<RuntimeError> evaluate(const Expression& expression, Value& result);

private:
    Value valueOf(const Expression& e);
    Value valueOfChain(const Expression& e);
    void execute(const Statement& s);
    // One statement, its failure as the script's error.
    std::optional<RuntimeError> guarded(const Statement& s);
    void checkComponent(const Statement& s);

    ParticleControl& control_;
    const BackgroundObject& host_;
    Platform& platform_;
    LetTimePass letTimePass_;
    std::string assetsFolder_;
    std::string componentName_;
    std::int64_t waitedMs_ = 0;  // by every Wait of the scripts run so far
    std::int32_t* deferredWait_ = nullptr;  // where runStatement takes a Wait's length
};

}  // namespace sparkwell
