"""tools/lib/signals, sourced by the tools that clean up in an EXIT trap:
INT, TERM and HUP end the tool with the status of a shell that the signal
ended, through its cleanup, and a second signal that comes while the
first is handled (make sends its own TERM after the one to the group)
does not cut the cleanup short. The second signal follows the first by a
few microseconds, many times: without the file, bash lost the cleanup in
about two runs of five here."""

import os
import signal
import subprocess
import tempfile
import time
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# A tool that cleans up in its EXIT trap, slowly, and waits.
TOOL = r"""
cd "$1"
. tools/lib/signals
trap 'sleep 0.02; echo cleaned >"$2"' EXIT
sleep 100 &
echo ready
wait
"""


class Signals(unittest.TestCase):
    def run_tool(self, signals, gap):
        """The tool's status and whether it cleaned up, after SIGNALS, each
        GAP seconds after the one before."""
        with tempfile.TemporaryDirectory() as folder:
            mark = os.path.join(folder, "cleaned")
            tool = subprocess.Popen(["bash", "-c", TOOL, "bash", TOP, mark], stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, text=True, start_new_session=True)
            self.addCleanup(lambda: os.path.exists("/proc/%d" % tool.pid) and tool.kill())
            self.assertEqual(tool.stdout.readline(), "ready\n")
            for number, sent in enumerate(signals):
                if number:
                    end = time.perf_counter() + gap
                    while time.perf_counter() < end:
                        pass
                os.kill(tool.pid, sent)
            status = tool.wait(timeout=60)
            tool.stdout.close()
            # What the tool started ends with its group.
            try:
                os.killpg(tool.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            return status, os.path.exists(mark)

    def test_each_signal_ends_the_tool_through_its_cleanup(self):
        for sent, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(signal=sent.name):
                self.assertEqual(self.run_tool([sent], 0), (status, True))

    def test_a_second_signal_does_not_cut_the_cleanup_short(self):
        lost = []
        for gap in (0, 5e-6, 1e-5, 2e-5, 4e-5, 8e-5) * 8:
            status, cleaned = self.run_tool([signal.SIGTERM, signal.SIGTERM], gap)
            if not cleaned or status != 143:
                lost.append((gap, status, cleaned))
        self.assertEqual(lost, [], "runs whose cleanup was cut short: (gap, status, cleaned)")


if __name__ == "__main__":
    unittest.main(verbosity=2)
