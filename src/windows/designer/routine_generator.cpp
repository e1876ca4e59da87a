/*
 * Turns the Designer's fields and lists, plus the engine state's picture settings, into the text
 * of a host-script routine. designerArguments gathers the 39 setting arguments in
 * InitializeEngine's parameter order. initializationRoutine wraps them with the current date and a
 * StartParticles call, and openingRoutine uses 39 zeros with an OpenDesignModule call.
 * buildRoutine lays out the header, the continued call lines and the footer. The push order in
 * designerArguments is the contract with the script: moving one push shifts every later parameter.
 */
#include "windows/designer/routine_generator.h"

#include "engine/engine_state.h"
#include "base/failure.h"
#include "windows/designer/frm_debug.h"
#include "control/general_functions.h"
#include "platform/platform.h"

#include <string>
#include <vector>

namespace sparkwell {
namespace {

constexpr const char* kLineBreak = "\r\n";
// The prefix for every call into the component object: the InitializeEngine line and the closing
// call.
constexpr const char* kComponent = "Component(\"Sparkwell\").Object.";

std::string hyphens(std::size_t count) { return std::string(count, '-'); }

// The selected index, not the item's text, so relabelling list items does not change the routine.
std::string listIndex(const DropDownList& list) { return std::to_string(list.selectedIndex()); }

// "1,5" becomes "1.5"; no other check is made here.
std::string fieldNumber(const TextBox& field) { return commasMadePoints(field.text()); }

}  // namespace

std::string buildRoutine(const std::string& dateTime, const std::string& noteLine,
                         const std::vector<std::string>& settingArguments, const std::string& closingCall) {
    // With any other count, for example 38, nothing is built and Failure is thrown.
    if (settingArguments.size() != static_cast<std::size_t>(kRoutineSettingArguments))
        throw Failure("Invalid procedure call or argument");

    std::vector<std::string> lines;
    // 6 head lines, 39 argument lines, the closing call, a blank line and the footer make 48.
    lines.reserve(48);
    // Every frame line is 97 characters: 1 + 39 + 20 + 37 here, 1 + 96 below, and 1 + 37 + 14 + 45
    // in the footer.
    lines.push_back("'" + hyphens(39) + "BEGINNING OF ROUTINE" + hyphens(37));
    lines.push_back("'Sparkwell Initialization Routine created on " + dateTime + " by Sparkwell 1.0 Design Module");
    lines.push_back(noteLine);
    lines.push_back("'" + hyphens(96));
    lines.emplace_back();
    lines.push_back(std::string(kComponent) + "InitializeEngine BackgroundObject.hDC,BackgroundObject.hWnd,_");
    // ",_" continues the call on the next line; the last argument ends it.
    for (std::size_t i = 0; i + 1 < settingArguments.size(); ++i) lines.push_back("\t" + settingArguments[i] + ",_");
    // The count check above guarantees a last argument exists.
    lines.push_back("\t" + settingArguments.back());
    lines.push_back("\t" + std::string(kComponent) + closingCall);
    lines.emplace_back();
    lines.push_back("'" + hyphens(37) + "END OF ROUTINE" + hyphens(45));

    std::string text;
    // Breaks go between lines only, so the text has no trailing CR LF.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += kLineBreak;
        text += lines[i];
    }
    return text;
}

std::string commasMadePoints(std::string text) {
    // The script reads only points as decimal separators, whatever the author's locale wrote.
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

std::string pictureArgument(Platform& platform, const std::string& fileSetting) {
    // "0" is what ApplyPictureFiles stores for a slot with no existing file.
    if (fileSetting == "0") return "0";
    // Only the name travels: the author copies the files into the project's external folder.
    return "GetPath(2)+\"" + FileNameOfPath(platform, fileSetting) + "\"";
}

std::vector<std::string> designerArguments(Platform& platform, frmDebug& designer, const EngineState& state) {
    const frmDebug& d = designer;
    std::vector<std::string> args;
    args.reserve(kRoutineSettingArguments);
    // These 13 fields, the option index and the 8 fields below make 22 arguments. With four
    // entries in each picture array, the render numbers, the three lists and the four random-emit
    // bounds bring the total to 39.
    for (const TextBox* field : {d.txtW, d.txtH, d.txtX, d.txtY, d.txtEmitX, d.txtEmitY, d.txtPAmount, d.txtPSpeed,
                                 d.txtGOffset, d.txtDOffsetBuf, d.txtTwinkle, d.txtXSpread, d.txtYSpread})
        args.push_back(fieldNumber(*field));
    args.push_back(listIndex(*d.cmbOpt1));
    for (const TextBox* field : {d.txtWind, d.txtSwirl, d.txtPart1, d.txtPart2, d.txtPart3, d.txtLifeRnd,
                                 d.txtLifeAss, d.txtRefreshRate})
        args.push_back(fieldNumber(*field));
    // Pictures come from the engine state, not from any field, so only applied files appear.
    for (const std::string& file : state.ParticleFile) args.push_back(pictureArgument(platform, file));
    for (const std::string& file : state.MaskingFile) args.push_back(pictureArgument(platform, file));
    args.push_back(fieldNumber(*d.txtPreRenderCycle));
    args.push_back(fieldNumber(*d.txtRenderCycle));
    for (const DropDownList* list : {d.cmbAfterRenderCycle, d.cmbRenderMethode, d.cmbLinGrav})
        args.push_back(listIndex(*list));
    for (const TextBox* field : {d.txtRndEmitXLow, d.txtRndEmitXUp, d.txtRndEmitYLow, d.txtRndEmitYUp})
        args.push_back(fieldNumber(*field));
    return args;
}

std::string initializationRoutine(Platform& platform, frmDebug& designer, const EngineState& state) {
    // If the count is not 39, buildRoutine throws before any date text is used.
    const std::vector<std::string> args = designerArguments(platform, designer, state);
    return buildRoutine(platform.dateTimeText(), "'Please copy all image files to the external folder of your project",
                        args, "StartParticles");
}

std::string openingRoutine(Platform& platform) {
    // Every setting is the placeholder 0; InitializeEngine still receives all 39 arguments.
    const std::vector<std::string> zeros(kRoutineSettingArguments, "0");
    return buildRoutine(platform.dateTimeText(),
                        "'Please copy all image files to the external folder of your project. Put this code inside "
                        "a subroutine.",
                        zeros, "OpenDesignModule");
}

}  // namespace sparkwell
