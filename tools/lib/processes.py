"""The processes below this one, as Linux's /proc shows them, for the tools
that end a tree of processes (tools/lib/contain) or look for what one left
behind (tools/check-leftovers). Made the subreaper of what it starts, a
process has every process below it as a descendant, also those that left
their parent's tree by setsid or a double fork."""

import ctypes
import os
import signal
import time

PR_SET_CHILD_SUBREAPER = 36
PR_SET_PDEATHSIG = 1


def BecomeSubreaper():
    """Makes this process the subreaper of every process below it; False
    where the kernel refuses."""
    libc = ctypes.CDLL(None, use_errno=True)
    return libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0


def SignalOnParentsEnd(number):
    """Has the kernel send this process the signal number when the thread
    that started it ends, as when its parent is killed."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, number, 0, 0, 0)


def Children(pid):
    pids = []
    try:
        tasks = os.listdir("/proc/%s/task" % pid)
    except OSError:
        return pids
    for task in tasks:
        try:
            with open("/proc/%s/task/%s/children" % (pid, task)) as file:
                pids += [int(child) for child in file.read().split()]
        except OSError:
            pass
    return pids


def Descendants():
    """Every process below this one, parents before their children."""
    found, queue = [], Children("self")
    while queue:
        pid = queue.pop(0)
        if pid not in found:
            found.append(pid)
            queue += Children(pid)
    return found


def Reap():
    """Waits for every child that has ended, without blocking."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def SignalAll(pids, number):
    for pid in pids:
        try:
            os.kill(pid, number)
        except OSError:
            pass


def EndAll(grace=0.0):
    """Ends every process below this one: SIGTERM first where grace is
    given, then, for those still there after grace seconds, SIGKILL, until
    none is left, also those that one of them started, or that were handed
    to this process, meanwhile."""
    if grace > 0:
        SignalAll(Descendants(), signal.SIGTERM)
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            Reap()
            if not Descendants():
                return
            time.sleep(0.05)
    for _ in range(200):
        left = Descendants()
        if not left:
            return
        SignalAll(left, signal.SIGKILL)
        time.sleep(0.05)
        Reap()
