// Sessions as files: the file settings of a session kind, the list of
// recently used session files, and the save/load/compare protocol every
// session follows.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quarlen {

struct TSessionFileSetting {
    std::string RegistrySubKey;  // "TableToCollectionSessions"
    std::string FileFilter;      // "Table To Collection Session(*.uld)|*.uld"
    std::string DefaultExt;      // "uld"
    std::string SectionName;     // "Convert"
};

// Most-recently-used session files, newest first, kept in the user store
// under "Software\Corvane\Quarlen\" + sub-key as values "0", "1", ...
class TMruList {
public:
    static constexpr size_t kMaxItems = 10;
    explicit TMruList(std::string subKey = {});
    void SetSubKey(std::string subKey);
    const std::string& KeyPath() const { return keyPath_; }
    std::vector<std::string> Items() const;
    // Puts the file at the head, removing an older entry of the same name.
    void Add(const std::string& file);
    void Remove(const std::string& file);

private:
    void Store(const std::vector<std::string>& items);
    std::string subKey_;
    std::string keyPath_;
};

class TTaskSession {
public:
    virtual ~TTaskSession() = default;

    TMruList MruList;
    std::string FileFilter, DefaultExt, SectionName;
    std::string FileName;

    // Keeps a ".bak" copy of an existing file, records the file as recent,
    // then writes the session into it.
    virtual void SaveToFile(const std::string& file);
    virtual void LoadFromFile(const std::string& file);
    virtual bool SameAs(const TTaskSession& other) const = 0;
    virtual void WriteToFile(const std::string& file) = 0;
    virtual bool IsBlank() const = 0;
    virtual std::unique_ptr<TTaskSession> NewSession() const = 0;
    virtual std::string GetDefaultCaption() const = 0;

    void SetFileSetting(const TSessionFileSetting& setting);
    // True for a never-saved session, else compares what its file would hold
    // now with a fresh load of the file.
    bool IsChanged() const;
    std::string GetCaption() const;

private:
    // A new session of the same kind loaded from the file, without touching
    // the recent list.
    std::unique_ptr<TTaskSession> LoadedCopy(const std::string& file) const;
};

}  // namespace quarlen
