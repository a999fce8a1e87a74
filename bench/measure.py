"""Runs a command as one fresh process, timed from outside, and appends what it took to a results file:

    python3 bench/measure.py RESULTS NAME COMMAND [ARGS...]

writes "NAME_s" (wall seconds from the start of the process to its end), "NAME_cpu_s" (user + system
seconds of the process and all its threads, and of any child process it waited for) and
"NAME_peak_bytes" (its peak resident memory), all from wait4's account of the child. The command's
output is passed through; the exit status is the command's.
"""
import os
import sys
import time


def main():
    if len(sys.argv) < 4:
        print("usage: measure.py RESULTS NAME COMMAND [ARGS...]", file=sys.stderr)
        return 2
    results, name, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    start = time.monotonic_ns()
    pid = os.posix_spawnp(command[0], command, os.environ)
    _, status, usage = os.wait4(pid, 0)
    took = time.monotonic_ns() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        print(f"measure.py: {command[0]} ended with status {code}", file=sys.stderr)
        return code if code > 0 else 1
    with open(results, "a") as f:
        f.write(f"{name}_s {took / 1e9:.6f}\n"
                f"{name}_cpu_s {usage.ru_utime + usage.ru_stime:.6f}\n"
                f"{name}_peak_bytes {usage.ru_maxrss * 1024}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
