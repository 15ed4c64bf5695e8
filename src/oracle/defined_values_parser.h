// The substitution variables of the SQL window's scripts. A line
// "DEFINE name=value" (blanks around "=" allowed, several name=value words
// per line, double quotes group a value with blanks) defines values that
// replace "&&name" in the text. The DEFINE lines themselves are directives
// of the window, not SQL: they are taken out of the text that is run.
// Whatever "&name" or "&&name" is still left afterwards is a macro whose
// value the user is asked for.
#pragma once

#include <string>
#include <vector>

#include "data/table_struct.h"

namespace quarlen {

class TDefinedValuesParser {
public:
    // Reads the DEFINE lines of the text into the defined values (the ones
    // of earlier texts are forgotten).
    void SetText(const std::string& text);
    // name=value in the order defined; a later definition of a name wins.
    const TNameValueList& DefinedValues() const { return values_; }
    // The text without its DEFINE lines, each "&&" + defined name (names
    // compared without regard to case) replaced by its value.
    std::string Substituted() const;

    // The names of the macros in the text ("&name" or "&&name" outside
    // comments), each once, in order of appearance.
    static std::vector<std::string> MacroNames(const std::string& text);
    // The text with every macro of that name replaced by the value.
    static std::string ReplaceMacro(const std::string& text, const std::string& name,
                                    const std::string& value);
    // The words of a line as a command line splits them: blanks separate,
    // double quotes group and are dropped.
    static std::vector<std::string> SplitWords(const std::string& line);

private:
    std::vector<std::string> lines_;
    TNameValueList values_;
};

}  // namespace quarlen
