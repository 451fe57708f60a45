// Commits one planted fault, chosen by its argument, in code built like the
// program's own: "overflow" overflows a signed integer, "table" reads one
// particle past the end of the table. A sanitized build must report each.

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <climits>
#include <cstdio>
#include <cstring>

#include "swarm.h"

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    volatile int index = NB_OBJ;  // volatile so the compiler cannot see the fault coming
    volatile int big = INT_MAX;
    int result = 0;
    if (std::strcmp(argv[1], "overflow") == 0)
        result = big + index;
    else if (std::strcmp(argv[1], "table") == 0)
        result = obj[index].x;
    printf("no report, result %d\n", result);
    return 0;
}
