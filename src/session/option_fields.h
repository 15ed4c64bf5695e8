// The keys an option model keeps in a section of an INI file, listed once:
// each row names the key, how it is read into the model (with the value a
// missing key gives), the text it is written as (or that it is left out),
// and how two models compare on it. Loading, saving, comparing and
// describing all walk the same rows in order, so keys are written in row
// order and a new key is one new row.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini_file.h"

namespace quarlen {

// One key of one section, as a row's reader sees it.
struct TIniKey {
    const TIniFile& Ini;
    const std::string& Section;
    const std::string& Name;

    std::string Text(const std::string& missing = {}) const {
        return Ini.ReadString(Section, Name, missing);
    }
    int Integer(int missing) const { return Ini.ReadInteger(Section, Name, missing); }
    bool Bool(bool missing) const { return Ini.ReadBool(Section, Name, missing); }
    bool Exists() const { return Ini.ValueExists(Section, Name); }
    // How an error about the value names it: Key in section "Section".
    std::string Where() const { return Name + " in section \"" + Section + "\""; }
};

template <class Owner>
struct TOptionField {
    using Reader = std::function<void(Owner&, const TIniKey&)>;
    using Writer = std::function<std::optional<std::string>(const Owner&)>;
    using Comparer = std::function<bool(const Owner&, const Owner&)>;
    using PartReader = std::function<void(Owner&, const TIniFile&, const std::string& section)>;
    using PartWriter = std::function<void(const Owner&, TIniFile&, const std::string& section)>;

    TOptionField(std::string key, Reader load, Writer save, Comparer same)
        : Key(std::move(key)),
          Load(std::move(load)),
          Save(std::move(save)),
          Same(std::move(same)) {}

    // A part with keys of its own (another model), read and written at this
    // place of the row order; it is neither compared nor described.
    static TOptionField Part(PartReader load, PartWriter save) {
        TOptionField field({}, nullptr, nullptr, nullptr);
        field.LoadPart = std::move(load);
        field.SavePart = std::move(save);
        return field;
    }

    std::string Key;
    Reader Load;     // null: the key is written, never read back
    Writer Save;     // null, or no text: the key is not written
    Comparer Same;   // null: the key does not take part in comparing
    PartReader LoadPart;
    PartWriter SavePart;
    bool RemoveUnwritten = false;

    // The key is written only when isSet says so, so that files which never
    // used it stay as they were.
    TOptionField WrittenWhen(std::function<bool(const Owner&)> isSet) const {
        TOptionField field = *this;
        field.Save = [save = Save, isSet](const Owner& owner) -> std::optional<std::string> {
            return isSet(owner) ? save(owner) : std::nullopt;
        };
        return field;
    }

    // Like WrittenWhen, and a key the file holds from before is removed
    // while isSet says no, so that going back to the default saves the file
    // as it was before the key was ever set.
    TOptionField RemovedUnless(std::function<bool(const Owner&)> isSet) const {
        TOptionField field = WrittenWhen(std::move(isSet));
        field.RemoveUnwritten = true;
        return field;
    }

    // A file without the key is read from oldKey, the name older files used.
    TOptionField AlsoReadFrom(std::string oldKey) const {
        TOptionField field = *this;
        field.Load = [load = Load, oldKey](Owner& owner, const TIniKey& key) {
            load(owner, key.Exists() ? key : TIniKey{key.Ini, key.Section, oldKey});
        };
        return field;
    }

    TOptionField NotCompared() const {
        TOptionField field = *this;
        field.Same = nullptr;
        return field;
    }
};

template <class Owner>
class TOptionFields {
public:
    TOptionFields(std::initializer_list<TOptionField<Owner>> fields) : fields_(fields) {}

    void Load(Owner& owner, const TIniFile& ini, const std::string& section) const {
        for (const auto& field : fields_) {
            if (field.Load) field.Load(owner, TIniKey{ini, section, field.Key});
            if (field.LoadPart) field.LoadPart(owner, ini, section);
        }
    }

    void Save(const Owner& owner, TIniFile& ini, const std::string& section) const {
        for (const auto& field : fields_) {
            if (auto text = field.Save ? field.Save(owner) : std::nullopt)
                ini.WriteString(section, field.Key, *text);
            else if (field.RemoveUnwritten)
                ini.DeleteKey(section, field.Key);
            if (field.SavePart) field.SavePart(owner, ini, section);
        }
    }

    bool Same(const Owner& one, const Owner& other) const {
        for (const auto& field : fields_)
            if (field.Same && !field.Same(one, other)) return false;
        return true;
    }

    // "Key: text, Key: text" of the keys that would be written.
    std::string Describe(const Owner& owner) const {
        std::string text;
        for (const auto& field : fields_) {
            auto value = field.Save ? field.Save(owner) : std::nullopt;
            if (!value) continue;
            if (!text.empty()) text += ", ";
            text += field.Key + ": " + *value;
        }
        return text;
    }

private:
    std::vector<TOptionField<Owner>> fields_;
};

// Rows of the common kinds: a member read with ReadString / ReadInteger /
// ReadBool (the given value when the key is missing), written as its text
// (a bool as "1" or "0") and compared with ==.
template <class Owner, class T>
typename TOptionField<Owner>::Comparer EqualMember(T Owner::*member) {
    return [member](const Owner& one, const Owner& other) {
        return one.*member == other.*member;
    };
}

template <class Owner>
TOptionField<Owner> TextField(std::string key, std::string Owner::*member,
                              std::string missing = {}) {
    return {std::move(key),
            [member, missing](Owner& owner, const TIniKey& key) {
                owner.*member = key.Text(missing);
            },
            [member](const Owner& owner) -> std::optional<std::string> { return owner.*member; },
            EqualMember(member)};
}

template <class Owner>
TOptionField<Owner> IntField(std::string key, int Owner::*member, int missing = 0) {
    return {std::move(key),
            [member, missing](Owner& owner, const TIniKey& key) {
                owner.*member = key.Integer(missing);
            },
            [member](const Owner& owner) -> std::optional<std::string> {
                return std::to_string(owner.*member);
            },
            EqualMember(member)};
}

template <class Owner>
TOptionField<Owner> BoolField(std::string key, bool Owner::*member, bool missing = false) {
    return {std::move(key),
            [member, missing](Owner& owner, const TIniKey& key) {
                owner.*member = key.Bool(missing);
            },
            [member](const Owner& owner) -> std::optional<std::string> {
                return owner.*member ? "1" : "0";
            },
            EqualMember(member)};
}

// A key written for other readers (older programs, people) and never read back.
template <class Owner>
TOptionField<Owner> WrittenOnlyField(std::string key,
                                     std::function<std::string(const Owner&)> text) {
    return {std::move(key), nullptr,
            [text](const Owner& owner) -> std::optional<std::string> { return text(owner); },
            nullptr};
}

// A list of texts kept as one "|"-list (JoinBarList / SplitBarList).
template <class Owner>
TOptionField<Owner> BarListField(std::string key, std::vector<std::string> Owner::*member) {
    return {std::move(key),
            [member](Owner& owner, const TIniKey& key) {
                owner.*member = SplitBarList(key.Text());
            },
            [member](const Owner& owner) -> std::optional<std::string> {
                return JoinBarList(owner.*member);
            },
            EqualMember(member)};
}

}  // namespace quarlen
