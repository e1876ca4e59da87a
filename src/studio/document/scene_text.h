#pragma once
#include "script/script_ast.h"

#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

class ParticleControl;
class ScriptRunner;

// One property assignment an author's edit makes, as a line of scene script would.
struct PropertyEdit {
    std::string name;
    std::string value;
};

// The engine rectangle moves through the component's method, never through the four
// properties alone (they store the numbers but leave the surfaces as they are): an edit of
// this name holds "W, H, X, Y" and calls ResizeAndReposition.
inline constexpr const char* kResizeAndReposition = "ResizeAndReposition";

// The component's settings as property texts, in the property table's order; setting each of
// them again gives the same settings. The rectangle comes as one kResizeAndReposition edit.
std::vector<PropertyEdit> readProperties(ParticleControl& control);
// The text of one setting as readProperties gives it, named ignoring case; the four rectangle
// properties (Width, Height, XPos, YPos) are read one by one as well. Nothing for a name that
// is no readable setting (HDCChange).
std::optional<std::string> readProperty(ParticleControl& control, const std::string& name);
// The entries of after whose value is not the same in before.
std::vector<PropertyEdit> changedProperties(const std::vector<PropertyEdit>& before,
                                            const std::vector<PropertyEdit>& after);
// The entries of values named in names, in the order of names.
std::vector<PropertyEdit> propertiesNamed(const std::vector<PropertyEdit>& values,
                                          const std::vector<PropertyEdit>& names);

// Sets one edit through the component, as a host's script line would.
void applyPropertyEdit(ParticleControl& control, const PropertyEdit& edit);

// The scene-script line of one edit.
std::string scriptLine(const PropertyEdit& edit);
// The scene-script line that calls one of the component's methods without arguments.
std::string callLine(const std::string& method);
// A value as a literal of the scene-script language.
std::string literalText(const Value& value);
// The statements of script as they ran, one a line: each argument and value as the literal it
// evaluated to (GetPath and arithmetic resolved), the host's handles as BackgroundObject.hDC and
// .hWnd, so the lines run again from any folder. A part that does not evaluate is left out with
// the rest of the script.
std::string scriptAsRun(const Script& script, ScriptRunner& runner);

// path with ".scene" added when it names no extension.
std::string withSceneExtension(const std::string& path);

}  // namespace sparkwell
