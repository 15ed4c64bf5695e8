// Program entry: start-ups, the one application object, its run, the end.
#include <iostream>

#include "app/application.h"
#include "app/cmd_line_params.h"
#include "base/log.h"
#include "platform/folders.h"
#include "ui/gui_application.h"
#include "ui/main/desktop_hooks.h"
#include "ui/main/main_form.h"

int main(int argc, char** argv) {
    using namespace quarlen;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The copy is all the program reads: ps must not show a password.
    WipePasswordArguments(argc, argv);
    try {
        RequireHomeFolder();
    } catch (const std::exception& e) {
        std::cerr << "quarlen: " << e.what() << "\n";
        return 2;
    }
    RunUnitStartups();
    int code = 1;
    try {
        TQuarlen& app = TQuarlen::GetInstance();
        app.SetArguments(std::move(arguments));
        SetGUIRunner([](TApp& desktop) {
            InstallDesktopHooks();
            return RunDesktop(desktop, [](TApp& product) {
                return ShowMainForm(dynamic_cast<TRARiRezez&>(product));
            });
        });
        code = app.Run();
    } catch (const EAbort&) {
        // Start-up failed (already logged): nothing asked for could be done.
        code = 2;
    } catch (const std::exception& e) {
        std::cerr << "quarlen: " << e.what() << "\n";
        code = 2;
    }
    TQuarlen::Shutdown();
    TDebugHelper::Uninstall();
    return code;
}
