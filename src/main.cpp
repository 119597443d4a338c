// localip: shows, call by call, how this computer finds its own IPv4
// address, then waits for Enter.
#include "address_query.h"
#include "console.h"
#include "failure_report.h"

int main()
{
    // What must hold for the whole run is set up here, in the open, rather
    // than by initialisers that run before main or on first use.
    InstallLastResort();
    StartConsole();
    try {
        WriteLine(
            "An example program get the IP address of this computer. "
            "Used wsock32.dll.");
        WriteLine("");
        WriteLine("Called function: returned result");
        WriteLine("");
        ResultText result{};
        QueryLocalAddress(result);
        WriteLine(result.View());
        WriteLine("");
        WriteLine("Press enter to exit");
        ReadLine();
    } catch (const IoFailure& failure) {
        ReportIoFailure(failure);
        return 1;
    }
    return 0;
}
