// localip: shows, call by call, how this computer finds its own IPv4
// address, then waits for Enter.
#include <exception>
#include <new>
#include <string>

#include "address_query.h"
#include "console.h"
#include "failure_report.h"

int main()
{
    try {
        WriteLine(
            "An example program get the IP address of this computer. "
            "Used wsock32.dll.");
        WriteLine("");
        WriteLine("Called function: returned result");
        WriteLine("");
        std::string result;
        QueryLocalAddress(result);
        WriteLine(result);
        WriteLine("");
        WriteLine("Press enter to exit");
        ReadLine();
    } catch (const IoFailure& failure) {
        ReportIoFailure(failure);
        return 1;
    } catch (const std::bad_alloc&) {
        ReportFailure("OutOfMemory", "Out of memory", 0);
        return 1;
    } catch (const std::exception& failure) {
        ReportFailure("RuntimeError", failure.what(), 0);
        return 1;
    }
    return 0;
}
