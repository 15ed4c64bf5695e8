/*
 * Lists malformed BSON inputs, each paired with the exact error text a reader must raise, and
 * loads the crafted corrupt files kept beside the tests. MalformedCases builds each input by hand
 * with the bson_bytes helpers, and the offset in each message counts from the start of the
 * document being read. CorruptFixtures reads the folder's expected.txt, in which each line holds a
 * file name, a tab and the message. It pairs each message with that file's bytes, read through
 * ReadFileBytes.
 */
#include "support/bson_malformed.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/bson_bytes.h"
#include "support/test_env.h"

namespace quarlen::test {

std::vector<Malformed> MalformedCases() {
    // a1 is one whole int32 element named "a" holding 1, which is 7 bytes: the type, "a", its NUL
    // and four payload bytes. With a length field and a terminator it makes a 12-byte document, so
    // declaring 8 or 100 puts the length on the wrong side of the real size. Le32(11)+a1 ends
    // exactly at the declared length, but the byte there is payload rather than the NUL
    // terminator.
    std::string a1 = Elem(0x10, "a", Le32(1));
    // The first element always sits at offset 4, just after the length field. For "unknown type
    // 0C", 4 plus a1's 7 bytes gives 0x0B. For "array key skips", the inner array starts at 7 and
    // its first element at 11, and that element is 7 bytes, so key "2" is met at 18, which is
    // 0x12. The cases flagged true expect "Not Implemented" rather than a format error.
    return {
        {"empty input", "", "Unexpected end of stream"},
        {"short length field", std::string("\x05\0", 2), "Unexpected end of stream"},
        {"declared larger than data", Le32(100) + a1 + std::string(1, '\0'),
         "Less BSON data than declared"},
        {"declared smaller than data", Le32(8) + a1 + std::string(1, '\0'),
         "More BSON data than declared"},
        {"declared 4", Le32(4) + std::string(1, '\0'), "More BSON data than declared"},
        {"negative length", Le32(-1) + std::string(1, '\0'), "More BSON data than declared"},
        {"no terminator at declared end", Le32(11) + a1, "More BSON data than declared"},
        {"truncated element", Le32(13) + Elem(0x10, "a", std::string(2, '\1')),
         "Unexpected end of stream"},
        {"truncated key",
         Le32(13) + std::string("\x10"
                                "abc",
                                4),
         "Unexpected end of stream"},
        {"unknown type 06", Doc(Elem(0x06, "a")),
         "Unknown BSON element type 06 at offset 00000004"},
        {"unknown type 0C", Doc(a1 + Elem(0x0C, "b", std::string(16, 'x'))),
         "Unknown BSON element type 0C at offset 0000000B"},
        {"type past decimal128", Doc(Elem(0x14, "a", std::string(16, '\0'))),
         "Unknown BSON element type 14 at offset 00000004"},
        {"truncated decimal128", Doc(Elem(0x13, "a", std::string(8, '\0'))),
         "More BSON data than declared"},
        {"truncated decimal128 within its document's length",
         Le32(1000) + Elem(0x03, "e", Le32(18) + Elem(0x13, "d", std::string(6, '\0'))),
         "Unexpected end of stream"},
        {"max key", Doc(Elem(0x7F, "a")), "Unknown BSON element type 7F at offset 00000004"},
        {"min key", Doc(Elem(0xFF, "a")), "Unknown BSON element type FF at offset 00000004"},
        {"string unterminated", Doc(Elem(0x02, "s", Le32(2) + "xy")),
         "BSON string incorrectly terminated at offset 00000004"},
        {"string length zero", Doc(Elem(0x02, "s", Le32(0) + std::string(1, '\0'))),
         "Invalid BSON string length (0) at offset 00000004"},
        {"string length negative", Doc(Elem(0x02, "s", Le32(-5) + std::string(1, '\0'))),
         "Invalid BSON string length (-5) at offset 00000004"},
        {"string past the document", Doc(Elem(0x02, "s", Le32(1000) + std::string(1, '\0'))),
         "More BSON data than declared"},
        {"string past the data", Le32(1000) + Elem(0x02, "s", Le32(900) + "abc"),
         "Unexpected end of stream"},
        {"binary subtype 7", Doc(Elem(0x05, "b", Le32(1) + "\x07x")),
         "Unknown BSON binary type 07 at offset 00000004"},
        {"binary subtype 80", Doc(Elem(0x05, "b", Le32(1) + "\x80x")),
         "Unknown BSON binary type 80 at offset 00000004"},
        {"binary subtype 1", Doc(Elem(0x05, "b", Le32(1) + "\x01x")), "Not Implemented", true},
        {"binary subtype 5", Doc(Elem(0x05, "b", Le32(16) + "\x05" + std::string(16, 'x'))),
         "Not Implemented", true},
        {"code with scope", Doc(Elem(0x0F, "c", Le32(14) + Str("x") + Doc(""))), "Not Implemented",
         true},
        {"uuid of 15 bytes", Doc(Elem(0x05, "u", Le32(15) + "\x04" + std::string(15, 'x'))),
         "Unexpected UUID length (15) at offset 00000004"},
        {"binary length negative", Doc(Elem(0x05, "b", Le32(-1) + std::string(1, '\0'))),
         "Invalid BSON binary length (-1) at offset 00000004"},
        {"binary past the data",
         Le32(1000) + Elem(0x05, "b", Le32(500) + std::string(1, '\0') + "abc"),
         "Unexpected end of stream"},
        {"array key skips",
         Doc(Elem(0x04, "a", Doc(Elem(0x10, "0", Le32(1)) + Elem(0x10, "2", Le32(2))))),
         "Unexpected BSON array index key: \"2\"<>\"1\" at offset 00000012"},
        {"array key not a number", Doc(Elem(0x04, "a", Doc(Elem(0x10, "x", Le32(1))))),
         "Unexpected BSON array index key: \"x\"<>\"0\" at offset 0000000B"},
        {"array longer than declared",
         Doc(Elem(0x04, "a", Le32(5) + Elem(0x10, "0", Le32(1)) + std::string(1, '\0'))),
         "More BSON array data than declared at offset 0000000B"},
        {"array shorter than declared",
         Doc(Elem(0x04, "a", Le32(20) + std::string(1, '\0')) + std::string(15, '\0')),
         "Less BSON array data than declared at offset 00000004"},
        {"embedded longer than its parent",
         Le32(14) + Elem(0x03, "e", Le32(100) + a1 + std::string(1, '\0')),
         "More BSON data than declared"},
        {"embedded declared larger than its data",
         Doc(Elem(0x03, "e", Le32(30) + a1 + std::string(1, '\0')) + std::string(20, '\x01')),
         "Less BSON data than declared"},
        {"embedded error offset is its own", Doc(a1 + Elem(0x03, "e", Doc(Elem(0x06, "x")))),
         "Unknown BSON element type 06 at offset 00000004"},
    };
}

std::vector<CorruptBSON> CorruptFixtures() {
    const std::filesystem::path folder =
        std::filesystem::path(QUARLEN_SOURCE_DIR) / "tests/mongo/bson_corrupt";
    std::ifstream index(folder / "expected.txt");
    // A missing index throws rather than returning an empty list, so tests that loop over the
    // fixtures cannot pass with nothing to check.
    if (!index) throw std::runtime_error("missing " + (folder / "expected.txt").string());
    std::vector<CorruptBSON> fixtures;
    std::string line;
    while (std::getline(index, line)) {
        // Blank lines and lines starting with '#' are skipped, so the index can carry notes.
        if (line.empty() || line[0] == '#') continue;
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) throw std::runtime_error("no tab in: " + line);
        std::string file = line.substr(0, tab);
        // Only the first tab splits the line, so the message may itself contain tabs.
        fixtures.push_back({file, ReadFileBytes(folder / file), line.substr(tab + 1)});
    }
    return fixtures;
}

}  // namespace quarlen::test
