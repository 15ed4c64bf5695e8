#include "session/misc_options.h"

#include <algorithm>

#include "session/option_fields.h"

namespace quarlen {

namespace {

const TOptionFields<TConvertMiscOptions>& MiscFields() {
    using T = TConvertMiscOptions;
    static const TOptionFields<T> fields{
        IntField("ErrorsToAllow", &T::ErrorsToAllow, T::kDefaultErrorsToAllow),
        TextField("LogFile", &T::LogFile),
        TOptionField<T>("Parallel",
                        [](T& options, const TIniKey& key) {
                            options.Parallel = std::clamp(key.Integer(1), 1, T::kMaxParallel);
                        },
                        [](const T& options) -> std::optional<std::string> {
                            return std::to_string(options.Parallel);
                        },
                        EqualMember(&T::Parallel))
            .RemovedUnless([](const T& options) { return options.Parallel != 1; }),
    };
    return fields;
}

}  // namespace

void TConvertMiscOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    MiscFields().Save(*this, ini, section);
}

void TConvertMiscOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    MiscFields().Load(*this, ini, section);
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TConvertMiscOptions*>(&other);
    return o && MiscFields().Same(*this, *o);
}

}  // namespace quarlen
