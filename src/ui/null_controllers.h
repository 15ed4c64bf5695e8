// The controllers of page parts that a session kind does not have: they
// take their models and follow the session's changes without any controls.
#pragma once

#include "ui/data_convert_controller.h"

namespace quarlen {

// One-to-one and many-to-one sessions map their one item implicitly.
class TNullItemMapController : public TDataConvertController,
                               public ISourceChangeListener,
                               public IDestChangeListener,
                               public IAfterConvertListener {
public:
    std::string ClassName() const override { return "TNullItemMapController"; }
    void SourceChanged() override {}
    void DestChanged() override {}
    void AfterConvert() override {}
};

// Many-to-many sessions keep their field maps in the item map.
class TNullFieldMapController : public TDataConvertController,
                                public IItemOptionsController,
                                public ISourceChangeListener,
                                public IDestChangeListener {
public:
    std::string ClassName() const override { return "TNullFieldMapController"; }
    void SetItemOptions(TSourceOptions*, TDestOptions*) override {}
    void SourceChanged() override {}
    void DestChanged() override {}
};

// No session kind of this program previews its destination.
class TNullPreviewController : public TDataConvertController,
                               public IItemOptionsController,
                               public ISourceChangeListener,
                               public IFieldMapChangeListener {
public:
    std::string ClassName() const override { return "TNullPreviewController"; }
    void SetItemOptions(TSourceOptions*, TDestOptions*) override {}
    void SourceChanged() override {}
    void FieldMapChanged() override {}
};

}  // namespace quarlen
