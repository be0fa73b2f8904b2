#include <cstdio>

#include "Version.h"

int main(int argc, char** argv) {
    std::printf("stilbrook %s\n", stilbrook::kVersion);
    return 0;
}
