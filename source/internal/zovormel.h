/*
 * zovormel.h --
 *
 *   The library's one internal header, in three parts: the Tcl adaptation
 *   layer (tcl_compat.h), the command and math-function procedures that the
 *   registration tables name (commands.h), and the toolkit shared by the
 *   command procedures (glue.h).
 */
#ifndef ZOVORMEL_INTERNAL_H
#define ZOVORMEL_INTERNAL_H

#include "internal/tcl_compat.h"
#include "internal/commands.h"
#include "internal/glue.h"

#endif /* ZOVORMEL_INTERNAL_H */
