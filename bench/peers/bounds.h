// bounds.h -- loops that time one instruction each, for the bench's bounds
// of the byte commands: nanoseconds an instruction takes on this core,
// issued back to back (independent of each other, for the throughput) or
// as one dependent chain (for the latency).  Each function runs only where
// the processor has the instruction (zv::cpu::x86()); its file is built
// with that instruction set's target flags.
#ifndef ZOVORMEL_BENCH_BOUNDS_H
#define ZOVORMEL_BENCH_BOUNDS_H

namespace zv::bench {

// Runs rounds rounds of a loop and returns the instructions it issued.
using BoundLoop = long (*)(long rounds);

// Carry-less multiply throughput: PCLMULQDQ (128 bits), VPCLMULQDQ on
// 256 and 512 bits.
long clmul128Loop(long rounds);
long clmul256Loop(long rounds);
long clmul512Loop(long rounds);
// SHA256RNDS2, each round waiting for the one before (latency).
long shaRoundsChainLoop(long rounds);
// VPSLLD and VPSRLD by constants, alternately, 256 and 512 bits (throughput).
long shift256Loop(long rounds);
long shift512Loop(long rounds);
// The cipher's half-round (two shifts, two exclusive ors, two additions)
// on 512-bit registers, as the kernel interleaves it (throughput).
long halfRound512Loop(long rounds);

}  // namespace zv::bench

#endif
