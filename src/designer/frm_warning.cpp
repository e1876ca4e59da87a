/*
 * Builds the warning form, getting its window from the context's platform under the name
 * "frmWarning".
 */
#include "designer/frm_warning.h"

#include "control/engine_context.h"
#include "platform/platform.h"

namespace sparkwell {

frmWarning::frmWarning(EngineContext& context)
    : context_(context), window_(context.platform().createWindow("frmWarning")) {}

frmWarning::~frmWarning() = default;

}  // namespace sparkwell
