#include "session/set_options.h"

#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace quarlen {

TSourceSetOptions::TSourceSetOptions(std::unique_ptr<TSourceOptions> sourceOptions)
    : sourceOptions_(std::move(sourceOptions)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

void T1ItemSourceSetOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    sourceOptions_->SaveToIni(ini, section);
}

void T1ItemSourceSetOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    sourceOptions_->LoadFromIni(ini, section);
}

bool T1ItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const T1ItemSourceSetOptions*>(&other);
    return o && sourceOptions_->SameAs(*o->sourceOptions_);
}

void T1ItemSourceSetOptions::Refresh() { sourceOptions_->Refresh(); }

std::string T1ItemSourceSetOptions::GetDescription() const {
    return TDataConvertModel::GetDescription() + "\r\n" + sourceOptions_->GetDescription();
}

std::string T1ItemSourceSetOptions::GetSetTitle() const {
    return sourceOptions_->GetSourceDescription();
}

TNItemSourceSetOptions::TNItemSourceSetOptions(std::unique_ptr<TSourceSetChoiceOptions> choice,
                                               std::unique_ptr<TSourceOptions> sourceOptions,
                                               std::string setType)
    : TSourceSetOptions(std::move(sourceOptions)),
      choice_(std::move(choice)),
      setType_(std::move(setType)) {
    sourceOptions_->SetType = setType_;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

// The choice and the source options both write the schema keys; the
// choice's are written again last, so the file holds the set's schema even
// when the source options were never pointed at it (no table chosen, or
// their keys not loaded). A key keeps its first position, so the layout
// stays as it was.
void TNItemSourceSetOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    choice_->SaveToIni(ini, section);
    sourceOptions_->SaveToIni(ini, section);
    choice_->SaveToIni(ini, section);
}

void TNItemSourceSetOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    choice_->LoadFromIni(ini, section);
    // A tables-to-collections file carries source-option keys only when the
    // user mapped columns; without them every table converts all its columns.
    bool readSourceKeys = setType_ != "SetTypeNToN";
    if (!readSourceKeys) {
        try {
            readSourceKeys = FileTextToUtf8(ReadTextFile(ini.FileName())).find("MapColumns=") !=
                             std::string::npos;
        } catch (const std::exception&) {
            readSourceKeys = false;
        }
    }
    if (readSourceKeys) sourceOptions_->LoadFromIni(ini, section);
    // Loading ends on the first chosen table, as choosing it in the wizard does.
    // Without a chosen table there is nothing to read a sample of.
    // The choice applies the table with its schema: source options whose
    // keys were not read still hold the schema they were created with.
    if (choice_->GetItemCount() > 0) {
        choice_->ApplyItem(*sourceOptions_, 0);
        sourceOptions_->Refresh();
    }
}

bool TNItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TNItemSourceSetOptions*>(&other);
    return o && choice_->SameAs(*o->choice_) && sourceOptions_->SameAs(*o->sourceOptions_);
}

void TNItemSourceSetOptions::Refresh() { choice_->Refresh(); }

std::string TNItemSourceSetOptions::GetDescription() const {
    return TDataConvertModel::GetDescription() + "\r\n" + choice_->GetDescription();
}

int TNItemSourceSetOptions::GetItemCount() const { return choice_->GetItemCount(); }

void TNItemSourceSetOptions::SelectItem(int index) {
    choice_->ApplyItem(*sourceOptions_, index);
    if (setType_ == "SetTypeNToN" && !sourceOptions_->MapColumns) sourceOptions_->ClearSelection();
    sourceOptions_->Refresh();
}

std::string TNItemSourceSetOptions::GetSetTitle() const { return choice_->GetSetName(); }

std::string TDestSetContainOptions::MakeItemName(const std::string& name) const {
    std::string result = name;
    for (char& c : result)
        if (c == '\\' || c == '/') c = '_';
    return result;
}

TDestSetOptions::TDestSetOptions(std::string destType, std::unique_ptr<TDestOptions> destOptions)
    : destType_(std::move(destType)), destOptions_(std::move(destOptions)) {}

TDestSetOptions::~TDestSetOptions() = default;

void T1ItemDestSetOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    destOptions_->SaveToIni(ini, section);
}

void T1ItemDestSetOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    destOptions_->LoadFromIni(ini, section);
    destOptions_->Refresh();
}

bool T1ItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const T1ItemDestSetOptions*>(&other);
    return o && destOptions_->SameAs(*o->destOptions_);
}

std::string T1ItemDestSetOptions::GetDescription() const {
    return TDataConvertModel::GetDescription() + "\r\n" + destOptions_->GetDescription();
}

std::string T1ItemDestSetOptions::GetDestText() const { return destOptions_->GetItemDescription(); }

TNItemDestSetOptions::TNItemDestSetOptions(std::string destType,
                                           std::unique_ptr<TDestOptions> destOptions,
                                           std::unique_ptr<TDestSetContainOptions> container)
    : TDestSetOptions(std::move(destType), std::move(destOptions)),
      container_(std::move(container)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    container_->SaveToIni(ini, section);
}

void TNItemDestSetOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    container_->LoadFromIni(ini, section);
}

bool TNItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TNItemDestSetOptions*>(&other);
    return o && container_->SameAs(*o->container_);
}

void TNItemDestSetOptions::Refresh() { container_->Refresh(); }

std::string TNItemDestSetOptions::GetDescription() const {
    return TDataConvertModel::GetDescription() + "\r\n" + container_->GetDescription();
}

void TNItemDestSetOptions::SetCurrentItem(const TReferableItems& items) {
    container_->SetCurrentItem(*destOptions_, items);
    destOptions_->Refresh();
}

std::string TNItemDestSetOptions::GetDestText() const { return container_->GetContainerName(); }

}  // namespace quarlen
