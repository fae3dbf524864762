// The console host: loads the engine and hands it the command line.
#include <cstdio>

int main(int, char **) {
    std::fprintf(stderr, "kelb: the console session is not built yet\n");
    return 1;
}
