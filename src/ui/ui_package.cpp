/*
 * Builds the exceptions thrown when a named control is missing from a form or an object has the
 * wrong class.
 */
#include "ui/ui_package.h"

#include <stdexcept>

namespace quarlen {

void TPartUIPackage::ThrowNotFound(QWidget* form, const char* name) {
    // A null form leaves the quoted form name empty.
    std::string formName = form ? form->objectName().toStdString() : std::string();
    throw std::runtime_error("Can not find '" + std::string(name) + "' in '" + formName + "'");
}

void ThrowCastError(const std::string& declared, const std::string& required,
                    const TObject* actual) {
    throw std::runtime_error("Cast Error: " + declared + " to " + required +
                             ", Real type: " + (actual ? actual->ClassName() : std::string("nil")));
}

}  // namespace quarlen
