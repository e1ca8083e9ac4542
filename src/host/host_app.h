#pragma once

namespace HostApp {
int run(int argc, char *argv[]);
}
