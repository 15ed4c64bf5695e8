#include <iostream>

int main(int argc, char** argv) {
    (void)argv;
    if (argc <= 1) {
        std::cerr << "quarlen: the graphical interface is not built yet; "
                     "run a session with: quarlen session=FILE logfile=FILE\n";
        return 1;
    }
    return 0;
}
