// core_sees_no_tcl.cpp -- compiled with the flags of the cores library by the
// test cores.no_tcl, which passes only when this fails to compile for want
// of Tcl's types: a core cannot reach tcl.h, not even by its full path.
#if __has_include(<tcl.h>)
#include <tcl.h>
#endif
#if __has_include(<tcl8.6/tcl.h>)
#include <tcl8.6/tcl.h>
#endif
#if __has_include(<tcl/tcl.h>)
#include <tcl/tcl.h>
#endif

int ProbeCore(Tcl_Obj *obj);
