// libFuzzer target: session files. The input is the file; every section and
// key is read (also as "," and "|" lists), and its "TargetDB" section is
// loaded as MongoDB logon settings, saved to a new file and read back, twice.
// Beyond "no crash": after the first save what is read stays what was
// written (no key is lost or changed by another save), and a password
// never stays in the connection string.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dest/mongo_logon_option.h"
#include "mongo/mongo_uri.h"
#include "platform/ini_file.h"

using namespace quarlen;

namespace {

std::filesystem::path ScratchFolder() {
    char folder[] = "/tmp/quarlen-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    return folder;
}

// Every read opens and parses the file again, so only the first keys are
// read one by one: more would only slow the run.
void ReadEverything(const TIniFile& ini) {
    int reads = 0;
    for (const std::string& section : ini.ReadSections())
        for (const std::string& key : ini.ReadSectionKeys(section)) {
            if (++reads > 16) return;
            SplitBarList(ini.ReadString(section, key, ""));
            ini.ReadCommaList(section, key);
            ini.ReadInteger(section, key, 0);
        }
}

bool Same(const TMongoLogonOption& a, const TMongoLogonOption& b) {
    return a.Host == b.Host && a.Port == b.Port && a.Database == b.Database &&
           a.Username == b.Username && a.Uri == b.Uri && a.BatchSize == b.BatchSize &&
           a.Tls == b.Tls && a.TlsCAFile == b.TlsCAFile;
}

// Saves the option to a new file and loads it into `read`.
void SaveAndLoad(TMongoLogonOption& option, const std::filesystem::path& file,
                 TMongoLogonOption& read) {
    std::filesystem::remove(file);
    option.SaveToIni(file.string(), "TargetDB");
    read.LoadFromIni(file.string(), "TargetDB");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = ScratchFolder();
    const std::filesystem::path input = folder / "input.uld";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ReadEverything(TIniFile(input));

    TMongoLogonOption loaded, once, twice;
    try {
        loaded.LoadFromIni(input.string(), "TargetDB");
        SaveAndLoad(loaded, folder / "once.uld", once);
        SaveAndLoad(once, folder / "twice.uld", twice);
    } catch (const std::exception&) {
        return 0;  // refused settings (a batch size below 1, a broken password)
    }
    if (!Same(once, twice)) std::abort();
    for (const TMongoLogonOption* option : {&loaded, &once, &twice}) {
        std::optional<std::string> password;
        UriWithoutPassword(option->Uri, &password);
        if (password) std::abort();
    }
    return 0;
}
