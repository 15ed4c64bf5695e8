#include "session/task_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "base/log.h"
#include "platform/user_store.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

// The recent list is a convenience: a per-user store that cannot be written
// (a read-only home of a scheduled run) must not stop a session from being
// saved or loaded. The list is read from other working folders (the start
// dialog, a later run), so it keeps absolute paths.
void AddToRecent(TMruList& list, const std::string& file) {
    try {
        list.Add(fs::absolute(file).lexically_normal().string());
    } catch (const std::exception& e) {
        TLog::GetLogger().Error("Cannot update the recent session list: " + std::string(e.what()));
    }
}

// An empty file of the temporary folder with the given extension, removed
// with the object.
class TScratchFile {
public:
    explicit TScratchFile(const std::string& extension)
        : name_((fs::temp_directory_path() / "quarlen-compare-XXXXXX").string() + extension) {
        int fd = ::mkstemps(name_.data(), static_cast<int>(extension.size()));
        if (fd < 0)
            throw std::runtime_error("Cannot create a scratch file: " +
                                     std::string(std::strerror(errno)));
        ::close(fd);
    }
    ~TScratchFile() {
        std::error_code ignored;
        fs::remove(name_, ignored);
    }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

}  // namespace

TMruList::TMruList(std::string subKey) { SetSubKey(std::move(subKey)); }

void TMruList::SetSubKey(std::string subKey) {
    subKey_ = std::move(subKey);
    keyPath_ = "Software\\Corvane\\Quarlen\\" + subKey_;
}

std::vector<std::string> TMruList::Items() const {
    std::vector<std::string> items;
    if (subKey_.empty()) return items;
    TUserStore store = TUserStore::Current();
    for (size_t i = 0; i < kMaxItems; ++i)
        if (auto file = store.ReadString(keyPath_, std::to_string(i))) items.push_back(*file);
    return items;
}

void TMruList::Add(const std::string& file) {
    if (subKey_.empty() || file.empty()) return;
    std::vector<std::string> items{file};
    for (const auto& item : Items())
        if (item != file && items.size() < kMaxItems) items.push_back(item);
    Store(items);
}

void TMruList::Remove(const std::string& file) {
    if (subKey_.empty()) return;
    std::vector<std::string> items;
    for (const auto& item : Items())
        if (item != file) items.push_back(item);
    Store(items);
}

void TMruList::Store(const std::vector<std::string>& items) {
    TUserStore store = TUserStore::Current();
    store.DeleteKey(keyPath_);
    for (size_t i = 0; i < items.size(); ++i)
        store.WriteString(keyPath_, std::to_string(i), items[i]);
}

void TTaskSession::SaveToFile(const std::string& file) {
    FileName = file;
    std::error_code ec;
    if (fs::exists(file, ec))
        fs::copy_file(file, file + ".bak", fs::copy_options::overwrite_existing);
    AddToRecent(MruList, FileName);
}

void TTaskSession::LoadFromFile(const std::string& file) {
    FileName = file;
    AddToRecent(MruList, FileName);
}

void TTaskSession::SetFileSetting(const TSessionFileSetting& setting) {
    MruList.SetSubKey(setting.RegistrySubKey);
    FileFilter = setting.FileFilter;
    DefaultExt = setting.DefaultExt;
    SectionName = setting.SectionName;
}

// The session is compared in the form its file keeps: written to a scratch
// file and loaded back. What the pages fill in but the file does not keep
// (the default null-if texts of the field map, for one) would otherwise make
// a session count as changed right after it was saved.
bool TTaskSession::IsChanged() const {
    if (FileName.empty()) return true;
    TScratchFile current(fs::path(FileName).extension().string());
    // Writing does not change the session; the interface is not const for
    // the models' writers.
    const_cast<TTaskSession*>(this)->WriteToFile(current.Name());
    return !LoadedCopy(current.Name())->SameAs(*LoadedCopy(FileName));
}

std::unique_ptr<TTaskSession> TTaskSession::LoadedCopy(const std::string& file) const {
    std::unique_ptr<TTaskSession> copy = NewSession();
    copy->MruList.SetSubKey({});  // a comparison is no use of the file
    copy->LoadFromFile(file);
    return copy;
}

std::string TTaskSession::GetCaption() const {
    return FileName.empty() ? GetDefaultCaption() : FileName;
}

}  // namespace quarlen
