/*
 * setops.h --
 *
 *   The element order of the sorted set commands (lunion, linter, lminus).
 */
#ifndef ZOVORMEL_SETOPS_H
#define ZOVORMEL_SETOPS_H

#include <tcl.h>

/* A sort comparator over an array of Tcl_Obj pointers: compares the string
 * forms of *first and *second as unsigned bytes and returns a negative
 * value, 0 or a positive value.  Two elements are the same set member
 * exactly when it returns 0. */
int CompareObjStrings(const void *first, const void *second);

#endif
