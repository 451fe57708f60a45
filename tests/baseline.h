#pragma once
// The neighbour rule written the plain way, one loop over the records: the
// reference the program's calcul() is checked against in the tests, and the
// yardstick it is timed against in the benchmarks.

// Same contract and same draws as calcul().
void calcul_simple();
