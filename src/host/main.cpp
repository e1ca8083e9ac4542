// The Runner program: creates the application and the main window, registers the
// platform services and starts the app library.
#include "host/host_app.h"

int main(int argc, char *argv[])
{
    return HostApp::run(argc, argv);
}
