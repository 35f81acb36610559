// kestrin-cli and dovelin-cli: one source, the compile definition picks the writer.
#include "app.h"

#if defined(QEL_CLI_GANG) == defined(QEL_CLI_SINGLE)
#error "define exactly one of QEL_CLI_GANG and QEL_CLI_SINGLE"
#endif

int main(int argc, char** argv) {
#if defined(QEL_CLI_GANG)
    return qelcli::RunApp(qelcli::kGangCli, argc, argv);
#else
    return qelcli::RunApp(qelcli::kSingleCli, argc, argv);
#endif
}
