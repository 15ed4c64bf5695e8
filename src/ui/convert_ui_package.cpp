/*
 * Creates the UI package of one session and its page parts through the current session object
 * factory, chosen by shape name and the kind's type options. Create has the factory make the
 * package and then calls CreateParts on it. CreateParts gets six parts from the factory and builds
 * the rows-select and misc parts directly. BindControls then hands one form to every part. The
 * batch variant also points the run page's grid at the item map's column configuration.
 */
#include "ui/convert_ui_package.h"

#include "base/rtti_util.h"
#include "session/session_object_factory.h"

namespace quarlen {

namespace {

// A part of the kind from the factory's shape tables, told the kind when it
// depends on it.
std::unique_ptr<TPartUIPackage> NewPart(const char* creator,
                                        const TConvertTypeOptions& typeOptions) {
    // The factory returns a plain TObject; CastOwned turns ownership over as the named part type.
    std::unique_ptr<TObject> object =
        CurrentSessionObjectFactory()->NewByShape(creator, typeOptions);
    // Parts that implement IConvertTypeAware are also handed the options after creation; other
    // parts depend on the kind only through the factory's choice of class.
    if (auto* aware = dynamic_cast<IConvertTypeAware*>(object.get()))
        aware->SetConvertTypeOptions(typeOptions);
    return TRttiUtil::CastOwned<TPartUIPackage>(std::move(object), "TPartUIPackage");
}

}  // namespace

std::unique_ptr<TConvertUIPackage> TConvertUIPackage::Create(
    const TConvertTypeOptions& typeOptions) {
    // The factory picks the class for the kind, so this may be the batch subclass. CreateParts
    // runs after construction because it is virtual, and only then does the subclass override take
    // effect.
    auto package = TRttiUtil::CastOwned<TConvertUIPackage>(
        CurrentSessionObjectFactory()->NewByShape("NewConvertUIPackage", typeOptions),
        "TConvertUIPackage");
    package->CreateParts(typeOptions);
    return package;
}

void TConvertUIPackage::CreateParts(const TConvertTypeOptions& typeOptions) {
    // Only the address is kept, so the caller's type options must outlive the package.
    typeOptions_ = &typeOptions;
    sourceArea_ = NewPart("NewSourceAreaUIPackage", typeOptions);
    destArea_ = NewPart("NewDestAreaUIPackage", typeOptions);
    itemMap_ = NewPart("NewItemMapUIPackage", typeOptions);
    fieldMap_ = NewPart("NewFieldMapUIPackage", typeOptions);
    preview_ = NewPart("NewPreviewUIPackage", typeOptions);
    // The rows-select and misc parts are the same classes for every kind, so they are built here
    // rather than by the factory.
    rowsSelect_ = std::make_unique<TConvertRowsSelectUIPackage>();
    execute_ = NewPart("NewExecuteUIPackage", typeOptions);
    misc_ = std::make_unique<TConvertMiscUIPackage>();
}

void TConvertUIPackage::BindControls(QWidget* form) {
    // The binding order differs from the creation order: misc is bound before execute. The
    // static_casts give the brace list a single element type.
    for (TPartUIPackage* part :
         {sourceArea_.get(), destArea_.get(), itemMap_.get(), fieldMap_.get(), preview_.get(),
          static_cast<TPartUIPackage*>(rowsSelect_.get()),
          static_cast<TPartUIPackage*>(misc_.get()), execute_.get()})
        part->BindControls(form);
}

void TBatchConvertUIPackage::CreateParts(const TConvertTypeOptions& typeOptions) {
    TConvertUIPackage::CreateParts(typeOptions);
    // Runs after the base call, so both the item map and the execute part already exist.
    ShareItemMapColumns(ItemMap(), Execute());
}

void ShareItemMapColumns(TPartUIPackage& itemMap, TPartUIPackage& execute) {
    // The factory may produce other part classes; if either cast fails, nothing is shared.
    auto* map = dynamic_cast<TItemMapUIPackage*>(&itemMap);
    auto* run = dynamic_cast<TNItemConvertExecuteUIPackage*>(&execute);
    // The grid keeps a raw pointer to the map's configuration, which stays valid only while the
    // item map part is alive.
    if (map && run) run->GridBatchOutput().ColumnConfig = &map->ColumnConfig();
}

}  // namespace quarlen
