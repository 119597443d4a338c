"""A console write or read that fails: status 1 and the report, never a
signal, and nothing written before the failure lost."""

import errno
import os
import subprocess
import tempfile
import unittest

from localip_run import (COMMAND, PROMPT, TIMEOUT, WINDOWS, assert_report,
                         lines, main, needs_local_lookup, run, unix_only)

# The error numbers each failure may give: errno values, or on Windows the
# GetLastError values (ERROR_DISK_FULL; ERROR_BROKEN_PIPE, ERROR_NO_DATA,
# ERROR_PIPE_NOT_CONNECTED, which Wine gives).
if WINDOWS:
    ERRORS = {"full": {112}, "broken pipe": {109, 232, 233}}
else:
    ERRORS = {
        "full": {errno.ENOSPC},
        "closed output": {errno.EBADF},
        "broken pipe": {errno.EPIPE},
        "closed input": {errno.EBADF},
        "directory input": {errno.EISDIR},
    }


def run_shell(redirections, stdin=b""):
    """Runs the program through sh, which applies the redirections."""
    script = 'exec "$@" ' + redirections
    return subprocess.run(["sh", "-c", script, "sh", *COMMAND], input=stdin,
                          capture_output=True, timeout=TIMEOUT)


@needs_local_lookup
class ConsoleFailure(unittest.TestCase):
    def test_write_to_a_full_device(self):
        assert_report(self, run_shell(">/dev/full"), errors=ERRORS["full"])

    @unix_only("a closed descriptor becomes no handle at all")
    def test_write_to_closed_output(self):
        assert_report(self, run_shell(">&-"), errors=ERRORS["closed output"])

    def test_write_to_a_pipe_whose_reader_has_gone(self):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            done = run(b"", stdout=writer)
        finally:
            os.close(writer)
        assert_report(self, done, errors=ERRORS["broken pipe"])

    @unix_only("Wine's errors for these reads are its own")
    def test_failed_reads_lose_no_output(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = [
                ("closed input", "<&-"),
                ("directory input", '<"' + folder + '"'),
            ]
            for case, redirections in cases:
                with self.subTest(case):
                    done = run_shell(redirections)
                    assert_report(self, done, errors=ERRORS[case])
                    got = lines(done.stdout)
                    self.assertEqual(len(got), 11)
                    self.assertEqual(got[-1], PROMPT)


if __name__ == "__main__":
    main()
