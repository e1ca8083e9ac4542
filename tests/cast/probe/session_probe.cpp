#include <QStringList>
#include <cstdio>

int runSessionProbe(const QStringList &)
{
    std::fputs("{\"event\":\"error\",\"stage\":\"connect\",\"message\":\"session probe not built\"}\n", stdout);
    std::fflush(stdout);
    return 2;
}
