"""Runs with a host name, a hosts file, a name service switch and a
resolver configuration of the test's own: where the address comes from."""

import os
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

import namespaces
from localip_run import (C_LIBRARY, COMMAND, LAUNCHER, NO_ADDRESS, PROGRAM, PROMPT, WINDOWS, lines,
                         main, missing_tools, unix_only)

MISSING = namespaces.why_missing()
# What the resolver finds for this host's name: the README's check, which
# lists every address of the name, IPv6 ones too; and getent's, which
# lists IPv4 addresses only, and only on a machine with an IPv4 address
# besides the loopback's.
HOSTNAME_I = ["hostname", "-i"]
GETENT = ["sh", "-c", 'getent ahostsv4 "$(hostname)"']
# The networks a command runs in, made inside the namespaces before it: the
# loopback alone, as on a machine with no network; or with a network card
# too, at 192.0.2.2, the far end of a virtual cable.
LOOPBACK_ONLY = "ip link set lo up"
NETWORK_CARD = LOOPBACK_ONLY + """
ip link add eth0 type veth peer name eth1
ip address add 192.0.2.2/24 dev eth0
ip link set eth0 up
ip link set eth1 up"""
CARD_ADDRESS = (b"in_addr: 20200C0", b"inet_ntoa(in_addr): 192.0.2.2")
# The in_addr and result lines of the addresses that the hosts files give.
LOOPBACK = (b"in_addr: 100007F", b"inet_ntoa(in_addr): 127.0.0.1")
LOOPBACK_ONE = (b"in_addr: 101007F", b"inet_ntoa(in_addr): 127.0.1.1")
HOSTS_ENTRY = (b"in_addr: C800000A", b"inet_ntoa(in_addr): 10.0.0.200")
ENDS_IN_ZERO = (b"in_addr: 2010A", b"inet_ntoa(in_addr): 10.1.2.0")
OCTAL_READ = (b"in_addr: 801A8C0", b"inet_ntoa(in_addr): 192.168.1.8")
IN_THE_COMMENT = (b"in_addr: 606060A", b"inet_ntoa(in_addr): 10.6.6.6")
# A host name of digits alone is read as an address, the number 12345.
DIGITS_READ = (b"in_addr: 39300000", b"inet_ntoa(in_addr): 0.0.48.57")
# musl reads the hosts file in pieces of 511 bytes, each one as a line of
# its own: a comment of 511 bytes, the tail of its line read as a line
# with an address; and a line whose name starts past byte 511.
LONG_COMMENT = "#" + "-" * 510 + "10.6.6.6 pc1\n"
NAME_PAST_511 = "10.0.0.200 " + "pc0-" * 125 + " pc1\n"


def in_network(network, command):
    """command, run once network is made."""
    return ["sh", "-c", 'set -e\n%s\nexec "$@"' % network, "sh", *command]


def in_parallel(run, cases):
    """run(case) for each case, all at once; the results in the cases'
    order."""
    with ThreadPoolExecutor(max_workers=len(cases)) as pool:
        return list(pool.map(run, cases))


@unittest.skipIf(MISSING, MISSING)
class OwnHostsFile(unittest.TestCase):
    def run_as(self, host_name, hosts, **options):
        done = namespaces.run_as(host_name, hosts, COMMAND, **options)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"")
        return lines(done.stdout)

    # (what the case shows, host name, hosts file, name service switch's
    #  hosts: line, then for each C library the in_addr and result lines,
    #  or None for no address): glibc follows the switch, musl has none and
    #  reads the hosts file, then asks the name servers; the Windows
    #  program, with no network card under Wine, gets glibc's answer.
    LIBRARIES = ("glibc", "musl", "windows")
    ADDRESS_CASES = [
        ("the first of two addresses", "PC1",
         "127.0.0.1 localhost\n10.0.0.200 PC1\n10.0.0.7 PC1\n", "files",
         HOSTS_ENTRY, HOSTS_ENTRY, HOSTS_ENTRY),
        ("an address ending in zero", "pc1", "10.1.2.0 pc1\n", "files",
         ENDS_IN_ZERO, ENDS_IN_ZERO, ENDS_IN_ZERO),
        ("a Debian-style hosts file gives its 127.0.1.1 entry", "pc1",
         "127.0.0.1 localhost\n127.0.1.1 pc1.example.org pc1\n", "files",
         LOOPBACK_ONE, LOOPBACK_ONE, LOOPBACK_ONE),
        ("a name with only the IPv6 loopback entry: glibc gives IPv4's loopback", "pc1",
         "127.0.0.1 localhost\n::1 pc1\n", "files", LOOPBACK, None, LOOPBACK),
        ("the switch does not name the hosts file: glibc does not read it", "pc1",
         "127.0.0.1 localhost\n10.0.0.200 pc1\n", "dns", None, HOSTS_ENTRY, None),
        ("a name in neither the hosts file nor DNS", "no-such-host-anywhere",
         "127.0.0.1 localhost\n", "files", None, None, None),
        ("the host name in capitals, the hosts file's entry not: glibc finds it", "PC1",
         "127.0.0.1 localhost\n10.0.0.200 pc1\n", "files", HOSTS_ENTRY, None, HOSTS_ENTRY),
        # Where musl reads the hosts file otherwise than glibc. A name as
        # the file's last word, with no line feed after it, musl does not
        # see, nor a line that starts with blanks: it then asks the name
        # servers.
        ("the name as the file's last word, no line feed after it: musl does not see it", "pc1",
         "127.0.0.1 localhost\n10.0.0.200 pc1", "files", HOSTS_ENTRY, None, HOSTS_ENTRY),
        ("a line that starts with blanks: musl does not read it", "pc1",
         "127.0.0.1 localhost\n   \t 10.0.0.200 pc1\n", "files", HOSTS_ENTRY, None, HOSTS_ENTRY),
        # Addresses in other forms than four plain decimal numbers: glibc
        # takes none of them, musl reads them as inet_aton does.
        ("an address with leading zeros: musl reads them as octal", "pc1",
         "192.168.001.010 pc1\n", "files", None, OCTAL_READ, None),
        ("an address of two numbers: musl reads it as 10.0.0.200", "pc1",
         "10.200 pc1\n", "files", None, HOSTS_ENTRY, None),
        ("an address in hexadecimal: musl reads it", "pc1",
         "0x0a.0.0.0xc8 pc1\n", "files", None, HOSTS_ENTRY, None),
        ("a comment line longer than 511 bytes: musl reads its tail as a line", "pc1",
         LONG_COMMENT + "10.0.0.200 pc1\n", "files", HOSTS_ENTRY, IN_THE_COMMENT, HOSTS_ENTRY),
        ("a name past byte 511 of its line: musl does not see it", "pc1",
         NAME_PAST_511, "files", HOSTS_ENTRY, None, HOSTS_ENTRY),
        # IPv6 lines: glibc gives ::1 as IPv4's loopback and a mapped IPv4
        # address as that address; musl takes neither.
        ("a ::1 line before the IPv4 line: glibc gives IPv4's loopback, musl the IPv4 line",
         "pc1", "::1 localhost pc1\n10.0.0.200 pc1\n", "files", LOOPBACK, HOSTS_ENTRY, LOOPBACK),
        ("an IPv4-mapped IPv6 address: glibc gives the IPv4 address", "pc1",
         "::ffff:10.0.0.200 pc1\n", "files", HOSTS_ENTRY, None, HOSTS_ENTRY),
        ("a host name of digits alone is read as an address, whatever the hosts file says",
         "12345", "127.0.0.1 localhost\n10.0.0.200 12345\n", "files",
         DIGITS_READ, DIGITS_READ, DIGITS_READ),
    ]
    # Wine's lookup does not keep the hosts file's order: under Wine, the
    # first of two addresses may be either; and Debian 13's Wine asks for
    # IPv4 addresses alone, so that a ::1 line before the IPv4 line gives
    # the IPv4 line, as musl does.
    WINE_ALSO = {
        "the first of two addresses": (b"in_addr: 700000A", b"inet_ntoa(in_addr): 10.0.0.7"),
        "a ::1 line before the IPv4 line: glibc gives IPv4's loopback, musl the IPv4 line":
            HOSTS_ENTRY,
    }

    @classmethod
    def expected(cls, case, library=C_LIBRARY):
        """The case's expected lines for the C library."""
        return case[4 + cls.LIBRARIES.index(library)]

    def test_where_the_address_comes_from(self):
        # The runs at once, each in namespaces of its own: those that find
        # nothing in the hosts file wait out the resolver's time-out.
        runs = in_parallel(lambda case: namespaces.run_as(case[1], case[2], COMMAND,
                                                          nsswitch_hosts=case[3]),
                           self.ADDRESS_CASES)
        for case, done in zip(self.ADDRESS_CASES, runs):
            what, host_name = case[:2]
            expected = self.expected(case)
            with self.subTest(what):
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                got = lines(done.stdout)
                self.assertEqual(got[5], b"gethostname: 0 (host name: %s)" % host_name.encode())
                if expected is None:
                    self.assertEqual(got[6:], [b"gethostbyname: 00000000",
                                               NO_ADDRESS, b"", PROMPT])
                else:
                    self.assertNotEqual(got[6], b"gethostbyname: 00000000")
                    allowed = [expected]
                    if WINDOWS and what in self.WINE_ALSO:
                        allowed.append(self.WINE_ALSO[what])
                    self.assertIn(tuple(got[7:9]), allowed)
                    self.assertEqual(got[9:], [b"", PROMPT])

    @unittest.skipIf(missing_tools("getent"), missing_tools("getent"))
    def test_getent_finds_what_localip_shows(self):
        # getent ahostsv4 lists the address that the glibc program shows,
        # and finds nothing where it shows none: both ask the system's C
        # library (the static musl program answers by its own column). It
        # asks only for the kinds of address that the machine has, so the
        # loopback interface is up here with an address beside 127.0.0.1.
        for case in self.ADDRESS_CASES:
            what, host_name, hosts, switch = case[:4]
            expected = self.expected(case, "glibc")
            with self.subTest(what):
                done = namespaces.run_as(host_name, hosts, GETENT, nsswitch_hosts=switch,
                                         loopback=True)
                listed = [line.split()[0] for line in done.stdout.splitlines()]
                if expected is None:
                    self.assertEqual((done.returncode, listed), (2, []))
                else:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(listed[0], expected[1].split(b": ")[1])

    @unittest.skipIf(missing_tools("ip"), missing_tools("ip"))
    def test_hostname_i_finds_what_localip_shows(self):
        """hostname -i lists the address that the glibc program shows, an entry ::1
        standing for 127.0.0.1 and one ::ffff:10.0.0.200 for 10.0.0.200, and no IPv4 address where localip shows
        none: with the loopback alone too, where getent ahostsv4 finds
        nothing even for the hosts file's own line."""
        for case in self.ADDRESS_CASES:
            what, host_name, hosts, switch = case[:4]
            expected = self.expected(case, "glibc")
            with self.subTest(what):
                done = namespaces.run_as(host_name, hosts, in_network(LOOPBACK_ONLY, HOSTNAME_I),
                                         nsswitch_hosts=switch)
                listed = [b"127.0.0.1" if address == b"::1" else address.replace(b"::ffff:", b"")
                          for address in done.stdout.split()]
                ipv4 = [address for address in listed if b":" not in address]
                if expected is None:
                    self.assertEqual(ipv4, [])
                else:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertIn(expected[1].split(b": ")[1], ipv4)
                getent = namespaces.run_as(host_name, hosts, in_network(LOOPBACK_ONLY, GETENT),
                                           nsswitch_hosts=switch)
                self.assertEqual((getent.returncode, getent.stdout), (2, b""))

    @unittest.skipIf(missing_tools("ip"), missing_tools("ip"))
    def test_own_name_with_a_network_card(self):
        """With a network card, the name that the hosts file gives a
        loopback address, or none: the C library answers from the hosts
        file, Windows from its adapters, with the card's address."""
        cases = [
            ("Debian's 127.0.1.1 line", "127.0.0.1 localhost\n127.0.1.1 pc1\n", LOOPBACK_ONE),
            ("the loopback's own line", "127.0.0.1 localhost pc1\n", LOOPBACK),
            ("no line for the name", "127.0.0.1 localhost\n", None),
        ]
        for what, hosts, expected in cases:
            with self.subTest(what):
                done = namespaces.run_as("pc1", hosts, in_network(NETWORK_CARD, COMMAND))
                self.assertEqual(done.returncode, 0, done.stderr)
                got = lines(done.stdout)
                if WINDOWS:
                    self.assertEqual(tuple(got[7:9]), CARD_ADDRESS)
                elif expected is None:
                    self.assertEqual(got[6:], [b"gethostbyname: 00000000",
                                               NO_ADDRESS, b"", PROMPT])
                else:
                    self.assertEqual(tuple(got[7:9]), expected)

    # (what the case shows, resolv.conf or None for none, the options of
    #  the run, then for each C library the bounds of its run's seconds):
    #  the host name is in no hosts file, so the resolver asks the name
    #  servers of resolv.conf, or 127.0.0.1 where it names none. glibc
    #  waits each server's time-out once a try (timeout:5, attempts:2 when
    #  resolv.conf gives none), and hears at once that nothing listens on
    #  127.0.0.1; musl waits the time-out once in all, resent in pieces of
    #  it, and waits it out also where nothing listens or no network is up.
    #  A bare root holds nothing but the program and its etc/hosts (and
    #  the system's /usr, for a dynamic program, and /proc), as a container
    #  may.
    WAIT_CASES = [
        ("a bare root with no resolv.conf, no network up", None,
         dict(bare_root=PROGRAM), {"glibc": (0, 1), "musl": (5, 6.5)}),
        ("a bare root with no resolv.conf, nothing listening on the loopback", None,
         dict(bare_root=PROGRAM, loopback=True), {"glibc": (0, 1), "musl": (5, 6.5)}),
        ("a bare root with no resolv.conf, a name server on 127.0.0.1 that never answers", None,
         dict(bare_root=PROGRAM, silent_name_server=True), {"glibc": (10, 11.5), "musl": (5, 6.5)}),
        ("a bare root whose resolv.conf sets timeout:1", "options timeout:1\n",
         dict(bare_root=PROGRAM, loopback=True), {"glibc": (0, 1), "musl": (1, 2.5)}),
        ("a name server that never answers, with timeout:1 and the two tries of the default",
         "nameserver 127.0.0.1\noptions timeout:1\n",
         dict(silent_name_server=True), {"glibc": (2, 3.5), "musl": (1, 2.5)}),
        ("a name server that never answers, with timeout:2 attempts:3",
         "nameserver 127.0.0.1\noptions timeout:2 attempts:3\n",
         dict(silent_name_server=True), {"glibc": (6, 7.5), "musl": (2, 3.5)}),
    ]

    @unix_only("the bare root holds no Wine, and Wine's own start-up takes seconds")
    @unittest.skipIf(os.environ.get("LOCALIP_QUICK") == "1",
                     "the quick loop (make check) leaves out the waits of seconds; make test "
                     "runs them")
    def test_wait_for_the_name_servers(self):
        def timed(case):
            options = dict(case[2])
            with tempfile.TemporaryDirectory() as folder:
                if options.get("silent_name_server"):
                    options["silent_name_server"] = os.path.join(folder, "queries")
                started = time.monotonic()
                done = namespaces.run_as("pc1", "127.0.0.1 localhost\n", COMMAND,
                                         nsswitch_hosts="files dns", resolv_conf=case[1],
                                         **options)
                seconds = time.monotonic() - started
                queries = None
                if options.get("silent_name_server"):
                    with open(options["silent_name_server"]) as file:
                        queries = int(file.read())
            return done, seconds, queries

        # At once, each in namespaces of its own, so that the module waits
        # only as long as the slowest case.
        runs = in_parallel(timed, self.WAIT_CASES)
        for (what, _, options, bounds), (done, seconds, queries) in zip(self.WAIT_CASES, runs):
            with self.subTest(what, seconds=round(seconds, 2)):
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(lines(done.stdout)[5:], [
                    b"gethostname: 0 (host name: pc1)", b"gethostbyname: 00000000",
                    NO_ADDRESS, b"", PROMPT])
                low, high = bounds[C_LIBRARY]
                self.assertGreaterEqual(seconds, low)
                self.assertLess(seconds, high)
                if options.get("silent_name_server"):
                    self.assertGreater(queries, 0, "the name server was never asked")

    @unix_only("the limit would fall on Wine itself")
    @unittest.skipIf(LAUNCHER, "the limit would fall on the emulator")
    @unittest.skipIf(C_LIBRARY == "glibc", "glibc's loader needs a file descriptor of its own "
                     "before the program starts: three are too few to start it")
    def test_too_few_file_descriptors_for_the_hosts_file(self):
        # With the three standard handles alone, the hosts file cannot be
        # opened: no address, though the file holds the name, and no wait.
        started = time.monotonic()
        done = namespaces.run_as("pc1", "127.0.0.1 localhost\n10.0.0.200 pc1\n",
                                 ["sh", "-c", 'ulimit -n 3; exec "$@"', "sh", *COMMAND])
        self.assertLess(time.monotonic() - started, 1)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(lines(done.stdout)[6:], [b"gethostbyname: 00000000", NO_ADDRESS, b"",
                                                  PROMPT])

    @unix_only("the limit would fall on Wine itself")
    @unittest.skipIf(LAUNCHER, "the limit would fall on the emulator")
    @unittest.skipIf(os.environ.get("LOCALIP_SANITIZE") == "1",
                     "the sanitizers reserve more address space than any limit")
    def test_too_little_memory_for_the_lookup(self):
        # Address-space limits from 4 KiB up, in steps of 4 KiB, until the
        # hosts file's address shows: below it lies a limit at which the
        # program runs, but its lookup cannot have the memory it needs, and
        # it shows no address, though the hosts file holds the name.
        script = """
        limit=4
        while [ "$limit" -lt 65536 ]; do
            (ulimit -v "$limit"; exec "$@" </dev/null >out 2>/dev/null) && status=0 || status=$?
            echo "$limit $status $(grep -c 'inet_ntoa' out) $(grep -c 'No. IP Address' out)"
            [ "$status" != 0 ] || ! grep -q inet_ntoa out || break
            limit=$((limit + 4))
        done
        """
        with tempfile.TemporaryDirectory() as folder:
            done = namespaces.run_as("pc1", "127.0.0.1 localhost\n10.0.0.200 pc1\n",
                                     ["sh", "-c", script, "sh", *COMMAND], cwd=folder,
                                     env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin"})
        self.assertEqual(done.returncode, 0, done.stderr)
        runs = [[int(field) for field in line.split()] for line in done.stdout.splitlines()]
        self.assertEqual(runs[-1][1:3], [0, 1], "never showed the hosts file's address")
        no_address = [limit for limit, status, found, none in runs
                      if status == 0 and not found and none]
        self.assertNotEqual(no_address, [], "no limit at which the lookup failed alone")

    def test_name_server_that_never_answers(self):
        # The name is not in the hosts file, so the resolver asks the name
        # server, waits out its time-out (one second, one try) and gives up.
        with tempfile.TemporaryDirectory() as folder:
            count_file = os.path.join(folder, "queries")
            got = self.run_as("pc1", "127.0.0.1 localhost\n", nsswitch_hosts="files dns",
                              resolv_conf="nameserver 127.0.0.1\n"
                                          "options timeout:1 attempts:1\n",
                              silent_name_server=count_file)
            with open(count_file) as file:
                queries = int(file.read())
        self.assertGreater(queries, 0, "the name server was never asked")
        self.assertEqual(got[5:], [b"gethostname: 0 (host name: pc1)",
                                   b"gethostbyname: 00000000", NO_ADDRESS, b"", PROMPT])


if __name__ == "__main__":
    main()
