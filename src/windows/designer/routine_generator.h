#pragma once
#include <string>
#include <vector>

namespace sparkwell {

class Platform;
class frmDebug;
struct EngineState;

// The host-script routines the Designer and the warning window put on the clipboard. Both are
// one InitializeEngine call over continued lines, framed by comment lines; the host's script
// interpreter reads them, so every character is fixed.

inline constexpr int kRoutineSettingArguments = 39;  // arguments 3 to 41 of InitializeEngine

// The routine: the head (with dateTime and noteLine, which includes its apostrophe), the
// InitializeEngine call with the host's background handles and settingArguments (39 texts, in
// parameter order), the tab-indented closingCall, and the tail. Lines are joined by CR LF,
// with none after the last.
std::string buildRoutine(const std::string& dateTime, const std::string& noteLine,
                         const std::vector<std::string>& settingArguments, const std::string& closingCall);

// A field's text as a script number: every comma becomes a point, nothing else changes.
std::string commasMadePoints(std::string text);

// The script argument for a picture file setting: 0 for the empty slot "0", otherwise the
// file's name inside the project's external-files folder.
std::string pictureArgument(Platform& platform, const std::string& fileSetting);

// The 39 setting arguments as the Designer shows them now (fields and lists, applied or not),
// with the pictures from the engine state.
std::vector<std::string> designerArguments(Platform& platform, frmDebug& designer, const EngineState& state);

// The routine that sets the engine up as the Designer shows it and starts the particles.
std::string initializationRoutine(Platform& platform, frmDebug& designer, const EngineState& state);

// The routine "Create SL Routine" makes, for a host that writes it elsewhere than the
// clipboard: empty when a field is no number (its box was shown) or making it failed
// (reported as routine E5).
std::string designerRoutine(Platform& platform, frmDebug& designer, const EngineState& state);

// The routine that initialises the engine with zeros and opens the Designer.
std::string openingRoutine(Platform& platform);

}  // namespace sparkwell
