// Build step: prints the man page quarlen.1, written from the --help text.
#include <iostream>

#include "app/cmd_line_params.h"

int main() {
    std::cout << quarlen::ManPageText();
    return 0;
}
