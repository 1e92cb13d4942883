/*
 * commands.h --
 *
 *   Every command and math-function procedure that the registration tables
 *   (package/init.cpp) name, and the module's two exported entry points.
 */
#ifndef ZOVORMEL_INTERNAL_COMMANDS_H
#define ZOVORMEL_INTERNAL_COMMANDS_H

#include "internal/tcl_compat.h"

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

/* Exported entry points, called by [load]. */
ZV_EXPORT int Zovormel_Init(Tcl_Interp *interp);
ZV_EXPORT int Zovormel_SafeInit(Tcl_Interp *interp);

/* ---- expr functions ------------------------------------------------------ */

/* The Tcl_MathProc that interpreters before Tcl 8.5 call, for every
 * function; the client data is the zv::math::Function as an integer. */
#if ZOVORMEL_HAVE_MATH_PROC
int MathValueFunc(ClientData function, Tcl_Interp *, Tcl_Value *, Tcl_Value *);
#endif

/* ::tcl::mathfunc::NAME from Tcl 8.5 on; the client data is the
 * zv::math::Function (mathfunc/number_core.h) as an integer. */
int MathFuncObjCmd(ClientData function, Tcl_Interp *, int, Tcl_Obj *const[]);

/* ---- commands ---------------------------------------------------------- */
#define ZV_OBJ_CMD(name) int name(ClientData, Tcl_Interp *, int, Tcl_Obj *const[])
ZV_OBJ_CMD(ThrowObjCmd);
ZV_OBJ_CMD(TryObjCmd);
ZV_OBJ_CMD(TryNRObjCmd); /* non-recursive entries, from Tcl 8.6 on */
/* The procedures installed on Tcl's own [throw] and [try] (8.6 and later). */
ZV_OBJ_CMD(ThrowBesideTclObjCmd);
ZV_OBJ_CMD(TryBesideTclObjCmd);
ZV_OBJ_CMD(CompleteObjCmd);
ZV_OBJ_CMD(DecodeObjCmd);
ZV_OBJ_CMD(LinlistObjCmd);
ZV_OBJ_CMD(LdeleteObjCmd);
ZV_OBJ_CMD(LextendObjCmd);
ZV_OBJ_CMD(LshrinkObjCmd);
ZV_OBJ_CMD(LchangeObjCmd);
ZV_OBJ_CMD(LnextPrevObjCmd);
ZV_OBJ_CMD(LassignObjCmd);
ZV_OBJ_CMD(LevalObjCmd);
ZV_OBJ_CMD(LstatObjCmd);
ZV_OBJ_CMD(LunionObjCmd);
ZV_OBJ_CMD(LinterMinusObjCmd);
ZV_OBJ_CMD(LmirrorObjCmd);
ZV_OBJ_CMD(LoopObjCmd);
ZV_OBJ_CMD(LoopNRObjCmd);
ZV_OBJ_CMD(DoObjCmd);
ZV_OBJ_CMD(DoNRObjCmd);
ZV_OBJ_CMD(FincrObjCmd);
ZV_OBJ_CMD(OptionsObjCmd);
ZV_OBJ_CMD(HexdumpObjCmd);
ZV_OBJ_CMD(EncryptObjCmd);
ZV_OBJ_CMD(DecryptObjCmd);
ZV_OBJ_CMD(ChecksumObjCmd);
ZV_OBJ_CMD(HashObjCmd);
ZV_OBJ_CMD(CommentObjCmd);
#undef ZV_OBJ_CMD
#endif /* ZOVORMEL_INTERNAL_COMMANDS_H */
