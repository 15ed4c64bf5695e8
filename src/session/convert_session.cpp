/*
 * Implements the conversion session. The constructor builds seven option models, three of them
 * through the factory for the session's kind, and links the item map to the source and destination
 * sets. It lists the models in models_, which saving, loading, comparing and logging walk in that
 * order. For each item, ConfigOne selects the item and re-points the single convert item at the
 * current options, and AfterConvertOne runs once the item is done.
 */
#include "session/convert_session.h"

#include "base/log.h"
#include "platform/ini_file.h"
#include "session/session_object_factory.h"

namespace quarlen {

TConvertSession::TConvertSession(TConvertSessionObjectFactory& factory,
                                 const TConvertTypeOptions& typeOptions)
    : factory_(factory),
      typeOptions_(std::make_unique<TConvertTypeOptions>(typeOptions)),
      sourceSet_(factory.NewSourceSetOptions(typeOptions)),
      destSet_(factory.NewDestSetOptions(typeOptions)),
      itemMap_(factory.NewItemMapOptions(typeOptions)),
      rowsSelect_(std::make_unique<TConvertRowsSelectOptions>()),
      misc_(std::make_unique<TConvertMiscOptions>()),
      embed_(std::make_unique<TEmbedOptions>()),
      convertItem_(std::make_unique<TConvertItem>()) {
    itemMap_->SetSourceSet(sourceSet_.get());
    itemMap_->SetDestSet(destSet_.get());
    // Raw pointers into the unique_ptrs above. SameAs pairs two sessions' models by position, so
    // this order must not differ between sessions.
    models_ = {typeOptions_.get(), sourceSet_.get(),  destSet_.get(), itemMap_.get(),
               rowsSelect_.get(),  misc_.get(),       embed_.get()};
    SetFileSetting(factory.GetFileSetting(typeOptions.ConvertType));
}

TConvertSession::~TConvertSession() = default;

std::string TConvertSession::EffectiveSection() {
    // A blank name is stored back into SectionName, so every later save and load uses the same
    // "Convert" section.
    if (SectionName.empty()) SectionName = "Convert";
    return SectionName;
}

void TConvertSession::SaveToFile(const std::string& file) {
    // The base session writes its part first; WriteToFile then adds the models' keys to the same
    // file.
    TTaskSession::SaveToFile(file);
    WriteToFile(file);
}

void TConvertSession::WriteToFile(const std::string& file) {
    // Keys are written into the existing file, so sections the models do not
    // own (the logon sections) survive.
    TIniFile ini(file);
    std::string section = EffectiveSection();
    for (TDataConvertModel* model : models_) model->SaveToIni(ini, section);
}

void TConvertSession::LoadFromFile(const std::string& file) {
    TTaskSession::LoadFromFile(file);
    TIniFile ini(std::filesystem::absolute(file));
    std::string section = EffectiveSection();
    for (TDataConvertModel* model : models_) {
        model->LoadFromIni(ini, section);
        // Each model refreshes right after its own load, so its Refresh sees the models after it
        // still holding their earlier values.
        model->Refresh();
    }
    // A file that names no convert type gets one from its extension, through the factory.
    if (typeOptions_->ConvertType.empty())
        typeOptions_->ConvertType =
            factory_.GetKindByExtension(std::filesystem::path(file).extension().string());
}

bool TConvertSession::SameAs(const TTaskSession& other) const {
    auto* o = dynamic_cast<const TConvertSession*>(&other);
    // Another session class or a different model count is never equal; otherwise the first model
    // that differs ends the comparison.
    if (!o || o->models_.size() != models_.size()) return false;
    for (size_t i = 0; i < models_.size(); ++i)
        if (!models_[i]->SameAs(*o->models_[i])) return false;
    return true;
}

bool TConvertSession::IsBlank() const {
    // A session with a file name is never blank, whatever it holds.
    if (!FileName.empty()) return false;
    if (destSet_->GetDestText().empty() || ItemCount() == 0) return true;
    // A one-item session describes its destination ("Collection: ") before
    // the user has named one; without the name there is nothing to keep.
    return dynamic_cast<const T1ItemDestSetOptions*>(destSet_.get()) && GetDestName().empty();
}

std::unique_ptr<TTaskSession> TConvertSession::NewSession() const {
    return factory_.CreateSession(*typeOptions_);
}

std::string TConvertSession::GetDefaultCaption() const {
    return "From : " + sourceSet_->GetSetTitle() + "\r\n" + "To : " + destSet_->GetDestText();
}

int TConvertSession::ItemCount() const { return itemMap_->GetItemCount(); }

void TConvertSession::ConfigOne(int index) {
    // The item is selected before the options pointers are taken, so the source and destination
    // options below are the ones the sets hand out after the selection.
    itemMap_->SelectItem(index);
    TLogger& log = TLog::GetLogger();
    for (TDataConvertModel* model : models_) log.Debug(model->GetDescription());
    TConvertItem& item = *convertItem_;
    // Zero or one item gives false.
    item.MultiItem = ItemCount() > 1;
    item.ConvertTypeOptions = typeOptions_.get();
    item.SourceOptions = &sourceSet_->SourceOptions();
    // The convert item shares the set's source options through a pointer, so this write is seen
    // through both.
    item.SourceOptions->SessionFileName = FileName;
    item.DestOptions = &destSet_->DestOptions();
    item.RowsSelectOptions = rowsSelect_.get();
    item.MiscOptions = misc_.get();
    // Points either into embed_'s Items or at EmbedsOf's static empty list; a change to Items (a
    // load or SetEmbedsOf) can leave it dangling.
    item.Embeds = &embed_->EmbedsOf(item.SourceOptions->EmbedItemName());
}

bool TConvertSession::ShouldConvertItem() const {
    return destSet_->DestOptions().ShouldConvertItem();
}

void TConvertSession::AfterConvertOne(int index) { itemMap_->AfterConvertItem(index); }

std::string TConvertSession::GetSourceName() const {
    return sourceSet_->SourceOptions().GetSourceName();
}

std::string TConvertSession::GetDestName() const { return destSet_->DestOptions().GetDestName(); }

std::string TConvertSession::GetItemDescription() const {
    return sourceSet_->SourceOptions().GetSourceDescription();
}

}  // namespace quarlen
