"""Where this machine's own name is not in /etc/hosts, a run of the program
would ask the name servers for it: the test command then runs again, as a
whole, in namespaces with a host name and a hosts file of its own
(namespaces.run_module_as_own_host), where such a lookup stays in the
hosts file. Where no namespaces can be had, the modules' runs that look
the name up skip (localip_run.needs_local_lookup).

With LOCALIP_REQUIRE_ENVIRONMENT=1, a case skipped for want of what the
machine could have (localip_run.lacking) fails instead, with its reason."""

import os
import sys

import pytest

import namespaces
from localip_run import (ENVIRONMENT_REASONS, OWN_HOST_NAME, REQUIRE_ENVIRONMENT,
                         host_name_in_hosts_file)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport():
    report = (yield).get_result()
    if REQUIRE_ENVIRONMENT and report.skipped and isinstance(report.longrepr, tuple):
        reason = report.longrepr[2]
        if reason.startswith("Skipped: "):
            reason = reason[len("Skipped: "):]
        if reason in ENVIRONMENT_REASONS:
            report.outcome = "failed"
            report.longrepr = "LOCALIP_REQUIRE_ENVIRONMENT is set, and this case lacks " \
                              "what the machine could have: " + reason


def pytest_cmdline_main():
    if os.environ.get("LOCALIP_OWN_HOST") or host_name_in_hosts_file():
        return None
    missing = namespaces.why_missing()
    if missing:
        return None
    print("this host's name is not in /etc/hosts: the tests run as host %s, with a hosts "
          "file of their own" % OWN_HOST_NAME, flush=True)
    return namespaces.run_module_as_own_host([sys.executable, "-m", "pytest", *sys.argv[1:]])
