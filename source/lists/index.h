/*
 * index.h --
 *
 *   The list index words of the list commands (index.cpp).
 */
#ifndef ZOVORMEL_LISTS_INDEX_H
#define ZOVORMEL_LISTS_INDEX_H

#include "internal/zovormel.h"

/* List index word ("12", "end", "end-0", "end-N") read against a list of
 * length L.  TCL_ERROR leaves the bad-index message as the result. */
int ParseListIndex(Tcl_Interp *interp, Tcl_Obj *word, Tcl_Size length, Tcl_Size *indexPtr);

#endif
