#pragma once
// Reads a field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when absent.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

inline double kbFromStatus(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field));
    return 0;
}
