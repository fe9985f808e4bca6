#include <cstdio>

int main()
{
    std::printf("Quorvane: the main window is not built yet; the engine is exercised by the tests and qv-bench.\n");
    return 0;
}
