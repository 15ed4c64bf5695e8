// UI packages: the controls of one page part, found by name on whatever
// window shows that part. The window owns the controls; a package only
// refers to them.
#pragma once

#include <QWidget>
#include <string>

#include "platform/object.h"

namespace quarlen {

class TUIPackage : public TObject {
public:
    std::string ClassName() const override { return "TUIPackage"; }
    virtual void BindControls(QWidget* form) { (void)form; }
};

// A plain part package is the empty part of a session kind without that page.
class TPartUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TPartUIPackage"; }

protected:
    // Fails with "Can not find '" + name + "' in '" + form name + "'" when the
    // form has no control of that name and kind.
    template <typename T>
    static T* FindRequired(QWidget* form, const char* name) {
        if (T* control = FindOptional<T>(form, name)) return control;
        ThrowNotFound(form, name);
    }
    // Null when the form has no such control.
    template <typename T>
    static T* FindOptional(QWidget* form, const char* name) {
        return form ? form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

private:
    [[noreturn]] static void ThrowNotFound(QWidget* form, const char* name);
};

// "Cast Error: " + declared + " to " + required + ", Real type: " + actual
// (or "nil"), for a package or model of the wrong class.
[[noreturn]] void ThrowCastError(const std::string& declared, const std::string& required,
                                 const TObject* actual);

template <typename T>
T* CastTo(TObject* object, const std::string& declared, const std::string& required) {
    if (auto* typed = dynamic_cast<T*>(object)) return typed;
    ThrowCastError(declared, required, object);
}

}  // namespace quarlen
