/*
 * Registers each page-frame package and controller class with TRttiUtil under a string name, so
 * that other code can create these classes from that name alone. The names follow the class names
 * without the leading T. The function has to run before anything asks the registry for one of
 * these names. A missing entry leaves that name with no class behind it.
 */
#include "ui/frame_registration.h"

#include "base/rtti_util.h"
#include "ui/convert_ui_package.h"
#include "ui/execute_page.h"
#include "ui/map_packages.h"
#include "ui/null_controllers.h"
#include "ui/options_pages.h"

namespace quarlen {

// The string in each call is the key that later lookups must match exactly. Renaming a string
// without renaming its users breaks creation by name.
void RegisterFrameClasses() {
    TRttiUtil::RegisterClass<TPartUIPackage>("PartUIPackage");
    TRttiUtil::RegisterClass<TConvertUIPackage>("ConvertUIPackage");
    TRttiUtil::RegisterClass<TBatchConvertUIPackage>("BatchConvertUIPackage");
    TRttiUtil::RegisterClass<TNullItemMapUIPackage>("NullItemMapUIPackage");
    TRttiUtil::RegisterClass<TItemMapUIPackage>("ItemMapUIPackage");
    TRttiUtil::RegisterClass<TFieldMapUIPackage>("FieldMapUIPackage");
    TRttiUtil::RegisterClass<TConvertRowsSelectUIPackage>("ConvertRowsSelectUIPackage");
    TRttiUtil::RegisterClass<TConvertMiscUIPackage>("ConvertMiscUIPackage");
    TRttiUtil::RegisterClass<TOutputUIPackage>("OutputUIPackage");
    TRttiUtil::RegisterClass<TConvertExecuteUIPackage>("ConvertExecuteUIPackage");
    TRttiUtil::RegisterClass<TNItemConvertExecuteUIPackage>("NItemConvertExecuteUIPackage");
    TRttiUtil::RegisterClass<TGridBatchOutputUIPackage>("GridBatchOutputUIPackage");
    TRttiUtil::RegisterClass<TProgressBatchOutputUIPackage>("ProgressBatchOutputUIPackage");

    // The controllers, including the null controllers used for absent parts, are registered under
    // their own names after the packages.
    TRttiUtil::RegisterClass<TNullItemMapController>("NullItemMapController");
    TRttiUtil::RegisterClass<TNullFieldMapController>("NullFieldMapController");
    TRttiUtil::RegisterClass<TNullPreviewController>("NullPreviewController");
    TRttiUtil::RegisterClass<TConvertRowsSelectController>("ConvertRowsSelectController");
    TRttiUtil::RegisterClass<TConvertMiscController>("ConvertMiscController");
    TRttiUtil::RegisterClass<TConvertSessionExecuteController>("ConvertSessionExecuteController");
    TRttiUtil::RegisterClass<TNItemConvertSessionExecuteController>(
        "NItemConvertSessionExecuteController");
}

}  // namespace quarlen
