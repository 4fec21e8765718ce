/* Preloaded into every program of the board build that runs under qemu-user (see cmake/Emulation.cmake).
 *
 * Qt starts a child process with clone(CLONE_PIDFD) when its probe, waitid(P_PIDFD), says the kernel has pidfds.
 * The probe reaches the build machine's kernel, which has them, but qemu-arm 7.2 refuses the clone flag, so every
 * QProcess would fail to start. Failing the probe here makes Qt fall back to a plain fork(). Every other call goes
 * through unchanged. The library takes LD_PRELOAD out of the environment at once, so the build machine's own
 * programs started from here never see an ARM library they cannot load. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

__attribute__((constructor)) static void forgetPreload(void) { unsetenv("LD_PRELOAD"); }

long syscall(long number, ...)
{
    static long (*next)(long, ...);
    long a[6];
    va_list ap;
    va_start(ap, number);
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = ENOSYS;
        return -1;
    }
    if (!next)
        next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
