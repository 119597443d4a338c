"""A run on a pseudo-terminal, answered at its prompt like a person would."""

import os
import pty
import select
import subprocess
import termios
import time
import unittest

from localip_run import (COMMAND, PROMPT, TIMEOUT, lines, main,
                         needs_local_lookup, unix_only)


def read_until(master, ending, deadline):
    """Reads the terminal until its output ends with ending."""
    seen = b""
    while not seen.endswith(ending):
        left = deadline - time.monotonic()
        ready, _, _ = select.select([master], [], [], max(left, 0))
        if not ready:
            raise AssertionError("no %r after %r" % (ending, seen))
        seen += os.read(master, 4096)
    return seen


@needs_local_lookup
@unix_only("its console is not the Unix terminal")
class Terminal(unittest.TestCase):
    def test_prompt_shows_before_enter_is_pressed(self):
        master, slave = pty.openpty()
        # Show the program's bytes as they are: no CR added before LF.
        attributes = termios.tcgetattr(slave)
        attributes[1] &= ~termios.OPOST
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        process = subprocess.Popen(COMMAND, stdin=slave, stdout=slave,
                                   stderr=slave, start_new_session=True)
        os.close(slave)
        try:
            deadline = time.monotonic() + TIMEOUT
            shown = read_until(master, PROMPT + b"\r\n", deadline)
            self.assertIsNone(process.poll(), "ended before Enter was pressed")
            os.write(master, b"\r")  # Enter; the terminal makes it a line feed
            self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        finally:
            process.kill()
            process.wait()
            os.close(master)
        got = lines(shown)
        self.assertEqual(len(got), 11)
        self.assertEqual(got[4], b"WSAStartup: 0")


if __name__ == "__main__":
    main()
