#pragma once
// The neighbour rule written the plain way, one loop over the records: the
// yardstick the program's calcul() is measured against.

// Same contract and same draws as calcul().
void calcul_simple();
