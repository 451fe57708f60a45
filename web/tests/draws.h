/* The random draws the page's tests give both the web program and the
 * desktop's model, in place of each C library's rand(), which differ:
 * a 64-bit linear congruential generator (Knuth's MMIX constants), its top
 * 31 bits a draw, as rand()'s 0..RAND_MAX.
 */
#ifndef SWARM_WEB_DRAWS_H
#define SWARM_WEB_DRAWS_H

#include <stdint.h>

static uint64_t draws_state;  /* the generator, as seeded */

static inline void draws_seed(unsigned seed)
{
    draws_state = seed;
}

static inline int draws_next(void)
{
    draws_state = draws_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (int)(draws_state >> 33);
}

#endif
